import { Math2D, RuntimeEntity, Script, Time, property } from "@engine/runtime";

/**
 * Follows a target entity smoothly: ignores small movements inside the dead zone, limits its speed and can
 * stay inside a bounds box. Put it on the camera entity.
 */
export default class __ScriptClass__ extends Script {
    @property({ type: "entity" })
    target: RuntimeEntity | null = null;

    @property
    offset = { x: 0, y: 0 };

    /** 0 snaps to the target; higher values follow faster. */
    @property({ min: 0, max: 30 })
    smoothness = 8;

    @property({ label: "Follow Speed", min: 0 })
    followSpeed = 1000;

    @property({ label: "Dead Zone" })
    deadZone = { x: 24, y: 16 };

    @property({ label: "Use Bounds" })
    useBounds = false;

    @property({ label: "Bounds Min" })
    boundsMin = { x: -1000, y: -1000 };

    @property({ label: "Bounds Max" })
    boundsMax = { x: 1000, y: 1000 };

    update(delta: number): void {
        const target = this.target;
        if (!target || !target.exists) {
            return;
        }
        const dt = Time.deltaTime;
        const current = this.transform.position;
        const goal = target.transform.position;

        let desiredX = goal.x + this.offset.x;
        let desiredY = goal.y + this.offset.y;
        if (Math.abs(desiredX - current.x) <= this.deadZone.x) {
            desiredX = current.x;
        }
        if (Math.abs(desiredY - current.y) <= this.deadZone.y) {
            desiredY = current.y;
        }

        const blend = this.smoothness === 0 ? 1 : 1 - Math.exp(-this.smoothness * dt);
        let moveX = (desiredX - current.x) * blend;
        let moveY = (desiredY - current.y) * blend;
        const distance = Math.hypot(moveX, moveY);
        const maxStep = this.followSpeed * dt;
        if (distance > maxStep && distance > 0) {
            moveX *= maxStep / distance;
            moveY *= maxStep / distance;
        }

        let x = current.x + moveX;
        let y = current.y + moveY;
        if (this.useBounds) {
            x = Math2D.clamp(x, this.boundsMin.x, this.boundsMax.x);
            y = Math2D.clamp(y, this.boundsMin.y, this.boundsMax.y);
        }
        this.transform.position = { x, y };
    }
}
