import { Script, property } from "@engine/runtime";

/** Spins its entity at a steady rate; negative values turn counter-clockwise. */
export default class __ScriptClass__ extends Script {
    @property({ label: "Degrees Per Second" })
    degreesPerSecond = 90;

    update(delta: number): void {
        this.transform.rotation = (this.transform.rotation + this.degreesPerSecond * delta) % 360;
    }
}
