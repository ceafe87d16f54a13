import { Script, Vector2, property } from "@engine/runtime";

/**
 * Moves between two points given relative to where the platform starts, waiting at each end. With Ping Pong
 * it travels back and forth; otherwise Loop jumps back to the start; with neither it stops at the end.
 * Speed is in world units per second.
 */
export default class __ScriptClass__ extends Script {
    @property
    startPoint = { x: -100, y: 0 };

    @property
    endPoint = { x: 100, y: 0 };

    @property
    speed = 60;

    @property
    loop = true;

    @property({ label: "Ping Pong" })
    pingPong = true;

    @property({ label: "Wait Time" })
    waitTime = 0.5;

    private origin = new Vector2();
    private towardsEnd = true;
    private waiting = 0;
    private finished = false;

    start(): void {
        this.origin = this.transform.position.clone();
        this.moveTo(this.pointAt(this.startPoint));
    }

    update(delta: number): void {
        if (this.finished) {
            return;
        }
        if (this.waiting > 0) {
            this.waiting -= delta;
            return;
        }
        const target = this.pointAt(this.towardsEnd ? this.endPoint : this.startPoint);
        const position = this.transform.position;
        const distance = Vector2.distance(position, target);
        const step = this.speed * delta;
        if (distance <= step) {
            this.moveTo(target);
            this.arrive();
            return;
        }
        const moved = target.subtract(position).multiply(step / distance).add(position);
        this.moveTo(moved);
    }

    private arrive(): void {
        this.waiting = this.waitTime;
        if (this.pingPong) {
            const backAtStart = !this.towardsEnd;
            this.towardsEnd = !this.towardsEnd;
            this.finished = backAtStart && !this.loop;
        } else if (this.loop) {
            this.moveTo(this.pointAt(this.startPoint));
        } else {
            this.finished = true;
        }
    }

    private pointAt(offset: { x: number; y: number }): Vector2 {
        return this.origin.clone().add(offset);
    }

    /** teleport moves a kinematic body directly, or the transform when there is no body. */
    private moveTo(point: Vector2): void {
        this.entity.teleport(point.x, point.y);
    }
}
