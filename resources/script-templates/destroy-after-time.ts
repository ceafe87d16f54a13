import { Script, property } from "@engine/runtime";

/** Destroys its entity once the lifetime (in seconds) has passed. */
export default class __ScriptClass__ extends Script {
    @property
    lifetime = 2;

    start(): void {
        this.timer.after(this.lifetime, () => this.destroy());
    }
}
