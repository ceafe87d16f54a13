"use strict";
var __decorate = (this && this.__decorate) || function (decorators, target, key, desc) {
    var c = arguments.length, r = c < 3 ? target : desc === null ? desc = Object.getOwnPropertyDescriptor(target, key) : desc, d;
    if (typeof Reflect === "object" && typeof Reflect.decorate === "function") r = Reflect.decorate(decorators, target, key, desc);
    else for (var i = decorators.length - 1; i >= 0; i--) if (d = decorators[i]) r = (c < 3 ? d(r) : c > 3 ? d(target, key, r) : d(target, key)) || r;
    return c > 3 && r && Object.defineProperty(target, key, r), r;
};
Object.defineProperty(exports, "__esModule", { value: true });
// Touches every member "@engine/runtime" declares, plus the module's free names. The fixture compiler
// type-checks it against the declarations, and the runtime test plays it: a member missing on either side
// fails one of the two.
const runtime_1 = require("@engine/runtime");
const failures = [];
function check(name, condition) {
    if (!condition) {
        failures.push(name);
    }
}
const isFunction = (value) => typeof value === "function";
class EveryMember extends runtime_1.Script {
    constructor() {
        super(...arguments);
        this.speed = 1;
        this.label = "x";
    }
    awake() {
        check("Entity is RuntimeEntity", runtime_1.Entity === runtime_1.RuntimeEntity);
        check("entity view", this.entity instanceof runtime_1.RuntimeEntity);
        check("globals", runtime_1.Script === globalThis.Script || isFunction(runtime_1.Script));
        check("free Input", runtime_1.Input === runtime_1.Input);
        check("__filename", __filename === "scripts/EveryMember.ts" && __dirname === "scripts");
        check("console", isFunction(console.log) && isFunction(console.info) && isFunction(console.warn) &&
            isFunction(console.error));
        check("tokens", [runtime_1.Rigidbody2D, runtime_1.BoxCollider2D, runtime_1.CircleCollider2D, runtime_1.CapsuleCollider2D, runtime_1.PolygonCollider2D,
            runtime_1.EdgeCollider2D, runtime_1.CompositeCollider2D, runtime_1.TilemapCollider2D, runtime_1.Animator, runtime_1.Camera2D, runtime_1.AudioSource, runtime_1.SpriteRenderer,
            runtime_1.TextRenderer, runtime_1.UICanvas, runtime_1.Anchor, runtime_1.UIButton, runtime_1.UIHoverAnimation, runtime_1.UIPanel, runtime_1.DialogueBox].join(",") ===
            "Rigidbody2D,BoxCollider2D,CircleCollider2D,CapsuleCollider2D,PolygonCollider2D,EdgeCollider2D," +
                "CompositeCollider2D,TilemapCollider2D,Animator,Camera2D,AudioSource,SpriteRenderer,TextRenderer," +
                "UICanvas,Anchor,UIButton,UIHoverAnimation,UIPanel,DialogueBox");
        check("property", isFunction(runtime_1.property));
    }
    start() {
        this.vectors();
        this.math();
        this.entityMembers();
        this.transformMembers();
        this.services();
        this.queries();
        this.colliders();
        this.animator();
        runtime_1.Debug.log("every member reached", failures.length === 0 ? "ok" : failures.join("; "));
        runtime_1.Debug.warn("warn works");
        runtime_1.Debug.error("error works");
    }
    vectors() {
        const v = new runtime_1.Vector2(3, 4);
        check("length", v.length === 5 && v.lengthSquared === 25);
        check("normalized", v.normalized.equals({ x: 0.6, y: 0.8 }, 1e-9));
        v.set(1, 2).add({ x: 1, y: 1 }).subtract({ x: 1, y: 1 }).multiply(2).multiply({ x: 1, y: 2 });
        check("chain", v.x === 2 && v.y === 8);
        v.divide(2).divide({ x: 0, y: 2 });
        check("divide", v.x === 0 && v.y === 2);
        check("normalize", v.normalize().y === 1 && v.clone() !== v);
        check("json", JSON.stringify(v.toJSON()) === '{"x":0,"y":1}');
        check("statics", runtime_1.Vector2.zero.x === 0 && runtime_1.Vector2.one.y === 1 && runtime_1.Vector2.up.y === -1 && runtime_1.Vector2.down.y === 1 &&
            runtime_1.Vector2.left.x === -1 && runtime_1.Vector2.right.x === 1);
        check("static functions", runtime_1.Vector2.distance({ x: 0, y: 0 }, { x: 3, y: 4 }) === 5 &&
            runtime_1.Vector2.lerp({ x: 0, y: 0 }, { x: 2, y: 2 }, 0.5).x === 1 && runtime_1.Vector2.dot({ x: 1, y: 2 }, { x: 3, y: 4 }) === 11);
        let stored = { x: 1, y: 1 };
        const linked = new runtime_1.Vector2(0, 0, { read: () => stored, write: (value) => { stored = { x: value.x, y: value.y }; } });
        linked.x = 5;
        check("linked", stored.x === 5 && linked.y === 1);
    }
    math() {
        check("clamp", runtime_1.Math2D.clamp(5, 0, 3) === 3);
        check("lerp", runtime_1.Math2D.lerp(0, 10, 1.5) === 15);
        check("inverseLerp", runtime_1.Math2D.inverseLerp(2, 2, 5) === 0 && runtime_1.Math2D.inverseLerp(0, 10, 5) === 0.5);
        check("moveTowards", runtime_1.Math2D.moveTowards(0, 10, 3) === 3 && runtime_1.Math2D.moveTowards(9, 10, 3) === 10);
        check("repeat", runtime_1.Math2D.repeat(5, 0) === 0 && runtime_1.Math2D.repeat(-1, 3) === 2);
        check("pingPong", runtime_1.Math2D.pingPong(3, 2) === 1);
        check("degToRad", Math.abs(runtime_1.Math2D.degToRad(180) - Math.PI) < 1e-12 && runtime_1.Math2D.radToDeg(Math.PI) === 180);
        check("approximately", runtime_1.Math2D.approximately(1, 1.0000001) && !runtime_1.Math2D.approximately(1, 1.1, 0.01));
    }
    entityMembers() {
        const e = this.entity;
        check("id name", e.id === "hero" && e.name === "Hero" && e.enabled && e.active && e.exists);
        check("parent children", e.parent === null && e.children.length === 1 && e.children[0].name === "Child");
        e.layer = "  Players ";
        check("layer", e.layer === "Players");
        e.addTag("brave");
        check("tags", e.hasTag("brave") && e.tags.includes("brave"));
        e.removeTag("brave");
        check("removeTag", !e.hasTag("brave"));
        check("components", e.hasComponent("Transform") && e.getComponents("Transform").length === 1 &&
            e.getComponents().length >= 2 && e.getComponent("Transform").type === "Transform");
        e.addComponent({ type: "TextRenderer" });
        e.setText("hello");
        check("setText", e.getComponent("TextRenderer").text === "hello");
        e.removeComponent("TextRenderer");
        check("removeComponent", !e.hasComponent("TextRenderer"));
        const copy = e.clone();
        check("clone", copy.exists && copy.name === "Hero Copy");
        copy.setParent(e);
        check("setParent", copy.parent !== null && copy.parent.id === e.id);
        e.removeChild(copy);
        e.addChild(copy);
        copy.setActive(false);
        copy.active = true;
        copy.destroy();
        check("destroy", !copy.exists);
        const made = e.instantiate({ id: "t", name: "Spawn", components: [{ type: "Transform" }] }, { x: 5, y: 6 });
        check("instantiate", made.exists && made.transform.position.x === 5);
        const viaModule = (0, runtime_1.instantiate)({ id: "t2", name: "Other", components: [{ type: "Transform" }] }, { position: { x: 1, y: 2 }, rotation: 0, parent: null });
        check("module instantiate", viaModule.exists);
        (0, runtime_1.destroy)(viaModule);
        this.destroy(made);
        const viaScript = this.instantiate({ id: "t3", name: "Third", components: [{ type: "Transform" }] });
        check("script instantiate", viaScript.exists);
        viaScript.destroy();
        e.setVelocity(1, 2);
        check("velocity", e.getVelocity() instanceof runtime_1.Vector2);
        e.teleport(10, 20);
        check("teleport", this.transform.position.x === 10 && this.transform.position.y === 20);
        e.playAudio();
        e.playAnimation("Walk");
        e.stopAnimation();
        let clicks = 0;
        const off = e.events.on("custom", () => clicks++);
        e.events.emit("custom");
        off();
        e.events.emit("custom");
        const listener = () => { clicks += 10; };
        e.events.on("again", listener);
        e.events.off("again", listener);
        e.events.emit("again");
        check("entity events", clicks === 1);
    }
    transformMembers() {
        const t = this.transform;
        t.position = { x: 1, y: 2 };
        t.position.x += 1;
        check("position", t.position.x === 2 && t.position.y === 2);
        t.localPosition = { x: 3, y: 4 };
        check("localPosition", t.localPosition.x === 3 && t.position.y === 4);
        t.rotation = 30;
        t.localRotation = t.localRotation + 15;
        check("rotation", Math.abs(t.rotation - 45) < 1e-9);
        t.scale = { x: 2, y: 2 };
        t.localScale = { x: 3, y: 3 };
        check("scale", t.scale.x === 3 && t.localScale.y === 3);
        check("parent", t.parent === null && this.entity.children[0].transform.parent !== null);
        t.rotation = 0;
        t.translate({ x: 1, y: 0 });
        t.translate({ x: 1, y: 0 }, true);
        t.rotate(90);
        t.lookAt({ x: 5, y: 4 });
        const world = t.localToWorld({ x: 1, y: 0 });
        const local = t.worldToLocal(world);
        check("local and world", Math.abs(local.x - 1) < 1e-9 && Math.abs(local.y) < 1e-9);
    }
    services() {
        check("input", !runtime_1.Input.isPressed("Jump") && !runtime_1.Input.isJustPressed("Jump") && !runtime_1.Input.isJustReleased("Jump") &&
            runtime_1.Input.getAxis("Horizontal") === 0 && runtime_1.Input.getAxis("MoveLeft", "MoveRight") === 0 &&
            runtime_1.Input.mousePosition instanceof runtime_1.Vector2 && runtime_1.Input.mouseWorldPosition instanceof runtime_1.Vector2 &&
            Array.isArray(runtime_1.Input.touches) && runtime_1.Input.touchStick instanceof runtime_1.Vector2 && !runtime_1.Input.mouseButton(0) &&
            !runtime_1.Input.mouseButtonDown(0) && !runtime_1.Input.mouseButtonUp(0) && !runtime_1.Input.touchControl("jump") &&
            !runtime_1.Input.gamepadConnected(0) && runtime_1.Input.getGamepadAxis(0, 0) === 0 && !runtime_1.Input.getGamepadButton(0, 0) &&
            !runtime_1.Input.getGamepadButtonDown(0, 0) && !runtime_1.Input.getGamepadButtonUp(0, 0));
        check("this.input", this.input === runtime_1.Input);
        check("time", runtime_1.Time.deltaTime >= 0 && runtime_1.Time.unscaledDeltaTime >= 0 && runtime_1.Time.fixedDeltaTime > 0 &&
            runtime_1.Time.elapsed >= 0 && runtime_1.Time.unscaledElapsed >= 0 && runtime_1.Time.frameCount >= 0);
        runtime_1.Time.timeScale = 1;
        check("timeScale", runtime_1.Time.timeScale === 1);
        runtime_1.Save.set("score", 3);
        check("save", runtime_1.Save.get("score") === 3 && runtime_1.Save.has("score") && runtime_1.Save.keys().includes("score") &&
            runtime_1.Save.get("none", 7) === 7);
        runtime_1.Save.delete("score");
        runtime_1.Save.clear();
        runtime_1.Dialogue.start("hero");
        runtime_1.Dialogue.advance("hero");
        runtime_1.Dialogue.choose("hero", "c");
        runtime_1.Dialogue.end("hero");
        check("dialogue", runtime_1.Dialogue.isActive("hero") === false && runtime_1.Dialogue.currentLineId("hero") === null);
        runtime_1.Audio.setBusVolume("sfx", 0.5);
        runtime_1.Audio.setMasterVolume(0.8);
        runtime_1.Audio.setMuted(true);
        check("audio", runtime_1.Audio.getBusVolume("sfx") === 0.5 && runtime_1.Audio.getMasterVolume() === 0.8 && runtime_1.Audio.isMuted());
        runtime_1.Audio.setMuted(false);
        check("navigation", typeof runtime_1.Navigation.worldToCell(this.entity, { x: 0, y: 0 }).x === "number" &&
            runtime_1.Navigation.cellToWorld(this.entity, { x: 0, y: 0 }) instanceof runtime_1.Vector2 &&
            typeof runtime_1.Navigation.isWalkable(this.entity, { x: 0, y: 0 }) === "boolean" &&
            Array.isArray(runtime_1.Navigation.findPath(this.entity, { x: 0, y: 0 }, { x: 1, y: 1 }, { allowDiagonal: true })));
        let events = 0;
        const off = runtime_1.Events.on("score", (payload) => { events += payload.amount; });
        this.events.emit("score", { amount: 2 });
        off();
        const listener = () => { events += 100; };
        runtime_1.Events.on("score", listener);
        runtime_1.Events.off("score", listener);
        runtime_1.Events.emit("score", { amount: 1 });
        check("events", events === 2 && this.events !== undefined);
        const handle = runtime_1.Timer.after(10, () => undefined);
        runtime_1.Timer.pause(handle);
        runtime_1.Timer.resume(handle);
        runtime_1.Timer.cancel(handle);
        const every = this.timer.every(10, () => undefined, { unscaled: true });
        check("timer", typeof handle.id === "number" && typeof every.id === "number");
        this.timer.cancel(every);
        check("scene manager", isFunction(runtime_1.SceneManager.loadScene) && isFunction(runtime_1.SceneManager.reloadScene) &&
            runtime_1.SceneManager.getActiveScene().name === "Main" && this.sceneManager === runtime_1.SceneManager);
        check("game", this.game.paused === false && isFunction(this.game.pause) && isFunction(this.game.resume));
    }
    queries() {
        const mask = runtime_1.LayerMask.from("Players");
        check("mask", mask.includes("Players") && !mask.includes("Default") && mask.toArray().join() === "Players" &&
            runtime_1.LayerMask.everything.toArray().join() === "*" && runtime_1.LayerMask.everything.includes("x") &&
            !runtime_1.LayerMask.nothing.includes("Default"));
        check("findByName", runtime_1.Scene.findByName("Child")?.name === "Child" && runtime_1.Scene.findByName("Nobody") === null);
        check("findById", runtime_1.Scene.findById("hero")?.name === "Hero");
        check("findByTag", runtime_1.Scene.findByTag("Player")?.id === "hero" && runtime_1.Scene.findAllByTag("Player").length === 1 &&
            runtime_1.Scene.findByTag("Player", { layerMask: runtime_1.LayerMask.nothing }) === null);
        check("findWithComponent", runtime_1.Scene.findWithComponent(runtime_1.BoxCollider2D)?.id === "wall" &&
            runtime_1.Scene.findAllWithComponent("Transform").length >= 3 &&
            runtime_1.Scene.findWithComponent(EveryMember)?.id === "hero" &&
            runtime_1.Scene.findAllWithComponent(EveryMember, { layerMask: mask }).length === 1);
        check("raycast", runtime_1.Physics2D.raycast({ x: 0, y: 0 }, { x: 1, y: 0 }) === null ||
            runtime_1.Physics2D.raycast({ x: 0, y: 0 }, { x: 1, y: 0 }) !== undefined);
        check("casts", Array.isArray(runtime_1.Physics2D.raycastAll({ x: 0, y: 0 }, { x: 1, y: 0 }, { distance: 10 })) &&
            runtime_1.Physics2D.linecast({ x: 0, y: 0 }, { x: 1, y: 0 }) !== undefined &&
            runtime_1.Physics2D.circleCast({ x: 0, y: 0 }, 1, { x: 1, y: 0 }) !== undefined &&
            runtime_1.Physics2D.boxCast({ x: 0, y: 0 }, { x: 1, y: 1 }, { x: 1, y: 0 }, { rotation: 0 }) !== undefined &&
            runtime_1.Physics2D.capsuleCast({ x: 0, y: 0 }, { x: 1, y: 2 }, { x: 1, y: 0 }, { capsuleDirection: "vertical" }) !== undefined);
        check("overlaps", Array.isArray(runtime_1.Physics2D.overlapPoint({ x: 0, y: 0 })) &&
            Array.isArray(runtime_1.Physics2D.overlapCircle({ x: 0, y: 0 }, 1, { includeTriggers: true })) &&
            Array.isArray(runtime_1.Physics2D.overlapBox({ x: 0, y: 0 }, { x: 1, y: 1 }, { rotation: 0 })) &&
            Array.isArray(runtime_1.Physics2D.overlapCapsule({ x: 0, y: 0 }, { x: 1, y: 2 }, { direction: "vertical" })));
    }
    colliders() {
        const wall = runtime_1.Scene.findByName("Wall");
        const box = wall?.getComponent("BoxCollider2D");
        check("collider record", box !== undefined && box.type === "BoxCollider2D");
        const hits = runtime_1.Physics2D.overlapPoint({ x: 300, y: 0 });
        check("overlap finds the wall", hits.length === 1 && hits[0] instanceof runtime_1.Collider2D);
        if (hits.length === 1) {
            const c = hits[0];
            c.name = "Wall Box";
            c.offset = { x: 0, y: 0 };
            c.oneWayDirection = { x: 0, y: -1 };
            c.oneWayTolerance = 2;
            c.isTrigger = false;
            c.oneWay = false;
            c.enabled = true;
            c.material = null;
            c.layer = "Walls";
            check("collider view", c.entity.id === "wall" && c.id.length > 0 && c.name === "Wall Box" && c.enabled &&
                !c.isTrigger && !c.oneWay && c.layer === "Walls" && c.material === null &&
                c.oneWayDirection.y === -1 && c.offset.x === 0 && c.oneWayTolerance === 2 &&
                c.component.type === "BoxCollider2D");
            check("collider geometry", c.containsPoint({ x: 300, y: 0 }) && c.getBounds().size.x > 0 &&
                c.getBounds().min instanceof runtime_1.Vector2 && c.getBounds().center instanceof runtime_1.Vector2 &&
                c.getBounds().max instanceof runtime_1.Vector2 && c.getClosestPoint({ x: 0, y: 0 }) instanceof runtime_1.Vector2);
        }
    }
    animator() {
        const animator = this.entity.getComponent("Animator");
        check("no animator", animator === undefined);
    }
    update(delta) { }
    fixedUpdate(delta) { }
    onCollisionEnter(collision) {
        check("collision", collision.otherEntity instanceof runtime_1.RuntimeEntity && collision.selfCollider instanceof runtime_1.Collider2D &&
            collision.otherCollider instanceof runtime_1.Collider2D && Array.isArray(collision.contacts) &&
            collision.normal instanceof runtime_1.Vector2 && collision.relativeVelocity instanceof runtime_1.Vector2);
    }
    onCollisionStay(collision) { }
    onCollisionExit(collision) { }
    onTriggerEnter(trigger) { }
    onTriggerStay(trigger) { }
    onTriggerExit(trigger) { }
    onAnimationEvent(event) { }
    onDisable() { }
    onDestroy() { }
}
exports.default = EveryMember;
__decorate([
    (0, runtime_1.property)({ min: 0, label: "Speed" })
], EveryMember.prototype, "speed", void 0);
__decorate([
    runtime_1.property
], EveryMember.prototype, "label", void 0);
