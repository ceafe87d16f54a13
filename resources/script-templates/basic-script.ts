import { Debug, Script, property } from "@engine/runtime";

/**
 * A starting point that shows the lifecycle of a script. Each method below is called by the engine;
 * delete the ones you do not need.
 */
export default class __ScriptClass__ extends Script {
    /** Shown in the Inspector; change it there without touching the code. */
    @property({ label: "Log Lifecycle" })
    logLifecycle = true;

    /** Called once when the script is created, before any other method. */
    awake(): void {
    }

    /** Called once before the first update, after every script of the scene has been created. */
    start(): void {
        if (this.logLifecycle) {
            Debug.log("__ScriptClass__ started");
        }
    }

    /** Called every frame; delta is the frame's duration in seconds. */
    update(delta: number): void {
    }

    /** Called at the fixed physics rate (60 times per second). */
    fixedUpdate(delta: number): void {
    }

    /** Called when the script or its entity is removed. */
    onDestroy(): void {
    }
}
