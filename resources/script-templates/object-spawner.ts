import { PrefabData, RuntimeEntity, Script, TimerHandle, property } from "@engine/runtime";

/**
 * Spawns copies of a prefab at its position (plus an offset) at a steady interval, keeping at most the given
 * number alive at once.
 */
export default class __ScriptClass__ extends Script {
    @property({ type: "prefab" })
    prefab: PrefabData | null = null;

    @property({ min: 0.05 })
    spawnInterval = 1;

    @property({ min: 1, step: 1 })
    maximumActiveObjects = 10;

    @property
    spawnOffset = { x: 0, y: 0 };

    @property
    autoStart = true;

    private spawned: RuntimeEntity[] = [];
    private spawning: TimerHandle | null = null;

    start(): void {
        if (this.autoStart) {
            this.startSpawning();
        }
    }

    startSpawning(): void {
        if (!this.spawning) {
            this.spawning = this.timer.every(Math.max(0.05, this.spawnInterval), () => this.spawn());
        }
    }

    stopSpawning(): void {
        if (this.spawning) {
            this.timer.cancel(this.spawning);
            this.spawning = null;
        }
    }

    /** Spawns one copy now, unless the limit is reached; returns it. */
    spawn(): RuntimeEntity | null {
        this.spawned = this.spawned.filter((entity) => entity.exists);
        if (!this.prefab || this.spawned.length >= this.maximumActiveObjects) {
            return null;
        }
        const position = this.transform.position;
        const instance = this.instantiate(this.prefab, {
            x: position.x + this.spawnOffset.x,
            y: position.y + this.spawnOffset.y,
        });
        this.spawned.push(instance);
        return instance;
    }
}
