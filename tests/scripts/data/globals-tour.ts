// Uses the names every script sees without importing them.
export default class GlobalsTour extends Script {
    start(): void {
        const moving: boolean = Input.isPressed("MoveLeft");
        if (moving) {
            SceneManager.reloadScene();
        }
        const scene = SceneManager.getActiveScene();
        const copy = instantiate(scene.entities[0], { x: 0, y: 0 });
        destroy(copy);
        destroy();
        console.log(__filename, __dirname);
        console.info("info");
        console.warn("warn");
        console.error("error");
        const helpers = require("./helpers");
        module.exports.helpers = helpers;
        exports.extra = 1;
    }
}
