import { Script, Vector2, property } from "@engine/runtime";

/**
 * Shakes its entity (usually the camera) when shake() is called or a global "camera-shake" event arrives,
 * fading out over the duration, then puts it back where it started.
 */
export default class __ScriptClass__ extends Script {
    @property
    duration = 0.25;

    @property
    intensity = 8;

    private remaining = 0;
    private origin: Vector2 | null = null;

    start(): void {
        this.events.on("camera-shake", () => this.shake());
    }

    shake(): void {
        if (!this.origin) {
            this.origin = this.transform.position.clone();
        }
        this.remaining = this.duration;
    }

    update(delta: number): void {
        if (!this.origin) {
            return;
        }
        this.remaining -= delta;
        if (this.remaining <= 0 || this.duration <= 0) {
            this.transform.position = this.origin;
            this.origin = null;
            return;
        }
        const strength = (this.intensity * this.remaining) / this.duration;
        this.transform.position = {
            x: this.origin.x + (Math.random() * 2 - 1) * strength,
            y: this.origin.y + (Math.random() * 2 - 1) * strength,
        };
    }

    onDestroy(): void {
        if (this.origin && this.entity.exists) {
            this.transform.position = this.origin;
        }
    }
}
