import { Script, TriggerEvent2D, property } from "@engine/runtime";

/** Announces "pickup-collected" with its id and amount when the player touches it, then disappears. */
export default class __ScriptClass__ extends Script {
    @property({ label: "Pickup ID" })
    pickupId = "health";

    @property
    amount = 1;

    private collected = false;

    onTriggerEnter(trigger: TriggerEvent2D): void {
        if (this.collected || !trigger.otherEntity.hasTag("Player")) {
            return;
        }
        this.collected = true;
        this.events.emit("pickup-collected", { id: this.pickupId, amount: this.amount });
        this.destroy();
    }
}
