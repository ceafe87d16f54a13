import { CollisionEvent2D, Rigidbody2D, RuntimeEntity, Script, TriggerEvent2D, property } from "@engine/runtime";

/**
 * Flies in a direction, hits the first thing it touches with a "damage" event on that entity, and disappears
 * on impact or after its lifetime. Speed is in world units per physics step (1/60 s), like Rigidbody velocity.
 */
export default class __ScriptClass__ extends Script {
    @property
    direction = { x: 1, y: 0 };

    @property
    speed = 12;

    @property
    damage = 10;

    /** Seconds before the projectile removes itself. */
    @property
    lifetime = 3;

    private spent = false;

    start(): void {
        const length = Math.hypot(this.direction.x, this.direction.y);
        if (length > 0) {
            this.direction = { x: this.direction.x / length, y: this.direction.y / length };
        }
        if (this.entity.hasComponent(Rigidbody2D)) {
            this.entity.setVelocity(this.direction.x * this.speed, this.direction.y * this.speed);
        }
        this.timer.after(this.lifetime, () => this.destroy());
    }

    update(delta: number): void {
        if (!this.entity.hasComponent(Rigidbody2D)) {
            // Without a body, move the transform at the same speed: 60 steps per second.
            const distance = this.speed * 60 * delta;
            this.transform.translate({ x: this.direction.x * distance, y: this.direction.y * distance });
        }
    }

    onCollisionEnter(collision: CollisionEvent2D): void {
        this.hit(collision.otherEntity);
    }

    onTriggerEnter(trigger: TriggerEvent2D): void {
        this.hit(trigger.otherEntity);
    }

    private hit(other: RuntimeEntity): void {
        if (this.spent) {
            return;
        }
        this.spent = true;
        other.events.emit("damage", { amount: this.damage, source: this.entity.id });
        this.destroy();
    }
}
