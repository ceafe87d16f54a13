import { Rigidbody2D, RuntimeEntity, Scene, Script, property } from "@engine/runtime";

/**
 * Chases a target entity (by default the first entity tagged "Player") while it is within the detection
 * distance, and stops once close enough. Speed is in world units per physics step.
 */
export default class __ScriptClass__ extends Script {
    @property({ type: "entity" })
    target: RuntimeEntity | null = null;

    @property
    detectionDistance = 300;

    @property
    stopDistance = 24;

    @property
    movementSpeed = 3;

    start(): void {
        if (!this.target) {
            this.target = Scene.findByTag("Player");
        }
    }

    update(delta: number): void {
        const target = this.target;
        const hasBody = this.entity.hasComponent(Rigidbody2D);
        if (!target || !target.exists) {
            if (hasBody) {
                this.entity.setVelocity(0, 0);
            }
            return;
        }
        // Positions are linked to the entities: clone before doing arithmetic in place.
        const offset = target.transform.position.clone().subtract(this.transform.position);
        const distance = offset.length;
        if (distance <= this.stopDistance || distance > this.detectionDistance) {
            if (hasBody) {
                this.entity.setVelocity(0, 0);
            }
            return;
        }
        const direction = offset.normalize();
        if (hasBody) {
            this.entity.setVelocity(direction.x * this.movementSpeed, direction.y * this.movementSpeed);
        } else {
            this.transform.translate(direction.multiply(this.movementSpeed * 60 * delta));
        }
    }
}
