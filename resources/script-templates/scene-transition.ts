import { Script, TriggerEvent2D, property } from "@engine/runtime";

/** Loads another scene when the named entity enters this trigger. */
export default class __ScriptClass__ extends Script {
    @property({ label: "Scene Name" })
    sceneName = "NextScene";

    @property
    travelerName = "Player";

    onTriggerEnter(trigger: TriggerEvent2D): void {
        if (this.sceneName && trigger.otherEntity.name === this.travelerName) {
            this.sceneManager.loadScene(this.sceneName);
        }
    }
}
