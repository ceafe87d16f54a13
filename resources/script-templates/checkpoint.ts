import { Script, TriggerEvent2D, property } from "@engine/runtime";

/** Announces "checkpoint-reached" with its id and position when an entity with the player tag enters. */
export default class __ScriptClass__ extends Script {
    @property({ label: "Player Tag" })
    playerTag = "Player";

    onTriggerEnter(trigger: TriggerEvent2D): void {
        if (!trigger.otherEntity.hasTag(this.playerTag)) {
            return;
        }
        const position = this.transform.position;
        this.events.emit("checkpoint-reached", {
            id: this.entity.id,
            position: { x: position.x, y: position.y },
        });
    }
}
