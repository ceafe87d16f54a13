// Touches every member "@engine/runtime" declares, plus the module's free names. The fixture compiler
// type-checks it against the declarations, and the runtime test plays it: a member missing on either side
// fails one of the two.
import {
    Script, Entity, RuntimeEntity, Collider2D, Debug, property, Input, Time, Save, Dialogue, Audio, Navigation, Timer,
    Events, Scene, Physics2D, LayerMask, Vector2, Math2D, SceneManager, instantiate, destroy, Rigidbody2D,
    BoxCollider2D, CircleCollider2D, CapsuleCollider2D, PolygonCollider2D, EdgeCollider2D, CompositeCollider2D,
    TilemapCollider2D, Animator, Camera2D, AudioSource, SpriteRenderer, TextRenderer, UICanvas, Anchor, UIButton,
    UIHoverAnimation, UIPanel, DialogueBox, CollisionEvent2D, TriggerEvent2D, AnimationEvent, RuntimeAnimator,
} from "@engine/runtime";

const failures: string[] = [];
function check(name: string, condition: boolean): void {
    if (!condition) {
        failures.push(name);
    }
}
const isFunction = (value: unknown): boolean => typeof value === "function";

export default class EveryMember extends Script {
    @property({ min: 0, label: "Speed" })
    speed: number = 1;
    @property
    label: string = "x";

    awake(): void {
        check("Entity is RuntimeEntity", Entity === RuntimeEntity);
        check("entity view", this.entity instanceof RuntimeEntity);
        check("globals", Script === (globalThis as any).Script || isFunction(Script));
        check("free Input", Input === (Input as any));
        check("__filename", __filename === "scripts/EveryMember.ts" && __dirname === "scripts");
        check("console", isFunction(console.log) && isFunction(console.info) && isFunction(console.warn) &&
            isFunction(console.error));
        check("tokens", [Rigidbody2D, BoxCollider2D, CircleCollider2D, CapsuleCollider2D, PolygonCollider2D,
            EdgeCollider2D, CompositeCollider2D, TilemapCollider2D, Animator, Camera2D, AudioSource, SpriteRenderer,
            TextRenderer, UICanvas, Anchor, UIButton, UIHoverAnimation, UIPanel, DialogueBox].join(",") ===
            "Rigidbody2D,BoxCollider2D,CircleCollider2D,CapsuleCollider2D,PolygonCollider2D,EdgeCollider2D," +
            "CompositeCollider2D,TilemapCollider2D,Animator,Camera2D,AudioSource,SpriteRenderer,TextRenderer," +
            "UICanvas,Anchor,UIButton,UIHoverAnimation,UIPanel,DialogueBox");
        check("property", isFunction(property));
    }

    start(): void {
        this.vectors();
        this.math();
        this.entityMembers();
        this.transformMembers();
        this.services();
        this.queries();
        this.colliders();
        this.animator();
        Debug.log("every member reached", failures.length === 0 ? "ok" : failures.join("; "));
        Debug.warn("warn works");
        Debug.error("error works");
    }

    vectors(): void {
        const v = new Vector2(3, 4);
        check("length", v.length === 5 && v.lengthSquared === 25);
        check("normalized", v.normalized.equals({ x: 0.6, y: 0.8 }, 1e-9));
        v.set(1, 2).add({ x: 1, y: 1 }).subtract({ x: 1, y: 1 }).multiply(2).multiply({ x: 1, y: 2 });
        check("chain", v.x === 2 && v.y === 8);
        v.divide(2).divide({ x: 0, y: 2 });
        check("divide", v.x === 0 && v.y === 2);
        check("normalize", v.normalize().y === 1 && v.clone() !== v);
        check("json", JSON.stringify(v.toJSON()) === '{"x":0,"y":1}');
        check("statics", Vector2.zero.x === 0 && Vector2.one.y === 1 && Vector2.up.y === -1 && Vector2.down.y === 1 &&
            Vector2.left.x === -1 && Vector2.right.x === 1);
        check("static functions", Vector2.distance({ x: 0, y: 0 }, { x: 3, y: 4 }) === 5 &&
            Vector2.lerp({ x: 0, y: 0 }, { x: 2, y: 2 }, 0.5).x === 1 && Vector2.dot({ x: 1, y: 2 }, { x: 3, y: 4 }) === 11);
        let stored = { x: 1, y: 1 };
        const linked = new Vector2(0, 0, { read: () => stored, write: (value) => { stored = { x: value.x, y: value.y }; } });
        linked.x = 5;
        check("linked", stored.x === 5 && linked.y === 1);
    }

    math(): void {
        check("clamp", Math2D.clamp(5, 0, 3) === 3);
        check("lerp", Math2D.lerp(0, 10, 1.5) === 15);
        check("inverseLerp", Math2D.inverseLerp(2, 2, 5) === 0 && Math2D.inverseLerp(0, 10, 5) === 0.5);
        check("moveTowards", Math2D.moveTowards(0, 10, 3) === 3 && Math2D.moveTowards(9, 10, 3) === 10);
        check("repeat", Math2D.repeat(5, 0) === 0 && Math2D.repeat(-1, 3) === 2);
        check("pingPong", Math2D.pingPong(3, 2) === 1);
        check("degToRad", Math.abs(Math2D.degToRad(180) - Math.PI) < 1e-12 && Math2D.radToDeg(Math.PI) === 180);
        check("approximately", Math2D.approximately(1, 1.0000001) && !Math2D.approximately(1, 1.1, 0.01));
    }

    entityMembers(): void {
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
            e.getComponents().length >= 2 && (e.getComponent("Transform") as any).type === "Transform");
        e.addComponent({ type: "TextRenderer" } as any);
        e.setText("hello");
        check("setText", (e.getComponent("TextRenderer") as any).text === "hello");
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
        const made = e.instantiate({ id: "t", name: "Spawn", components: [{ type: "Transform" }] } as any, { x: 5, y: 6 });
        check("instantiate", made.exists && made.transform.position.x === 5);
        const viaModule = instantiate({ id: "t2", name: "Other", components: [{ type: "Transform" }] } as any,
            { position: { x: 1, y: 2 }, rotation: 0, parent: null });
        check("module instantiate", viaModule.exists);
        destroy(viaModule);
        this.destroy(made);
        const viaScript = this.instantiate({ id: "t3", name: "Third", components: [{ type: "Transform" }] } as any);
        check("script instantiate", viaScript.exists);
        viaScript.destroy();
        e.setVelocity(1, 2);
        check("velocity", e.getVelocity() instanceof Vector2);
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
        const listener = (): void => { clicks += 10; };
        e.events.on("again", listener);
        e.events.off("again", listener);
        e.events.emit("again");
        check("entity events", clicks === 1);
    }

    transformMembers(): void {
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

    services(): void {
        check("input", !Input.isPressed("Jump") && !Input.isJustPressed("Jump") && !Input.isJustReleased("Jump") &&
            Input.getAxis("Horizontal") === 0 && Input.getAxis("MoveLeft", "MoveRight") === 0 &&
            Input.mousePosition instanceof Vector2 && Input.mouseWorldPosition instanceof Vector2 &&
            Array.isArray(Input.touches) && Input.touchStick instanceof Vector2 && !Input.mouseButton(0) &&
            !Input.mouseButtonDown(0) && !Input.mouseButtonUp(0) && !Input.touchControl("jump") &&
            !Input.gamepadConnected(0) && Input.getGamepadAxis(0, 0) === 0 && !Input.getGamepadButton(0, 0) &&
            !Input.getGamepadButtonDown(0, 0) && !Input.getGamepadButtonUp(0, 0));
        check("this.input", this.input === Input);
        check("time", Time.deltaTime >= 0 && Time.unscaledDeltaTime >= 0 && Time.fixedDeltaTime > 0 &&
            Time.elapsed >= 0 && Time.unscaledElapsed >= 0 && Time.frameCount >= 0);
        Time.timeScale = 1;
        check("timeScale", Time.timeScale === 1);
        Save.set("score", 3);
        check("save", Save.get("score") === 3 && Save.has("score") && Save.keys().includes("score") &&
            Save.get("none", 7) === 7);
        Save.delete("score");
        Save.clear();
        Dialogue.start("hero");
        Dialogue.advance("hero");
        Dialogue.choose("hero", "c");
        Dialogue.end("hero");
        check("dialogue", Dialogue.isActive("hero") === false && Dialogue.currentLineId("hero") === null);
        Audio.setBusVolume("sfx", 0.5);
        Audio.setMasterVolume(0.8);
        Audio.setMuted(true);
        check("audio", Audio.getBusVolume("sfx") === 0.5 && Audio.getMasterVolume() === 0.8 && Audio.isMuted());
        Audio.setMuted(false);
        check("navigation", typeof Navigation.worldToCell(this.entity, { x: 0, y: 0 }).x === "number" &&
            Navigation.cellToWorld(this.entity, { x: 0, y: 0 }) instanceof Vector2 &&
            typeof Navigation.isWalkable(this.entity, { x: 0, y: 0 }) === "boolean" &&
            Array.isArray(Navigation.findPath(this.entity, { x: 0, y: 0 }, { x: 1, y: 1 }, { allowDiagonal: true })));
        let events = 0;
        const off = Events.on("score", (payload: any) => { events += payload.amount; });
        this.events.emit("score", { amount: 2 });
        off();
        const listener = (): void => { events += 100; };
        Events.on("score", listener);
        Events.off("score", listener);
        Events.emit("score", { amount: 1 });
        check("events", events === 2 && this.events !== undefined);
        const handle = Timer.after(10, () => undefined);
        Timer.pause(handle);
        Timer.resume(handle);
        Timer.cancel(handle);
        const every = this.timer.every(10, () => undefined, { unscaled: true });
        check("timer", typeof handle.id === "number" && typeof every.id === "number");
        this.timer.cancel(every);
        check("scene manager", isFunction(SceneManager.loadScene) && isFunction(SceneManager.reloadScene) &&
            SceneManager.getActiveScene().name === "Main" && this.sceneManager === SceneManager);
        check("game", this.game.paused === false && isFunction(this.game.pause) && isFunction(this.game.resume));
    }

    queries(): void {
        const mask = LayerMask.from("Players");
        check("mask", mask.includes("Players") && !mask.includes("Default") && mask.toArray().join() === "Players" &&
            LayerMask.everything.toArray().join() === "*" && LayerMask.everything.includes("x") &&
            !LayerMask.nothing.includes("Default"));
        check("findByName", Scene.findByName("Child")?.name === "Child" && Scene.findByName("Nobody") === null);
        check("findById", Scene.findById("hero")?.name === "Hero");
        check("findByTag", Scene.findByTag("Player")?.id === "hero" && Scene.findAllByTag("Player").length === 1 &&
            Scene.findByTag("Player", { layerMask: LayerMask.nothing }) === null);
        check("findWithComponent", Scene.findWithComponent(BoxCollider2D)?.id === "wall" &&
            Scene.findAllWithComponent("Transform").length >= 3 &&
            Scene.findWithComponent(EveryMember)?.id === "hero" &&
            Scene.findAllWithComponent(EveryMember, { layerMask: mask }).length === 1);
        check("raycast", Physics2D.raycast({ x: 0, y: 0 }, { x: 1, y: 0 }) === null ||
            Physics2D.raycast({ x: 0, y: 0 }, { x: 1, y: 0 }) !== undefined);
        check("casts", Array.isArray(Physics2D.raycastAll({ x: 0, y: 0 }, { x: 1, y: 0 }, { distance: 10 })) &&
            Physics2D.linecast({ x: 0, y: 0 }, { x: 1, y: 0 }) !== undefined &&
            Physics2D.circleCast({ x: 0, y: 0 }, 1, { x: 1, y: 0 }) !== undefined &&
            Physics2D.boxCast({ x: 0, y: 0 }, { x: 1, y: 1 }, { x: 1, y: 0 }, { rotation: 0 }) !== undefined &&
            Physics2D.capsuleCast({ x: 0, y: 0 }, { x: 1, y: 2 }, { x: 1, y: 0 }, { capsuleDirection: "vertical" }) !== undefined);
        check("overlaps", Array.isArray(Physics2D.overlapPoint({ x: 0, y: 0 })) &&
            Array.isArray(Physics2D.overlapCircle({ x: 0, y: 0 }, 1, { includeTriggers: true })) &&
            Array.isArray(Physics2D.overlapBox({ x: 0, y: 0 }, { x: 1, y: 1 }, { rotation: 0 })) &&
            Array.isArray(Physics2D.overlapCapsule({ x: 0, y: 0 }, { x: 1, y: 2 }, { direction: "vertical" })));
    }

    colliders(): void {
        const wall = Scene.findByName("Wall");
        const box = wall?.getComponent("BoxCollider2D") as any;
        check("collider record", box !== undefined && box.type === "BoxCollider2D");
        const hits = Physics2D.overlapPoint({ x: 300, y: 0 });
        check("overlap finds the wall", hits.length === 1 && hits[0] instanceof Collider2D);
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
                (c.component as any).type === "BoxCollider2D");
            check("collider geometry", c.containsPoint({ x: 300, y: 0 }) && c.getBounds().size.x > 0 &&
                c.getBounds().min instanceof Vector2 && c.getBounds().center instanceof Vector2 &&
                c.getBounds().max instanceof Vector2 && c.getClosestPoint({ x: 0, y: 0 }) instanceof Vector2);
        }
    }

    animator(): void {
        const animator = this.entity.getComponent("Animator") as RuntimeAnimator | undefined;
        check("no animator", animator === undefined);
    }

    update(delta: number): void {}
    fixedUpdate(delta: number): void {}
    onCollisionEnter(collision: CollisionEvent2D): void {
        check("collision", collision.otherEntity instanceof RuntimeEntity && collision.selfCollider instanceof Collider2D &&
            collision.otherCollider instanceof Collider2D && Array.isArray(collision.contacts) &&
            collision.normal instanceof Vector2 && collision.relativeVelocity instanceof Vector2);
    }
    onCollisionStay(collision: CollisionEvent2D): void {}
    onCollisionExit(collision: CollisionEvent2D): void {}
    onTriggerEnter(trigger: TriggerEvent2D): void {}
    onTriggerStay(trigger: TriggerEvent2D): void {}
    onTriggerExit(trigger: TriggerEvent2D): void {}
    onAnimationEvent(event: AnimationEvent): void {}
    onDisable(): void {}
    onDestroy(): void {}
}
