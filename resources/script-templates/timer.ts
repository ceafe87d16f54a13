import { Debug, Script, TimerHandle, property } from "@engine/runtime";

/**
 * Runs a script timer once or repeatedly and calls onTimer each time. Timers made through this.timer belong
 * to the script and are cancelled automatically when it goes away.
 */
export default class __ScriptClass__ extends Script {
    @property
    duration = 1;

    @property
    loop = false;

    @property
    autoStart = true;

    private handle: TimerHandle | null = null;

    start(): void {
        if (this.autoStart) {
            this.startTimer();
        }
    }

    startTimer(): void {
        this.stopTimer();
        if (this.loop) {
            this.handle = this.timer.every(this.duration, () => this.onTimer());
        } else {
            this.handle = this.timer.after(this.duration, () => {
                this.handle = null;
                this.onTimer();
            });
        }
    }

    stopTimer(): void {
        if (this.handle) {
            this.timer.cancel(this.handle);
            this.handle = null;
        }
    }

    /** Override to do something when the timer fires. */
    protected onTimer(): void {
        Debug.log(`${this.entity.name}: timer fired`);
    }
}
