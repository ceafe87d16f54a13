// Type declarations of the engine module "@engine/runtime": everything a game script can import.
// Scripts are compiled against this file by the code editor and by `zantu compile`; the runtime's native
// bindings provide these names.

export * from "../shared/types/components";
export * from "../shared/types/project";

import type {
    CapsuleDirection, Collider2DComponent, ComponentType, ComponentTypeMap, EngineComponent, Vector2Like,
} from "../shared/types/components";
import type { AnimationClip, EntityData, PhysicsMaterial2D, PrefabData, SceneData } from "../shared/types/project";

// ---- vectors -------------------------------------------------------------------------------------------------

/** Reads and writes a linked vector's values (a vector linked to an entity's transform, for example). */
export interface Vector2Binding {
    read(): Vector2Like;
    write(value: Vector2Like): void;
}

/** A mutable 2D vector. A linked vector reads and writes through to what it is linked to. */
export declare class Vector2 {
    constructor(x?: number, y?: number, binding?: Vector2Binding);
    x: number;
    y: number;
    /** The vector's length. */
    readonly length: number;
    /** The squared length (cheaper than `length`). */
    readonly lengthSquared: number;
    /** A normalised, unlinked copy. */
    readonly normalized: Vector2;
    set(x: number, y: number): this;
    /** Adds in place. */
    add(other: Vector2Like): this;
    /** Subtracts in place. */
    subtract(other: Vector2Like): this;
    /** Multiplies in place by a number, or component-wise by a vector. */
    multiply(value: number | Vector2Like): this;
    /** Divides in place by a number, or component-wise by a vector; a zero divisor gives 0 for that component. */
    divide(value: number | Vector2Like): this;
    /** Divides by the length in place, or sets (0, 0) when the length is 0. */
    normalize(): this;
    /** An unlinked copy. */
    clone(): Vector2;
    /** Whether each component is within epsilon (default 2^-52) of the other's. */
    equals(other: Vector2Like, epsilon?: number): boolean;
    toJSON(): Vector2Like;
    static readonly zero: Vector2;
    static readonly one: Vector2;
    /** (0, -1): y points down. */
    static readonly up: Vector2;
    static readonly down: Vector2;
    static readonly left: Vector2;
    static readonly right: Vector2;
    static distance(a: Vector2Like, b: Vector2Like): number;
    /** a + (b - a) * t, t not clamped. */
    static lerp(a: Vector2Like, b: Vector2Like, t: number): Vector2;
    static dot(a: Vector2Like, b: Vector2Like): number;
}

/** Left, top, right and bottom widths in pixels. */
// ---- scripts -------------------------------------------------------------------------------------------------

export type ScriptPropertyKind =
    | "number" | "string" | "boolean" | "vector2" | "color" | "enum" | "entity" | "prefab" | "texture" | "audio"
    | "asset";

/** Options of the `@property` decorator. */
export interface PropertyOptions {
    /** The inspector control; by default taken from the field's initial value. */
    type?: ScriptPropertyKind;
    /** The inspector label; by default the field name in words ("moveSpeed" shows "Move Speed"). */
    label?: string;
    min?: number;
    max?: number;
    step?: number;
    /** The choices of an "enum" property. */
    options?: string[];
}

/** Marks a field as editable in the inspector: `@property` or `@property({ min: 0 })`. */
export declare function property(target: object, propertyKey: string | symbol): void;
export declare function property(options?: PropertyOptions): PropertyDecorator;

/** Where `instantiate` puts a copy. */
export interface InstantiateOptions {
    position?: Vector2Like;
    /** Local rotation in degrees. */
    rotation?: number;
    parent?: RuntimeEntity | null;
}

/** What can be instantiated: one entity record, or a whole prefab. */
export type InstantiateTemplate = EntityData | PrefabData;

/**
 * The base class of game scripts. Override the hooks you need; the engine calls them in this order: awake,
 * onEnable, start, then update every frame and fixedUpdate every physics step; onDisable and onDestroy at the end.
 */
export declare class Script {
    /** The entity this script is attached to. */
    readonly entity: RuntimeEntity;
    /** The entity's transform. */
    readonly transform: RuntimeTransform;
    readonly input: InputReader;
    readonly sceneManager: RuntimeSceneManager;
    readonly game: GameContext;
    /** Timers owned by this script: cancelled when it goes away. */
    readonly timer: TimerApi;
    /** The global event bus; listeners added through it are removed when this script goes away. */
    readonly events: OwnedEvents;

    awake(): void;
    onEnable(): void;
    start(): void;
    /** Every frame, with the scaled frame time in seconds. */
    update(delta: number): void;
    /** Every physics step, with the fixed step length (1/60 s). */
    fixedUpdate(delta: number): void;
    onCollisionEnter(collision: CollisionEvent2D): void;
    onCollisionStay(collision: CollisionEvent2D): void;
    onCollisionExit(collision: CollisionEvent2D): void;
    onTriggerEnter(trigger: TriggerEvent2D): void;
    onTriggerStay(trigger: TriggerEvent2D): void;
    onTriggerExit(trigger: TriggerEvent2D): void;
    onAnimationEvent(event: AnimationEvent): void;
    onDisable(): void;
    onDestroy(): void;

    /** Copies an entity record or a prefab into the active scene. */
    protected instantiate(template: InstantiateTemplate, positionOrOptions?: Vector2Like | InstantiateOptions):
        RuntimeEntity;
    /** Destroys the target, or this script's own entity. */
    protected destroy(target?: RuntimeEntity): void;
}

/** A class of game scripts, for finding entities by the script they carry. */
export type ScriptClass<T extends Script = Script> = abstract new (...args: never[]) => T;

// ---- entities and transforms ---------------------------------------------------------------------------------

/** A view of one entity of the running scene; every read looks the entity up afresh. */
export declare class RuntimeEntity {
    private constructor();
    readonly id: string;
    readonly name: string;
    /** The entity's own enabled flag. */
    readonly enabled: boolean;
    /** The enabled flag; setting it is `setActive`. */
    active: boolean;
    readonly parent: RuntimeEntity | null;
    readonly children: RuntimeEntity[];
    /** "Default" when the entity has none; setting trims the name. */
    layer: string;
    /** A copy of the tags. */
    readonly tags: string[];
    /** The entity's own event bus (UI buttons emit "click", "pointerenter", "pointerexit", "focus", "blur"). */
    readonly events: OwnedEvents;
    /** Whether the entity is still in the scene. */
    readonly exists: boolean;
    readonly transform: RuntimeTransform;

    getComponent(type: "Animator"): RuntimeAnimator | undefined;
    /** The first component record of that type: live, so writing its fields changes the game. */
    getComponent<T extends ComponentType>(type: T): ComponentTypeMap[T] | undefined;
    getComponents<T extends ComponentType>(type: T): ComponentTypeMap[T][];
    getComponents(): EngineComponent[];
    hasComponent(type: ComponentType): boolean;
    /** Sets the text of the first TextRenderer; throws when there is none. */
    setText(value: string): void;
    addComponent(component: EngineComponent): void;
    removeComponent(type: ComponentType, componentId?: string): void;
    setActive(active: boolean): void;
    setParent(parent: RuntimeEntity | null): void;
    addChild(child: RuntimeEntity): void;
    removeChild(child: RuntimeEntity): void;
    addTag(tag: string): void;
    removeTag(tag: string): void;
    hasTag(tag: string): boolean;
    /** Removes this entity and its whole subtree. */
    destroy(): void;
    /** Copies the subtree next to the original and returns the copy's root. */
    clone(): RuntimeEntity;
    instantiate(template: InstantiateTemplate, positionOrOptions?: Vector2Like | InstantiateOptions): RuntimeEntity;
    /** Velocity in world units per physics step (1/60 s). */
    setVelocity(x: number, y: number): void;
    getVelocity(): Vector2;
    /** Moves the physics body, or the transform when there is no movable body. */
    teleport(x: number, y: number): void;
    playAudio(): void;
    playAnimation(clip: string): void;
    stopAnimation(): void;
}

/** The same class as RuntimeEntity. */
export declare const Entity: typeof RuntimeEntity;
export type Entity = RuntimeEntity;

/** An entity's transform. Vectors are linked: `transform.position.x = 10` moves the entity. */
export interface RuntimeTransform {
    /** World position. */
    get position(): Vector2;
    set position(value: Vector2Like);
    get localPosition(): Vector2;
    set localPosition(value: Vector2Like);
    /** World rotation in degrees, clockwise. */
    rotation: number;
    localRotation: number;
    /** World scale. */
    get scale(): Vector2;
    set scale(value: Vector2Like);
    get localScale(): Vector2;
    set localScale(value: Vector2Like);
    readonly parent: RuntimeTransform | null;
    /** Adds the offset to localPosition when local, else to position. */
    translate(offset: Vector2Like, local?: boolean): void;
    /** Adds degrees to localRotation. */
    rotate(degrees: number): void;
    /** Turns the entity towards a world point. */
    lookAt(target: Vector2Like): void;
    localToWorld(point: Vector2Like): Vector2;
    worldToLocal(point: Vector2Like): Vector2;
}

// ---- physics -------------------------------------------------------------------------------------------------

/** An immutable set of layer names, for scene and physics queries. */
export declare class LayerMask {
    private constructor();
    static from(...layers: string[]): LayerMask;
    /** Matches every layer; lists itself as ["*"]. */
    static readonly everything: LayerMask;
    static readonly nothing: LayerMask;
    includes(layer: string): boolean;
    toArray(): string[];
}

export interface Bounds2D {
    min: Vector2;
    max: Vector2;
    center: Vector2;
    size: Vector2;
}

/** A view of one collider component. */
export declare class Collider2D {
    private constructor();
    readonly entity: RuntimeEntity;
    /** The live component record. */
    readonly component: Collider2DComponent;
    readonly id: string;
    name: string;
    enabled: boolean;
    isTrigger: boolean;
    oneWay: boolean;
    /** The owning entity's layer. */
    layer: string;
    get material(): PhysicsMaterial2D | null;
    /** A material, a material asset id, or null. */
    set material(value: PhysicsMaterial2D | string | null);
    get oneWayDirection(): Vector2;
    set oneWayDirection(value: Vector2Like);
    get offset(): Vector2;
    set offset(value: Vector2Like);
    oneWayTolerance: number;
    containsPoint(point: Vector2Like): boolean;
    getBounds(): Bounds2D;
    getClosestPoint(point: Vector2Like): Vector2;
}

export interface ContactPoint2D {
    point: Vector2;
    normal: Vector2;
    separation: number;
}

/** A contact between two colliders. As a Collider2D it is the other collider. */
export interface TriggerEvent2D extends Collider2D {
    readonly selfCollider: Collider2D;
    readonly otherCollider: Collider2D;
    readonly otherEntity: RuntimeEntity;
}

export interface CollisionEvent2D extends TriggerEvent2D {
    readonly contacts: ContactPoint2D[];
    /** Points from the other collider towards this one. */
    readonly normal: Vector2;
    readonly relativeVelocity: Vector2;
}

export interface RaycastHit2D {
    entity: RuntimeEntity;
    collider: Collider2D;
    point: Vector2;
    normal: Vector2;
    distance: number;
}

export interface PhysicsQueryOptions {
    layerMask?: LayerMask;
    includeTriggers?: boolean;
}

export interface RaycastOptions extends PhysicsQueryOptions {
    distance?: number;
}

export interface ShapeCastOptions extends RaycastOptions {
    rotation?: number;
    capsuleDirection?: CapsuleDirection;
}

export interface BoxOverlapOptions extends PhysicsQueryOptions {
    /** Degrees. */
    rotation?: number;
}

export interface CapsuleQueryOptions extends PhysicsQueryOptions {
    /** Degrees. */
    rotation?: number;
    direction?: CapsuleDirection;
}

/** Ray casts, shape casts and overlap queries against the physics world. */
export interface Physics2DApi {
    raycast(origin: Vector2Like, direction: Vector2Like, options?: RaycastOptions): RaycastHit2D | null;
    raycastAll(origin: Vector2Like, direction: Vector2Like, options?: RaycastOptions): RaycastHit2D[];
    linecast(start: Vector2Like, end: Vector2Like, options?: PhysicsQueryOptions): RaycastHit2D | null;
    circleCast(origin: Vector2Like, radius: number, direction: Vector2Like, options?: ShapeCastOptions):
        RaycastHit2D | null;
    boxCast(origin: Vector2Like, size: Vector2Like, direction: Vector2Like, options?: ShapeCastOptions):
        RaycastHit2D | null;
    capsuleCast(origin: Vector2Like, size: Vector2Like, direction: Vector2Like, options?: ShapeCastOptions):
        RaycastHit2D | null;
    overlapPoint(point: Vector2Like, options?: PhysicsQueryOptions): Collider2D[];
    overlapCircle(center: Vector2Like, radius: number, options?: PhysicsQueryOptions): Collider2D[];
    overlapBox(center: Vector2Like, size: Vector2Like, options?: BoxOverlapOptions): Collider2D[];
    overlapCapsule(center: Vector2Like, size: Vector2Like, options?: CapsuleQueryOptions): Collider2D[];
}

// ---- animation -----------------------------------------------------------------------------------------------

/** The payload of `onAnimationEvent`. */
export interface AnimationEvent {
    name: string;
    /** The sprite frame at the marker, -1 for property clips. */
    frame: number;
    normalizedTime: number;
    stringValue?: string;
    numberValue?: number;
    booleanValue?: boolean;
}

/** Controls an entity's Animator (from `entity.getComponent("Animator")`). */
export interface RuntimeAnimator {
    /** Plays a controller state or a clip by name; calling it again with the playing one changes nothing. */
    play(name: string): void;
    playClip(clip: AnimationClip | string): void;
    pause(): void;
    resume(): void;
    stop(): void;
    setBool(name: string, value: boolean): void;
    setFloat(name: string, value: number): void;
    setInteger(name: string, value: number): void;
    setTrigger(name: string): void;
    resetTrigger(name: string): void;
    getBool(name: string): boolean;
    getFloat(name: string): number;
    getInteger(name: string): number;
    hasState(name: string): boolean;
    hasAnimation(name: string): boolean;
    /** Calls back each time the named animation completes; returns a function that unsubscribes. */
    onComplete(animationName: string, callback: () => void): () => void;
    speed: number;
    readonly currentState: string | null;
    readonly currentAnimation: string | null;
    readonly normalizedTime: number;
    readonly isPlaying: boolean;
}

// ---- input ---------------------------------------------------------------------------------------------------

/** Named input actions and raw devices, stable for the whole frame. */
export interface InputReader {
    isPressed(action: string): boolean;
    isJustPressed(action: string): boolean;
    isJustReleased(action: string): boolean;
    /** "Horizontal" and "Vertical" combine the Move actions; any other name is that action's value (0..1). */
    getAxis(action: string): number;
    /** value(positive) - value(negative), clamped to -1..1. */
    getAxis(negativeAction: string, positiveAction: string): number;
    /** The pointer in viewport pixels. */
    readonly mousePosition: Vector2;
    readonly mouseWorldPosition: Vector2;
    readonly touches: Vector2[];
    readonly touchStick: Vector2;
    mouseButton(button: number): boolean;
    mouseButtonDown(button: number): boolean;
    mouseButtonUp(button: number): boolean;
    touchControl(control: string): boolean;
    gamepadConnected(slot: number): boolean;
    getGamepadAxis(slot: number, axis: number): number;
    getGamepadButton(slot: number, button: number): boolean;
    getGamepadButtonDown(slot: number, button: number): boolean;
    getGamepadButtonUp(slot: number, button: number): boolean;
}

// ---- scenes, game and time -----------------------------------------------------------------------------------

export interface RuntimeSceneManager {
    /** Switches to a scene by name or id at the start of the next frame. */
    loadScene(nameOrId: string): void;
    /** Restarts the active scene as authored. */
    reloadScene(): void;
    getActiveScene(): SceneData;
}

export interface GameContext {
    readonly paused: boolean;
    pause(): void;
    resume(): void;
}

/** The runtime clock; times in seconds. */
export interface TimeApi {
    readonly deltaTime: number;
    readonly unscaledDeltaTime: number;
    readonly fixedDeltaTime: number;
    readonly elapsed: number;
    readonly unscaledElapsed: number;
    readonly frameCount: number;
    /** 1 is normal speed; 0 stops scaled time. */
    timeScale: number;
}

export interface SceneQueryOptions {
    layerMask?: LayerMask;
}

/** Finds entities of the active scene. */
export interface SceneQuery {
    findByName(name: string): RuntimeEntity | null;
    findById(id: string): RuntimeEntity | null;
    findByTag(tag: string, options?: SceneQueryOptions): RuntimeEntity | null;
    findAllByTag(tag: string, options?: SceneQueryOptions): RuntimeEntity[];
    /** An entity with a component of that type, or with a script of that class. */
    findWithComponent(type: ComponentType | ScriptClass, options?: SceneQueryOptions): RuntimeEntity | null;
    findAllWithComponent(type: ComponentType | ScriptClass, options?: SceneQueryOptions): RuntimeEntity[];
}

// ---- services ------------------------------------------------------------------------------------------------

export interface DebugApi {
    log(...values: unknown[]): void;
    warn(...values: unknown[]): void;
    error(...values: unknown[]): void;
}

/** A timer returned by `after` and `every`. */
export interface TimerHandle {
    readonly id: number;
}

export interface TimerOptions {
    /** Counts real time, also while the game is paused. */
    unscaled?: boolean;
}

export interface TimerApi {
    after(seconds: number, callback: () => void, options?: TimerOptions): TimerHandle;
    every(seconds: number, callback: () => void, options?: TimerOptions): TimerHandle;
    cancel(handle: TimerHandle): void;
    pause(handle: TimerHandle): void;
    resume(handle: TimerHandle): void;
}

/**
 * Declares the payloads of global events for type checking, by declaration merging:
 * `declare module "@engine/runtime" { interface GameEvents { "coin-collected": { amount: number } } }`.
 */
export interface GameEvents {}

/** The payload type of an event name: declared in GameEvents, or anything. */
export type EventPayload<K extends string> = K extends keyof GameEvents ? GameEvents[K] : any;

/** An event bus whose listeners belong to a script and go away with it. */
export interface OwnedEvents {
    emit<K extends string>(name: K, payload?: EventPayload<K>): void;
    /** Returns a function that removes exactly this listener. */
    on<K extends string>(name: K, callback: (payload: EventPayload<K>) => void): () => void;
    off<K extends string>(name: K, callback: (payload: EventPayload<K>) => void): void;
}

export interface SaveApi {
    set(key: string, value: unknown): void;
    /** The stored value, or the fallback (null by default) when the key is absent. */
    get<T = unknown>(key: string, fallback?: T): T | null;
    has(key: string): boolean;
    delete(key: string): void;
    clear(): void;
    keys(): string[];
}

/** Each call names the dialogue's entity by its id or by the entity itself. */
export interface DialogueApi {
    start(entity: string | RuntimeEntity): void;
    advance(entity: string | RuntimeEntity): void;
    choose(entity: string | RuntimeEntity, choiceId: string): void;
    end(entity: string | RuntimeEntity): void;
    isActive(entity: string | RuntimeEntity): boolean;
    currentLineId(entity: string | RuntimeEntity): string | null;
}

/** "master" scales every sound; the others scale the sounds of their bus. */
export type MixerBus = "master" | "music" | "sfx" | "ui";

export interface AudioMixerApi {
    setBusVolume(bus: MixerBus, value: number): void;
    getBusVolume(bus: MixerBus): number;
    setMasterVolume(value: number): void;
    getMasterVolume(): number;
    setMuted(muted: boolean): void;
    isMuted(): boolean;
}

/** A tile cell: column and row. */
export interface GridCell {
    x: number;
    y: number;
}

export interface NavigationPathOptions {
    /** Layers treated as blocked; by default the layers flagged for collision. */
    collisionLayerIds?: string[];
    allowDiagonal?: boolean;
    maxVisited?: number;
}

/** Path finding over a tilemap entity's grid. */
export interface NavigationApi {
    worldToCell(tilemap: RuntimeEntity, position: Vector2Like): GridCell;
    cellToWorld(tilemap: RuntimeEntity, cell: GridCell): Vector2;
    isWalkable(tilemap: RuntimeEntity, position: Vector2Like, options?: NavigationPathOptions): boolean;
    /** Cell centres from the start's cell to the goal's; empty when there is no path. */
    findPath(tilemap: RuntimeEntity, start: Vector2Like, goal: Vector2Like, options?: NavigationPathOptions): Vector2[];
}

export interface Math2DApi {
    clamp(value: number, min: number, max: number): number;
    lerp(a: number, b: number, t: number): number;
    inverseLerp(a: number, b: number, value: number): number;
    moveTowards(current: number, target: number, maxDelta: number): number;
    repeat(value: number, length: number): number;
    pingPong(value: number, length: number): number;
    degToRad(degrees: number): number;
    radToDeg(radians: number): number;
    approximately(a: number, b: number, epsilon?: number): boolean;
}

// ---- the module's values -------------------------------------------------------------------------------------

export declare const Debug: DebugApi;
export declare const Input: InputReader;
export declare const Time: TimeApi;
export declare const Save: SaveApi;
export declare const Dialogue: DialogueApi;
export declare const Audio: AudioMixerApi;
export declare const Navigation: NavigationApi;
/** This script's timers (the same as `this.timer`). */
export declare const Timer: TimerApi;
/** The global event bus owned by this script (the same as `this.events`). */
export declare const Events: OwnedEvents;
/** Queries over the active scene. */
export declare const Scene: SceneQuery;
export declare const Physics2D: Physics2DApi;
export declare const Math2D: Math2DApi;
export declare const SceneManager: RuntimeSceneManager;
/** Copies an entity record or a prefab into the active scene. */
export declare function instantiate(template: InstantiateTemplate,
                                    positionOrOptions?: Vector2Like | InstantiateOptions): RuntimeEntity;
/** Destroys the target, or this script's own entity. */
export declare function destroy(target?: RuntimeEntity): void;

// Component tokens: each is its own name, usable wherever a component type is expected.
export declare const Rigidbody2D: "Rigidbody2D";
export declare const BoxCollider2D: "BoxCollider2D";
export declare const CircleCollider2D: "CircleCollider2D";
export declare const CapsuleCollider2D: "CapsuleCollider2D";
export declare const PolygonCollider2D: "PolygonCollider2D";
export declare const EdgeCollider2D: "EdgeCollider2D";
export declare const CompositeCollider2D: "CompositeCollider2D";
export declare const TilemapCollider2D: "TilemapCollider2D";
export declare const Animator: "Animator";
export declare const Camera2D: "Camera2D";
export declare const AudioSource: "AudioSource";
export declare const SpriteRenderer: "SpriteRenderer";
export declare const TextRenderer: "TextRenderer";
export declare const UICanvas: "UICanvas";
export declare const Anchor: "Anchor";
export declare const UIButton: "UIButton";
export declare const UIHoverAnimation: "UIHoverAnimation";
export declare const UIPanel: "UIPanel";
export declare const DialogueBox: "DialogueBox";
