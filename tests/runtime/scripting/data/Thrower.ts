import { Script, property, Debug } from "@engine/runtime";

interface Options {
    label: string;
}

/** Throws from its hooks, so reports can be checked against these lines. */
export default class Thrower extends Script {
    @property({ min: 0 })
    speed: number = 2;

    start(): void {
        const options: Options = { label: "x" };
        Debug.log("logged from line 14");
        if (options.label === "x") {
            throw new Error("boom at line 16");
        }
    }

    update(delta: number): void {
        if (delta > 0) throw "a string";
    }

    fixedUpdate(): void {
        const error = new Error();
        throw error;
    }
}
