import { Script, TriggerEvent2D, property } from "@engine/runtime";

/** Sends a "damage" event to every entity on the target layer that enters this trigger. */
export default class __ScriptClass__ extends Script {
    @property
    damage = 10;

    @property({ label: "Target Layer" })
    targetLayer = "Player";

    onTriggerEnter(trigger: TriggerEvent2D): void {
        const other = trigger.otherEntity;
        if (other.layer === this.targetLayer) {
            other.events.emit("damage", { amount: this.damage, source: this.entity.id });
        }
    }
}
