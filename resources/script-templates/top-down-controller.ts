import { Debug, Rigidbody2D, Script, property } from "@engine/runtime";

/**
 * Top-down movement for an entity with a Rigidbody2D: moves in eight directions at the same speed, faces left
 * or right, and plays the idle and walk animations.
 */
export default class __ScriptClass__ extends Script {
    @property
    moveSpeed = 5;

    @property
    flipSprite = true;

    @property
    idleAnimation = "Idle";

    @property
    walkAnimation = "Walk";

    private lastAnimation = "";

    start(): void {
        if (!this.entity.hasComponent(Rigidbody2D)) {
            Debug.warn("__ScriptClass__ requires a Rigidbody2D component");
        }
    }

    update(delta: number): void {
        if (!this.entity.hasComponent(Rigidbody2D)) {
            return;
        }
        let x = 0;
        let y = 0;
        if (this.input.isPressed("MoveLeft")) {
            x -= 1;
        }
        if (this.input.isPressed("MoveRight")) {
            x += 1;
        }
        if (this.input.isPressed("MoveUp")) {
            y -= 1;
        }
        if (this.input.isPressed("MoveDown")) {
            y += 1;
        }

        const moving = x !== 0 || y !== 0;
        if (moving) {
            const length = Math.hypot(x, y);
            this.entity.setVelocity((x / length) * this.moveSpeed, (y / length) * this.moveSpeed);
        } else {
            this.entity.setVelocity(0, 0);
        }

        if (this.flipSprite && x !== 0) {
            const scale = this.transform.localScale;
            scale.x = Math.abs(scale.x) * x;
        }
        this.playAnimation(moving ? this.walkAnimation : this.idleAnimation);
    }

    private playAnimation(name: string): void {
        if (name && name !== this.lastAnimation) {
            this.lastAnimation = name;
            this.entity.playAnimation(name);
        }
    }
}
