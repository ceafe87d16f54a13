import { RuntimeEntity, Script, TriggerEvent2D, property } from "@engine/runtime";

/** Moves the named traveller to the target entity (plus an offset) when it enters this trigger. */
export default class __ScriptClass__ extends Script {
    @property({ type: "entity" })
    target: RuntimeEntity | null = null;

    @property({ label: "Traveler Name" })
    travelerName = "Player";

    @property
    offset = { x: 0, y: 0 };

    onTriggerEnter(trigger: TriggerEvent2D): void {
        const traveler = trigger.otherEntity;
        if (!this.target || !this.target.exists || traveler.name !== this.travelerName) {
            return;
        }
        const destination = this.target.transform.position;
        traveler.teleport(destination.x + this.offset.x, destination.y + this.offset.y);
        traveler.setVelocity(0, 0);
    }
}
