import { Debug, Script, TriggerEvent2D, property } from "@engine/runtime";

/**
 * A pickup such as a coin: when the collector touches its trigger collider it reports the score through the
 * global "coin-collected" event, plays its AudioSource and disappears.
 */
export default class __ScriptClass__ extends Script {
    @property({ label: "Collector Name" })
    collectorName = "Player";

    @property({ label: "Score Value" })
    scoreValue = 1;

    @property({ label: "Play Audio" })
    playAudio = true;

    private collected = false;

    onTriggerEnter(trigger: TriggerEvent2D): void {
        const collector = trigger.otherEntity;
        if (this.collected || collector.name !== this.collectorName) {
            return;
        }
        this.collected = true;
        Debug.log(`${collector.name} collected ${this.entity.name}`);
        this.events.emit("coin-collected", { amount: this.scoreValue });
        if (this.playAudio) {
            this.entity.playAudio();
        }
        this.destroy();
    }
}
