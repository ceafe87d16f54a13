import { Debug, Script, property } from "@engine/runtime";

/** Logs every global event of the given name with its payload; the listener goes away with the script. */
export default class __ScriptClass__ extends Script {
    @property({ label: "Event Name" })
    eventName = "player-died";

    start(): void {
        this.events.on(this.eventName, (payload) => {
            Debug.log(`${this.eventName}:`, payload);
        });
    }
}
