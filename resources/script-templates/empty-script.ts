import { Script } from "@engine/runtime";

export default class __ScriptClass__ extends Script {
    start(): void {
    }

    update(delta: number): void {
    }
}
