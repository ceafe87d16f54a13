import { Rigidbody2D, RuntimeEntity, Script, Vector2, property } from "@engine/runtime";

type EnemyState = "patrol" | "chase";

/**
 * A small state machine: patrols between two x positions (relative to where it starts) and chases the target
 * horizontally while it is within the detection distance. Speeds are in world units per physics step.
 */
export default class __ScriptClass__ extends Script {
    @property({ type: "entity" })
    target: RuntimeEntity | null = null;

    @property
    patrolStart = { x: -100, y: 0 };

    @property
    patrolEnd = { x: 100, y: 0 };

    @property
    patrolSpeed = 2;

    @property
    chaseSpeed = 4;

    @property
    detectionDistance = 180;

    state: EnemyState = "patrol";
    private originX = 0;
    private patrolDirection = 1;

    start(): void {
        this.originX = this.transform.position.x;
    }

    update(delta: number): void {
        this.state = this.canSeeTarget() ? "chase" : "patrol";
        const speed = this.state === "chase" ? this.chase() : this.patrol();
        if (this.entity.hasComponent(Rigidbody2D)) {
            this.entity.setVelocity(speed, this.entity.getVelocity().y);
        } else {
            this.transform.translate({ x: speed * 60 * delta, y: 0 });
        }
    }

    private canSeeTarget(): boolean {
        const target = this.target;
        if (!target || !target.exists) {
            return false;
        }
        return Vector2.distance(target.transform.position, this.transform.position) <= this.detectionDistance;
    }

    /** The horizontal speed towards the target. */
    private chase(): number {
        const dx = this.target!.transform.position.x - this.transform.position.x;
        return Math.sign(dx) * this.chaseSpeed;
    }

    /** The horizontal speed along the patrol, turning at either end. */
    private patrol(): number {
        const x = this.transform.position.x;
        const minX = this.originX + Math.min(this.patrolStart.x, this.patrolEnd.x);
        const maxX = this.originX + Math.max(this.patrolStart.x, this.patrolEnd.x);
        if (x <= minX) {
            this.patrolDirection = 1;
        } else if (x >= maxX) {
            this.patrolDirection = -1;
        }
        return this.patrolDirection * this.patrolSpeed;
    }
}
