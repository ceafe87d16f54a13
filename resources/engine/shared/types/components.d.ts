// Type declarations of the component records stored on entities (the project document's form), shared by the
// engine module "@engine/runtime" and the editor's scripting help.

/** Any record with numeric `x` and `y`, such as a stored vector or a `Vector2`. */
export interface Vector2Like {
    x: number;
    y: number;
}

/** Left, top, right and bottom widths in pixels. */
export interface EdgeInsets {
    left: number;
    top: number;
    right: number;
    bottom: number;
}

/** A number range. */
export interface NumberRange {
    min: number;
    max: number;
}

/** A stored inspector value. */
export type ScriptPropertyValue = number | string | boolean | Vector2Like | null;

export type ComponentType =
    | "Transform" | "SpriteRenderer" | "TextRenderer" | "Camera2D" | "Rigidbody2D" | "BoxCollider2D"
    | "CircleCollider2D" | "CapsuleCollider2D" | "PolygonCollider2D" | "EdgeCollider2D" | "CompositeCollider2D"
    | "TilemapCollider2D" | "Animator" | "AudioSource" | "Script" | "Tilemap" | "ParticleEmitter" | "ParallaxLayer"
    | "Light2D" | "UICanvas" | "Anchor" | "UIButton" | "UIHoverAnimation" | "UIPanel" | "DialogueBox";

/** Fields every component record has. */
export interface ComponentBase {
    type: ComponentType;
    enabled: boolean;
}

export interface TransformComponent extends ComponentBase {
    type: "Transform";
    /** Local position relative to the parent entity. */
    position: Vector2Like;
    /** Local clockwise rotation in degrees. */
    rotation: number;
    scale: Vector2Like;
}

export interface SpriteRendererComponent extends ComponentBase {
    type: "SpriteRenderer";
    assetId: string | null;
    tint: string;
    alpha: number;
    /** Run-time white flash intensity: 0 unchanged, 1 fully white. */
    hitFlash: number;
    size: Vector2Like;
    anchor: Vector2Like;
    sortingLayer: number;
    flipX: boolean;
    flipY: boolean;
    nineSlice: boolean;
    nineSliceBorder: EdgeInsets;
    cornerRadius: number;
    autoFit?: boolean;
    autoFitReferenceWidth?: number | null;
    autoFitReferenceHeight?: number | null;
}

export interface TextRendererComponent extends ComponentBase {
    type: "TextRenderer";
    text: string;
    fontFamily: string;
    fontAssetId: string | null;
    fontSize: number;
    fontWeight: "normal" | "bold";
    fill: string;
    align: "left" | "center" | "right";
    wordWrap: boolean;
    wordWrapWidth: number;
    lineHeight: number;
    letterSpacing: number;
    stroke: string;
    strokeWidth: number;
    alpha: number;
    anchor: Vector2Like;
    sortingLayer: number;
}

export interface Camera2DComponent extends ComponentBase {
    type: "Camera2D";
    zoom: number;
    viewport: Vector2Like;
    primary: boolean;
    followTargetId: string | null;
    followSmoothing: number;
    bounds: { enabled: boolean; min: Vector2Like; max: Vector2Like };
}

export type RigidbodyType = "static" | "dynamic" | "kinematic";

export interface Rigidbody2DComponent extends ComponentBase {
    type: "Rigidbody2D";
    bodyType: RigidbodyType;
    gravityScale: number;
    mass: number;
    friction: number;
    restitution: number;
    fixedRotation: boolean;
}

/** Fields every collider record has. */
export interface Collider2DComponentBase extends ComponentBase {
    id: string;
    name: string;
    offset: Vector2Like;
    isTrigger: boolean;
    materialId: string | null;
    oneWay: boolean;
    oneWayDirection: Vector2Like;
    oneWayTolerance: number;
}

export type CapsuleDirection = "vertical" | "horizontal";

export interface BoxCollider2DComponent extends Collider2DComponentBase {
    type: "BoxCollider2D";
    size: Vector2Like;
}

export interface CircleCollider2DComponent extends Collider2DComponentBase {
    type: "CircleCollider2D";
    radius: number;
}

export interface CapsuleCollider2DComponent extends Collider2DComponentBase {
    type: "CapsuleCollider2D";
    size: Vector2Like;
    direction: CapsuleDirection;
}

export interface PolygonCollider2DComponent extends Collider2DComponentBase {
    type: "PolygonCollider2D";
    points: Vector2Like[];
}

export interface EdgeCollider2DComponent extends Collider2DComponentBase {
    type: "EdgeCollider2D";
    points: Vector2Like[];
    edgeRadius: number;
}

/** One shape of a composite collider. */
export interface CompositeColliderShape2D {
    id: string;
    name: string;
    enabled: boolean;
    offset: Vector2Like;
    rotation: number;
    type: "box" | "circle" | "capsule" | "polygon";
    size?: Vector2Like;
    radius?: number;
    direction?: CapsuleDirection;
    points?: Vector2Like[];
}

export interface CompositeCollider2DComponent extends Collider2DComponentBase {
    type: "CompositeCollider2D";
    shapes: CompositeColliderShape2D[];
}

export interface TilemapCollider2DComponent extends Collider2DComponentBase {
    type: "TilemapCollider2D";
    collisionLayerIds: string[];
    mergeAdjacent: boolean;
}

export type Collider2DComponent =
    | BoxCollider2DComponent | CircleCollider2DComponent | CapsuleCollider2DComponent | PolygonCollider2DComponent
    | EdgeCollider2DComponent | CompositeCollider2DComponent | TilemapCollider2DComponent;

export interface AnimatorComponent extends ComponentBase {
    type: "Animator";
    controllerId: string | null;
    clipIds: string[];
    defaultClipId: string | null;
    autoplay: boolean;
    speed: number;
}

export type AudioBus = "master" | "music" | "sfx" | "ui";

export interface AudioSourceComponent extends ComponentBase {
    type: "AudioSource";
    assetId: string | null;
    volume: number;
    loop: boolean;
    playOnStart: boolean;
    playbackRate: number;
    bus: AudioBus;
}

export interface ScriptComponent extends ComponentBase {
    type: "Script";
    id: string;
    scriptAssetId: string | null;
    properties: Record<string, ScriptPropertyValue>;
}

export interface TilemapAutotile {
    enabled: boolean;
    baseTile: number;
    ruleTiles: number[];
}

export interface TilemapLayer {
    id: string;
    name: string;
    enabled: boolean;
    collision: boolean;
    opacity: number;
    tilesetAssetId?: string | null;
    autotile?: TilemapAutotile;
    /** columns x rows tile indices in row-major order; -1 is an empty cell. */
    tiles: number[];
}

export interface TilemapComponent extends ComponentBase {
    type: "Tilemap";
    sortingLayer: number;
    tileSize: Vector2Like;
    columns: number;
    rows: number;
    tilesetAssetId: string | null;
    tilesetColumns: number;
    activeLayerId: string;
    layers: TilemapLayer[];
}

export interface ParticleEmitterComponent extends ComponentBase {
    type: "ParticleEmitter";
    assetId: string | null;
    emitting: boolean;
    rate: number;
    burstCount: number;
    maxParticles: number;
    shape: "point" | "circle" | "box";
    shapeRadius: number;
    shapeSize: Vector2Like;
    lifetime: NumberRange;
    speed: NumberRange;
    direction: number;
    spread: number;
    gravity: Vector2Like;
    startScale: number;
    endScale: number;
    startAlpha: number;
    endAlpha: number;
    startColor: string;
    endColor: string;
    rotationSpeed: NumberRange;
    sortingLayer: number;
}

export interface ParallaxLayerComponent extends ComponentBase {
    type: "ParallaxLayer";
    scrollFactor: Vector2Like;
}

export interface Light2DComponent extends ComponentBase {
    type: "Light2D";
    shape: "circle" | "box";
    source: Vector2Like;
    color: string;
    intensity: number;
    radius: number;
    size: Vector2Like;
    falloff: number;
    sortingLayer: number;
}

export interface UICanvasComponent extends ComponentBase {
    type: "UICanvas";
    sortingLayer: number;
}

export type AnchorPoint =
    | "top-left" | "top-center" | "top-right" | "middle-left" | "center" | "middle-right" | "bottom-left"
    | "bottom-center" | "bottom-right" | "stretch";

export interface AnchorComponent extends ComponentBase {
    type: "Anchor";
    point: AnchorPoint;
    offset: Vector2Like;
    size: Vector2Like;
}

export type UIButtonAnimationEasing = "linear" | "ease-out" | "ease-in-out" | "spring";

export interface UIButtonAnimationConfig {
    enabled: boolean;
    transitionDuration: number;
    pressDuration: number;
    easing: UIButtonAnimationEasing;
    hoverScale: number;
    focusedScale: number;
    pressedScale: number;
    releaseBounce: number;
    focusPulse: boolean;
    focusPulseAmount: number;
    focusPulseSpeed: number;
}

export interface UIButtonComponent extends ComponentBase {
    type: "UIButton";
    assetId: string | null;
    nineSlice: boolean;
    nineSliceBorder: EdgeInsets;
    cornerRadius: number;
    normalColor: string;
    hoverColor: string;
    focusedColor: string;
    pressedColor: string;
    disabledColor: string;
    interactable: boolean;
    focusable: boolean;
    navigation: { up: string | null; right: string | null; down: string | null; left: string | null };
    animation: UIButtonAnimationConfig;
    sortingLayer: number;
}

export interface UIHoverAnimationComponent extends ComponentBase {
    type: "UIHoverAnimation";
    transitionDuration: number;
    easing: UIButtonAnimationEasing;
    hoverScale: number;
    hoverOffset: Vector2Like;
    hoverRotation: number;
    hoverAlpha: number;
    pointerCursor: boolean;
}

export interface UIPanelComponent extends ComponentBase {
    type: "UIPanel";
    layout: "none" | "horizontal" | "vertical";
    spacing: number;
    padding: EdgeInsets;
}

export interface DialogueChoice {
    id: string;
    text: string;
    nextLineId: string | null;
}

export interface DialogueLine {
    id: string;
    speaker: string;
    text: string;
    choices: DialogueChoice[];
    nextLineId: string | null;
}

export interface DialogueBoxComponent extends ComponentBase {
    type: "DialogueBox";
    lines: DialogueLine[];
    startLineId: string | null;
    typewriterSpeed: number;
    autoAdvance: boolean;
    autoAdvanceDelay: number;
    textEntityId: string | null;
    speakerEntityId: string | null;
    choicesContainerId: string | null;
    choiceButtonPrefabId: string | null;
}

/** Component type name to its record. */
export interface ComponentTypeMap {
    Transform: TransformComponent;
    SpriteRenderer: SpriteRendererComponent;
    TextRenderer: TextRendererComponent;
    Camera2D: Camera2DComponent;
    Rigidbody2D: Rigidbody2DComponent;
    BoxCollider2D: BoxCollider2DComponent;
    CircleCollider2D: CircleCollider2DComponent;
    CapsuleCollider2D: CapsuleCollider2DComponent;
    PolygonCollider2D: PolygonCollider2DComponent;
    EdgeCollider2D: EdgeCollider2DComponent;
    CompositeCollider2D: CompositeCollider2DComponent;
    TilemapCollider2D: TilemapCollider2DComponent;
    Animator: AnimatorComponent;
    AudioSource: AudioSourceComponent;
    Script: ScriptComponent;
    Tilemap: TilemapComponent;
    ParticleEmitter: ParticleEmitterComponent;
    ParallaxLayer: ParallaxLayerComponent;
    Light2D: Light2DComponent;
    UICanvas: UICanvasComponent;
    Anchor: AnchorComponent;
    UIButton: UIButtonComponent;
    UIHoverAnimation: UIHoverAnimationComponent;
    UIPanel: UIPanelComponent;
    DialogueBox: DialogueBoxComponent;
}

/** Any component record. */
export type EngineComponent = ComponentTypeMap[ComponentType];
