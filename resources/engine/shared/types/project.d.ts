// Type declarations of the project document's records that scripts meet: entities, scenes, prefabs and assets.

import type { EngineComponent } from "./components";

export interface EntityData {
    id: string;
    name: string;
    enabled: boolean;
    parentId: string | null;
    children: string[];
    tags?: string[];
    layer?: string;
    components: EngineComponent[];
    /** Set on entities created from a prefab. */
    prefab?: { prefabId: string; sourceEntityId: string };
}

export interface SceneSettings {
    ambientColor: string;
    ambientIntensity: number;
}

export interface SceneData {
    schemaVersion: 1;
    id: string;
    name: string;
    entities: EntityData[];
    rootEntityIds: string[];
    settings?: SceneSettings;
}

export interface PrefabData {
    schemaVersion: 1;
    id: string;
    name: string;
    rootEntityId: string;
    entities: EntityData[];
}

export interface PhysicsMaterial2D {
    id: string;
    name: string;
    friction: number;
    bounciness: number;
    density: number;
}

export type AssetType =
    | "image" | "sprite-frame" | "animation" | "animator-controller" | "json" | "audio" | "font" | "script"
    | "physics-material" | "spritesheet" | "tilemap";

/** A project asset as stored in the project (fields that matter to scripts). */
export interface AssetData {
    id: string;
    name: string;
    type: AssetType;
    mimeType: string;
    folderId?: string | null;
    /** Data address of the content. */
    src: string;
    size: number;
    width?: number;
    height?: number;
    sourceText?: string;
    physicsMaterial?: PhysicsMaterial2D;
}

/** An animation clip record (its tracks and frames are the animation system's business). */
export interface AnimationClip {
    id: string;
    name: string;
}
