import { Rigidbody2D, Script, property } from "@engine/runtime";

/**
 * Walks back and forth between two points given relative to where the enemy starts, waiting at each end,
 * facing the way it walks and playing the walk animation. Uses Rigidbody2D velocity when there is one
 * (speed in world units per physics step), otherwise moves the transform at the same speed.
 */
export default class __ScriptClass__ extends Script {
    @property({ label: "Point A" })
    pointA = { x: -100, y: 0 };

    @property({ label: "Point B" })
    pointB = { x: 100, y: 0 };

    @property
    movementSpeed = 3;

    @property
    waitTime = 0.5;

    @property
    flipSprite = true;

    @property
    walkAnimation = "Walk";

    /** How close to a point counts as having reached it. */
    private readonly turnDistance = 2;
    private startX = 0;
    private towardsB = true;
    private waiting = 0;

    start(): void {
        this.startX = this.transform.position.x;
        if (this.walkAnimation) {
            this.entity.playAnimation(this.walkAnimation);
        }
    }

    update(delta: number): void {
        const hasBody = this.entity.hasComponent(Rigidbody2D);
        if (this.waiting > 0) {
            this.waiting -= delta;
            if (hasBody) {
                this.entity.setVelocity(0, this.entity.getVelocity().y);
            }
            return;
        }
        const targetX = this.startX + (this.towardsB ? this.pointB.x : this.pointA.x);
        const x = this.transform.position.x;
        if (Math.abs(targetX - x) <= this.turnDistance) {
            this.towardsB = !this.towardsB;
            this.waiting = this.waitTime;
            return;
        }
        const direction = Math.sign(targetX - x);
        if (hasBody) {
            this.entity.setVelocity(direction * this.movementSpeed, this.entity.getVelocity().y);
        } else {
            this.transform.translate({ x: direction * this.movementSpeed * 60 * delta, y: 0 });
        }
        if (this.flipSprite) {
            const scale = this.transform.localScale;
            scale.x = Math.abs(scale.x) * direction;
        }
    }
}
