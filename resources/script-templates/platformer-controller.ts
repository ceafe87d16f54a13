import { Debug, LayerMask, Physics2D, Rigidbody2D, Script, property } from "@engine/runtime";

/**
 * Side-view movement for an entity with a Rigidbody2D (a capsule collider works best): runs with MoveLeft and
 * MoveRight, jumps with Jump when standing on something on the "Ground" layer, faces its direction and plays
 * the idle, walk and jump animations.
 */
export default class __ScriptClass__ extends Script {
    @property({ min: 0, step: 0.5 })
    moveSpeed = 5;

    @property({ min: 0, step: 0.5 })
    jumpForce = 12;

    @property
    flipSprite = true;

    @property
    idleAnimation = "Idle";

    @property
    walkAnimation = "Walk";

    @property
    jumpAnimation = "Jump";

    /** How far below the entity's origin the ground is searched for. */
    private readonly groundCheckDistance = 56;
    private readonly groundMask = LayerMask.from("Ground");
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
        const grounded = Physics2D.raycast(this.transform.position, { x: 0, y: 1 }, {
            distance: this.groundCheckDistance,
            layerMask: this.groundMask,
        }) !== null;

        let direction = 0;
        if (this.input.isPressed("MoveLeft")) {
            direction -= 1;
        }
        if (this.input.isPressed("MoveRight")) {
            direction += 1;
        }

        let verticalVelocity = this.entity.getVelocity().y;
        if (grounded && this.input.isJustPressed("Jump")) {
            verticalVelocity = -this.jumpForce;
        }
        this.entity.setVelocity(direction * this.moveSpeed, verticalVelocity);

        if (this.flipSprite && direction !== 0) {
            const scale = this.transform.localScale;
            scale.x = Math.abs(scale.x) * direction;
        }

        if (!grounded) {
            this.playAnimation(this.jumpAnimation);
        } else if (direction === 0) {
            this.playAnimation(this.idleAnimation);
        } else {
            this.playAnimation(this.walkAnimation);
        }
    }

    private playAnimation(name: string): void {
        if (name && name !== this.lastAnimation) {
            this.lastAnimation = name;
            this.entity.playAnimation(name);
        }
    }
}
