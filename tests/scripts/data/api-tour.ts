// Touches every member declared for game scripts, so that the declarations are type-checked as a whole.
// A test checks that this file has no diagnostics and that no declared member is left out.
import {
    Anchor, Animator, Audio, AudioSource, BoxCollider2D, Camera2D, CapsuleCollider2D, CircleCollider2D, Collider2D,
    CompositeCollider2D, Debug, Dialogue, DialogueBox, EdgeCollider2D, Entity, Events, Input, LayerMask, Math2D,
    Navigation, Physics2D, PolygonCollider2D, Rigidbody2D, RuntimeEntity, Save, Scene, SceneManager, Script,
    SpriteRenderer, TextRenderer, TilemapCollider2D, Time, Timer, UIButton, UICanvas, UIHoverAnimation, UIPanel,
    Vector2, destroy, instantiate, property,
} from "@engine/runtime";
import type {
    AnimationClip, AnimationEvent, AssetData, AudioBus, Bounds2D, Collider2DComponent, Collider2DComponentBase,
    CollisionEvent2D, ComponentBase, ComponentType, ContactPoint2D, EngineComponent, EntityData, EventPayload,
    GameEvents, GridCell,
    InstantiateOptions, MixerBus, PhysicsMaterial2D, PrefabData, PropertyOptions, RaycastHit2D, RuntimeAnimator,
    RuntimeTransform, SceneData, ScriptClass, ScriptPropertyKind, ScriptPropertyValue, TimerHandle, TriggerEvent2D,
    Vector2Binding, Vector2Like,
} from "@engine/runtime";

declare module "@engine/runtime" {
    interface GameEvents {
        "tour-event": { amount: number };
    }
}

function use(..._values: unknown[]): void {}

const kinds: ScriptPropertyKind[] = ["number", "string", "boolean", "vector2", "color", "enum", "entity", "prefab",
    "texture", "audio", "asset"];
const stored: ScriptPropertyValue[] = [1, "a", true, { x: 1, y: 2 }, null];
const options: PropertyOptions = { type: "enum", label: "Mode", min: 0, max: 1, step: 0.1, options: ["a", "b"] };
const buses: AudioBus[] = ["master", "music", "sfx", "ui"];
const mixerBuses: MixerBus[] = ["master", "music", "sfx", "ui"];
const payload: EventPayload<"tour-event"> = { amount: 1 };
const declared: GameEvents["tour-event"] = payload;
use(kinds, stored, options, buses, mixerBuses, declared);

function tourVectors(): void {
    const binding: Vector2Binding = { read: () => ({ x: 1, y: 2 }), write: (value: Vector2Like) => use(value) };
    const v = new Vector2(1, 2, binding);
    v.x = 3;
    v.y = 4;
    use(v.length, v.lengthSquared, v.normalized);
    v.set(1, 1).add({ x: 1, y: 0 }).subtract({ x: 0, y: 1 }).multiply(2).multiply({ x: 1, y: 2 }).divide(2)
        .divide({ x: 1, y: 1 }).normalize();
    use(v.clone(), v.equals(Vector2.zero), v.equals(Vector2.one, 0.01), v.toJSON());
    use(Vector2.up, Vector2.down, Vector2.left, Vector2.right);
    use(Vector2.distance(v, Vector2.one), Vector2.lerp(v, Vector2.one, 0.5), Vector2.dot(v, Vector2.right));
    use(Math2D.clamp(5, 0, 1), Math2D.lerp(0, 10, 0.5), Math2D.inverseLerp(0, 10, 5), Math2D.moveTowards(0, 10, 1),
        Math2D.repeat(5, 3), Math2D.pingPong(5, 3), Math2D.degToRad(90), Math2D.radToDeg(1),
        Math2D.approximately(1, 1), Math2D.approximately(1, 1.1, 0.2));
}

function tourTransform(transform: RuntimeTransform): void {
    transform.position = { x: 1, y: 2 };
    transform.position.x += 1;
    transform.localPosition = transform.localPosition.clone();
    transform.rotation = transform.rotation + 1;
    transform.localRotation = transform.localRotation + 1;
    transform.scale = { x: 2, y: 2 };
    transform.localScale = transform.localScale;
    use(transform.parent);
    transform.translate({ x: 1, y: 0 });
    transform.translate({ x: 1, y: 0 }, true);
    transform.rotate(15);
    transform.lookAt({ x: 10, y: 10 });
    use(transform.localToWorld({ x: 1, y: 1 }), transform.worldToLocal({ x: 1, y: 1 }));
}

function tourEntity(entity: RuntimeEntity, template: EntityData, prefab: PrefabData): void {
    use(entity.id, entity.name, entity.enabled, entity.active, entity.parent, entity.children, entity.layer,
        entity.tags, entity.exists, entity.transform);
    entity.active = true;
    entity.layer = "Player";
    const unsubscribe = entity.events.on("click", () => use("clicked"));
    entity.events.emit("click");
    entity.events.off("click", () => use("never"));
    unsubscribe();
    const animator: RuntimeAnimator | undefined = entity.getComponent("Animator");
    use(animator, entity.getComponent(SpriteRenderer), entity.getComponents(BoxCollider2D), entity.getComponents());
    use(entity.hasComponent(Rigidbody2D));
    entity.setText("Score: 1");
    entity.addComponent({ type: "ParallaxLayer", enabled: true, scrollFactor: { x: 0.5, y: 0.5 } });
    entity.removeComponent("ParallaxLayer");
    entity.removeComponent(BoxCollider2D, "collider_1");
    entity.setActive(false);
    entity.setParent(null);
    entity.addChild(entity.clone());
    entity.removeChild(entity.children[0]);
    entity.addTag("Enemy");
    entity.removeTag("Enemy");
    use(entity.hasTag("Enemy"));
    const placed: InstantiateOptions = { position: { x: 1, y: 2 }, rotation: 90, parent: entity };
    use(entity.instantiate(template), entity.instantiate(prefab, placed), entity.instantiate(template, { x: 0, y: 0 }));
    entity.setVelocity(1, 0);
    use(entity.getVelocity());
    entity.teleport(0, 0);
    entity.playAudio();
    entity.playAnimation("Walk");
    entity.stopAnimation();
    entity.destroy();
    const alias: Entity = entity;
    use(alias instanceof Entity);
}

function tourAnimator(animator: RuntimeAnimator, clip: AnimationClip, event: AnimationEvent): void {
    animator.play("Run");
    animator.playClip(clip);
    animator.playClip(clip.id + clip.name);
    animator.pause();
    animator.resume();
    animator.stop();
    animator.setBool("grounded", true);
    animator.setFloat("speed", 1.5);
    animator.setInteger("lives", 3);
    animator.setTrigger("jump");
    animator.resetTrigger("jump");
    use(animator.getBool("grounded"), animator.getFloat("speed"), animator.getInteger("lives"));
    use(animator.hasState("Run"), animator.hasAnimation("Walk"));
    const stop = animator.onComplete("Attack", () => use("done"));
    stop();
    animator.speed = 2;
    use(animator.currentState, animator.currentAnimation, animator.normalizedTime, animator.isPlaying);
    use(event.name, event.frame, event.normalizedTime, event.stringValue, event.numberValue, event.booleanValue);
}

function tourPhysics(collider: Collider2D, collision: CollisionEvent2D, trigger: TriggerEvent2D,
                     material: PhysicsMaterial2D): void {
    const mask = LayerMask.from("Ground", "Enemy");
    use(mask.includes("Ground"), mask.toArray(), LayerMask.everything, LayerMask.nothing);
    const hit: RaycastHit2D | null = Physics2D.raycast({ x: 0, y: 0 }, { x: 0, y: 1 },
        { distance: 56, layerMask: mask, includeTriggers: false });
    if (hit) {
        use(hit.entity, hit.collider, hit.point, hit.normal, hit.distance);
    }
    use(Physics2D.raycastAll({ x: 0, y: 0 }, { x: 1, y: 0 }), Physics2D.linecast({ x: 0, y: 0 }, { x: 5, y: 5 }));
    use(Physics2D.circleCast({ x: 0, y: 0 }, 4, { x: 1, y: 0 }, { rotation: 0, capsuleDirection: "vertical" }));
    use(Physics2D.boxCast({ x: 0, y: 0 }, { x: 4, y: 4 }, { x: 1, y: 0 }));
    use(Physics2D.capsuleCast({ x: 0, y: 0 }, { x: 4, y: 8 }, { x: 1, y: 0 }));
    use(Physics2D.overlapPoint({ x: 0, y: 0 }), Physics2D.overlapCircle({ x: 0, y: 0 }, 5));
    use(Physics2D.overlapBox({ x: 0, y: 0 }, { x: 5, y: 5 }, { rotation: 45 }));
    use(Physics2D.overlapCapsule({ x: 0, y: 0 }, { x: 5, y: 10 }, { rotation: 0, direction: "horizontal" }));

    use(collider.entity, collider.component, collider.id);
    collider.name = collider.name + "!";
    collider.enabled = !collider.enabled;
    collider.isTrigger = !collider.isTrigger;
    collider.oneWay = !collider.oneWay;
    collider.layer = collider.layer;
    collider.material = collider.material ?? material;
    collider.material = "physics_material_1";
    collider.oneWayDirection = collider.oneWayDirection;
    collider.offset = { x: 1, y: 1 };
    collider.oneWayTolerance = collider.oneWayTolerance + 1;
    const bounds: Bounds2D = collider.getBounds();
    use(collider.containsPoint({ x: 0, y: 0 }), collider.getClosestPoint({ x: 0, y: 0 }));
    use(bounds.min, bounds.max, bounds.center, bounds.size);

    const contact: ContactPoint2D = collision.contacts[0];
    use(contact.point, contact.normal, contact.separation, collision.normal, collision.relativeVelocity);
    use(collision.selfCollider, collision.otherCollider, collision.otherEntity);
    use(trigger.selfCollider, trigger.otherCollider, trigger.otherEntity);
    use(material.id, material.name, material.friction, material.bounciness, material.density);
}

function tourServices(entity: RuntimeEntity, tilemap: RuntimeEntity): void {
    use(Input.isPressed("Jump"), Input.isJustPressed("Jump"), Input.isJustReleased("Jump"));
    use(Input.getAxis("Horizontal"), Input.getAxis("MoveLeft", "MoveRight"));
    use(Input.mousePosition, Input.mouseWorldPosition, Input.touches, Input.touchStick);
    use(Input.mouseButton(0), Input.mouseButtonDown(0), Input.mouseButtonUp(0), Input.touchControl("primary"));
    use(Input.gamepadConnected(0), Input.getGamepadAxis(0, 0), Input.getGamepadButton(0, 0));
    use(Input.getGamepadButtonDown(0, 0), Input.getGamepadButtonUp(0, 0));

    use(Time.deltaTime, Time.unscaledDeltaTime, Time.fixedDeltaTime, Time.elapsed, Time.unscaledElapsed,
        Time.frameCount);
    Time.timeScale = Time.timeScale * 0.5;

    Save.set("best", 10);
    use(Save.get("best"), Save.get<number>("best", 0), Save.has("best"), Save.keys());
    Save.delete("best");
    Save.clear();

    Dialogue.start(entity.id);
    Dialogue.start(entity);
    Dialogue.advance(entity.id);
    Dialogue.choose(entity.id, "dialogue_choice_1");
    use(Dialogue.isActive(entity.id), Dialogue.currentLineId(entity.id));
    Dialogue.end(entity.id);

    Audio.setBusVolume("music", 0.5);
    Audio.setBusVolume("master", Audio.getBusVolume("master"));
    Audio.setMasterVolume(Audio.getMasterVolume() * Audio.getBusVolume("sfx"));
    Audio.setMuted(!Audio.isMuted());

    const cell: GridCell = Navigation.worldToCell(tilemap, { x: 10, y: 10 });
    use(cell.x, cell.y, Navigation.cellToWorld(tilemap, cell));
    use(Navigation.isWalkable(tilemap, { x: 0, y: 0 }, { collisionLayerIds: ["tile_layer_1"], allowDiagonal: true,
        maxVisited: 100 }));
    use(Navigation.findPath(tilemap, { x: 0, y: 0 }, { x: 64, y: 64 }));

    const handle: TimerHandle = Timer.after(1, () => use("later"), { unscaled: true });
    Timer.pause(handle);
    Timer.resume(handle);
    Timer.cancel(Timer.every(0.5, () => use(handle.id)));

    const off = Events.on("tour-event", (data) => use(data.amount));
    Events.emit("tour-event", { amount: 2 });
    Events.off("tour-event", (data) => use(data));
    off();

    use(Scene.findByName("Player"), Scene.findById(entity.id),
        Scene.findByTag("Enemy", { layerMask: LayerMask.nothing }));
    use(Scene.findAllByTag("Enemy"), Scene.findWithComponent(Camera2D), Scene.findAllWithComponent(TourScript));

    SceneManager.loadScene("Level 2");
    SceneManager.reloadScene();
    const scene: SceneData = SceneManager.getActiveScene();
    use(scene.schemaVersion, scene.id, scene.name, scene.entities, scene.rootEntityIds, scene.settings?.ambientColor,
        scene.settings?.ambientIntensity);

    Debug.log("log", 1);
    Debug.warn("warn");
    Debug.error("error");
    console.log("console");
    console.info("info");
    console.warn("warn");
    console.error("error");

    use(instantiate(scene.entities[0]), instantiate(scene.entities[0], { x: 1, y: 1 }));
    destroy(entity);
    destroy();
}

function tourRecords(entity: EntityData, prefab: PrefabData, asset: AssetData, component: EngineComponent): void {
    use(entity.id, entity.name, entity.enabled, entity.parentId, entity.children, entity.tags, entity.layer,
        entity.components, entity.prefab?.prefabId, entity.prefab?.sourceEntityId);
    use(prefab.schemaVersion, prefab.id, prefab.name, prefab.rootEntityId, prefab.entities);
    use(asset.id, asset.name, asset.type, asset.mimeType, asset.folderId, asset.src, asset.size, asset.width,
        asset.height, asset.sourceText, asset.physicsMaterial);
    const type: ComponentType = component.type;
    const base: ComponentBase = component;
    use(type, component.enabled, base.type, base.enabled);
    switch (component.type) {
    case "Transform":
        use(component.position, component.rotation, component.scale);
        break;
    case "SpriteRenderer":
        use(component.assetId, component.tint, component.alpha, component.hitFlash, component.size,
            component.anchor, component.sortingLayer, component.flipX, component.flipY, component.nineSlice,
            component.nineSliceBorder.left, component.nineSliceBorder.top, component.nineSliceBorder.right,
            component.nineSliceBorder.bottom, component.cornerRadius, component.autoFit,
            component.autoFitReferenceWidth, component.autoFitReferenceHeight);
        break;
    case "TextRenderer":
        use(component.text, component.fontFamily, component.fontAssetId, component.fontSize, component.fontWeight,
            component.fill, component.align, component.wordWrap, component.wordWrapWidth, component.lineHeight,
            component.letterSpacing, component.stroke, component.strokeWidth, component.alpha, component.anchor,
            component.sortingLayer);
        break;
    case "Camera2D":
        use(component.zoom, component.viewport, component.primary, component.followTargetId,
            component.followSmoothing, component.bounds.enabled, component.bounds.min, component.bounds.max);
        break;
    case "Rigidbody2D":
        use(component.bodyType, component.gravityScale, component.mass, component.friction, component.restitution,
            component.fixedRotation);
        break;
    case "BoxCollider2D":
    case "CircleCollider2D":
    case "CapsuleCollider2D":
    case "PolygonCollider2D":
    case "EdgeCollider2D":
    case "CompositeCollider2D":
    case "TilemapCollider2D":
        tourCollider(component);
        break;
    case "Animator":
        use(component.controllerId, component.clipIds, component.defaultClipId, component.autoplay, component.speed);
        break;
    case "AudioSource":
        use(component.assetId, component.volume, component.loop, component.playOnStart, component.playbackRate,
            component.bus);
        break;
    case "Script":
        use(component.id, component.scriptAssetId, component.properties);
        break;
    case "Tilemap":
        use(component.sortingLayer, component.tileSize, component.columns, component.rows, component.tilesetAssetId,
            component.tilesetColumns, component.activeLayerId);
        for (const layer of component.layers) {
            use(layer.id, layer.name, layer.enabled, layer.collision, layer.opacity, layer.tilesetAssetId,
                layer.tiles, layer.autotile?.enabled, layer.autotile?.baseTile, layer.autotile?.ruleTiles);
        }
        break;
    case "ParticleEmitter":
        use(component.assetId, component.emitting, component.rate, component.burstCount, component.maxParticles,
            component.shape, component.shapeRadius, component.shapeSize, component.lifetime.min,
            component.lifetime.max, component.speed, component.direction, component.spread, component.gravity,
            component.startScale, component.endScale, component.startAlpha, component.endAlpha,
            component.startColor, component.endColor, component.rotationSpeed, component.sortingLayer);
        break;
    case "ParallaxLayer":
        use(component.scrollFactor);
        break;
    case "Light2D":
        use(component.shape, component.source, component.color, component.intensity, component.radius,
            component.size, component.falloff, component.sortingLayer);
        break;
    case "UICanvas":
        use(component.sortingLayer);
        break;
    case "Anchor":
        use(component.point, component.offset, component.size);
        break;
    case "UIButton": {
        const animation = component.animation;
        use(component.assetId, component.nineSlice, component.nineSliceBorder, component.cornerRadius,
            component.normalColor, component.hoverColor, component.focusedColor, component.pressedColor,
            component.disabledColor, component.interactable, component.focusable, component.navigation.up,
            component.navigation.right, component.navigation.down, component.navigation.left, component.sortingLayer);
        use(animation.enabled, animation.transitionDuration, animation.pressDuration, animation.easing,
            animation.hoverScale, animation.focusedScale, animation.pressedScale, animation.releaseBounce,
            animation.focusPulse, animation.focusPulseAmount, animation.focusPulseSpeed);
        break;
    }
    case "UIHoverAnimation":
        use(component.transitionDuration, component.easing, component.hoverScale, component.hoverOffset,
            component.hoverRotation, component.hoverAlpha, component.pointerCursor);
        break;
    case "UIPanel":
        use(component.layout, component.spacing, component.padding);
        break;
    case "DialogueBox":
        use(component.startLineId, component.typewriterSpeed, component.autoAdvance, component.autoAdvanceDelay,
            component.textEntityId, component.speakerEntityId, component.choicesContainerId,
            component.choiceButtonPrefabId);
        for (const line of component.lines) {
            use(line.id, line.speaker, line.text, line.nextLineId);
            for (const choice of line.choices) {
                use(choice.id, choice.text, choice.nextLineId);
            }
        }
        break;
    }
}

function tourCollider(collider: Collider2DComponent): void {
    const base: Collider2DComponentBase = collider;
    use(base.id, base.name, base.offset, base.isTrigger, base.materialId, base.oneWay, base.oneWayDirection,
        base.oneWayTolerance);
    use(collider.id, collider.name, collider.offset, collider.isTrigger, collider.materialId, collider.oneWay,
        collider.oneWayDirection, collider.oneWayTolerance);
    switch (collider.type) {
    case "BoxCollider2D":
        use(collider.size);
        break;
    case "CircleCollider2D":
        use(collider.radius);
        break;
    case "CapsuleCollider2D":
        use(collider.size, collider.direction);
        break;
    case "PolygonCollider2D":
        use(collider.points);
        break;
    case "EdgeCollider2D":
        use(collider.points, collider.edgeRadius);
        break;
    case "CompositeCollider2D":
        for (const shape of collider.shapes) {
            use(shape.id, shape.name, shape.enabled, shape.offset, shape.rotation, shape.type, shape.size,
                shape.radius, shape.direction, shape.points);
        }
        break;
    case "TilemapCollider2D":
        use(collider.collisionLayerIds, collider.mergeAdjacent);
        break;
    }
}

const tokens: ComponentType[] = [Rigidbody2D, BoxCollider2D, CircleCollider2D, CapsuleCollider2D, PolygonCollider2D,
    EdgeCollider2D, CompositeCollider2D, TilemapCollider2D, Animator, Camera2D, AudioSource, SpriteRenderer,
    TextRenderer, UICanvas, Anchor, UIButton, UIHoverAnimation, UIPanel, DialogueBox];
use(tokens);

export default class TourScript extends Script {
    @property
    speed = 5;

    @property({ type: "entity", label: "Target" })
    target: RuntimeEntity | null = null;

    awake(): void {
        use(this.entity, this.transform, this.input, this.sceneManager, this.game.paused, this.timer, this.events);
        this.game.pause();
        this.game.resume();
    }

    onEnable(): void {}
    start(): void {
        const found: ScriptClass<TourScript> = TourScript;
        use(found, Input === this.input);
    }
    update(delta: number): void {
        tourVectors();
        tourTransform(this.transform);
        use(delta);
    }
    fixedUpdate(delta: number): void {
        use(delta);
    }
    onCollisionEnter(collision: CollisionEvent2D): void {
        tourPhysics(collision.selfCollider, collision, collision, { id: "m", name: "M", friction: 0.5, bounciness: 0,
            density: 1 });
    }
    onCollisionStay(collision: CollisionEvent2D): void {
        use(collision);
    }
    onCollisionExit(collision: CollisionEvent2D): void {
        use(collision);
    }
    onTriggerEnter(trigger: TriggerEvent2D): void {
        tourServices(this.entity, trigger.otherEntity);
    }
    onTriggerStay(trigger: TriggerEvent2D): void {
        use(trigger);
    }
    onTriggerExit(trigger: TriggerEvent2D): void {
        use(trigger);
    }
    onAnimationEvent(event: AnimationEvent): void {
        const animator = this.entity.getComponent("Animator");
        if (animator) {
            tourAnimator(animator, { id: "animation_1", name: "Run" }, event);
        }
    }
    onDisable(): void {}
    onDestroy(): void {
        const scene = this.sceneManager.getActiveScene();
        const template = scene.entities[0];
        const prefab: PrefabData = { schemaVersion: 1, id: "prefab_1", name: "Coin", rootEntityId: template.id,
            entities: [template] };
        tourEntity(this.entity, template, prefab);
        tourRecords(template, prefab, {
            id: "asset_1", name: "a.png", type: "image", mimeType: "image/png", src: "", size: 0,
        }, template.components[0]);
        use(this.instantiate(prefab), this.instantiate(template, { x: 1, y: 1 }));
        this.destroy(this.entity);
        this.destroy();
    }
}
