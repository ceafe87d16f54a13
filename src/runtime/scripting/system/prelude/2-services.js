// Part of the engine prelude: the files of this folder are joined in name order into one function body at
// build time (see src/runtime/CMakeLists.txt), so each continues the scope of the one before.

    // ---- events ------------------------------------------------------------------------------------------------

    // Owners are script instances: "{entity id}\n{component id}". Component ids alone are not enough,
    // because every instance of a prefab (and every clone) keeps the prefab's component ids.
    function ownerKey(entityId, componentId) {
        return entityId + "\n" + componentId;
    }

    class EventBus {
        constructor() {
            this.listeners = new Map(); // name -> [{callback, owner}], in registration order
        }
        // Calls every registration of the name over a copy taken first: listeners added or removed while it
        // runs do not change who is called. A listener's exception goes to the emitter.
        emit(name, payload) {
            const list = this.listeners.get(name);
            if (!list) {
                return;
            }
            for (const entry of list.slice()) {
                entry.callback(payload);
            }
        }
        on(name, callback, owner) {
            if (typeof callback !== "function") {
                throw new TypeError("Events.on needs a function to call for " + String(name));
            }
            const entry = { callback, owner: owner === undefined ? null : owner };
            let list = this.listeners.get(name);
            if (!list) {
                list = [];
                this.listeners.set(name, list);
            }
            list.push(entry);
            return () => this.remove(name, (e) => e === entry);
        }
        // Removes every registration of this callback for the name, whoever made it.
        off(name, callback) {
            this.remove(name, (e) => e.callback === callback);
        }
        removeOwner(owner) {
            for (const name of Array.from(this.listeners.keys())) {
                this.remove(name, (e) => e.owner === owner);
            }
        }
        clear() {
            this.listeners.clear();
        }
        // Lists are replaced, never changed in place, so an emission's copy stays as it was.
        remove(name, matches) {
            const list = this.listeners.get(name);
            if (!list) {
                return;
            }
            const kept = list.filter((e) => !matches(e));
            if (kept.length === 0) {
                this.listeners.delete(name);
            } else if (kept.length !== list.length) {
                this.listeners.set(name, kept);
            }
        }
        owned(owner) {
            return new OwnedEvents(this, owner);
        }
    }

    // A view of a bus that stamps its owner on every registration.
    class OwnedEvents {
        constructor(bus, owner) {
            Object.defineProperty(this, "_bus", { value: bus });
            Object.defineProperty(this, "_owner", { value: owner === undefined ? null : owner });
            Object.freeze(this);
        }
        emit(name, payload) {
            this._bus.emit(name, payload);
        }
        on(name, callback) {
            return this._bus.on(name, callback, this._owner);
        }
        off(name, callback) {
            this._bus.off(name, callback);
        }
    }

    let globalBus = new EventBus();
    let entityBuses = new Map();
    function entityBus(entityId) {
        let bus = entityBuses.get(entityId);
        if (!bus) {
            bus = new EventBus();
            entityBuses.set(entityId, bus);
        }
        return bus;
    }

    // ---- timers ------------------------------------------------------------------------------------------------

    // The scheduler of one scene. Entries fire at most once per frame; a repeating one then adds its interval
    // once, so a timer shorter than a frame fires every frame rather than catching up.
    class TimerManager {
        constructor() {
            this.entries = [];
            this.nextId = 1;
        }
        add(seconds, callback, options, repeat, owner, record) {
            if (typeof callback !== "function") {
                throw new TypeError((repeat ? "Timer.every" : "Timer.after") + " needs a function to call");
            }
            const delay = Number(seconds) || 0;
            const entry = {
                id: this.nextId++,
                owner,
                record,
                interval: repeat ? Math.max(EPSILON, delay) : 0,
                remaining: repeat ? Math.max(EPSILON, delay) : Math.max(0, delay),
                callback,
                repeat,
                unscaled: !!(options && options.unscaled),
                paused: false,
                removed: false,
            };
            this.entries.push(entry);
            T[TIMER_COUNT] = this.entries.length;
            return Object.freeze({ id: entry.id });
        }
        find(handle) {
            const id = handle && typeof handle === "object" ? handle.id : undefined;
            return this.entries.find((e) => e.id === id && !e.removed);
        }
        cancel(handle) {
            const entry = this.find(handle);
            if (entry) {
                entry.removed = true;
                this.prune();
            }
        }
        pause(handle) {
            const entry = this.find(handle);
            if (entry) {
                entry.paused = true;
            }
        }
        resume(handle) {
            const entry = this.find(handle);
            if (entry) {
                entry.paused = false;
            }
        }
        removeWhere(matches) {
            for (const entry of this.entries) {
                if (matches(entry)) {
                    entry.removed = true;
                }
            }
            this.prune();
        }
        clear() {
            this.removeWhere(() => true);
        }
        prune() {
            this.entries = this.entries.filter((e) => !e.removed);
            T[TIMER_COUNT] = this.entries.length;
        }
        update(scaled, unscaled) {
            for (const entry of this.entries.slice()) {
                if (entry.removed || entry.paused) {
                    continue;
                }
                entry.remaining -= entry.unscaled ? unscaled : scaled;
                // Within a nanosecond of zero counts as elapsed: a delay of whole frames must not slip a frame
                // through the rounding of summed frame lengths.
                if (entry.remaining > 1e-9) {
                    continue;
                }
                if (entry.repeat) {
                    entry.remaining += entry.interval;
                } else {
                    entry.removed = true;
                }
                const record = entry.record;
                if (record && (record.destroyed || !N.entityExists(record.entityId))) {
                    entry.removed = true;
                    continue;
                }
                // Timer callbacks run outside any hook: their Debug output carries no script location.
                const previous = sinkRecord;
                sinkRecord = null;
                try {
                    entry.callback();
                } catch (error) {
                    report(record ? record.assetId : null, record ? N.entityName(record.entityId) : "Timer", "timer", error);
                } finally {
                    sinkRecord = previous;
                }
            }
            this.prune();
        }
    }

    let timers = new TimerManager();
    // The script-facing Timer: registrations belong to the calling script; cancel, pause and resume act on
    // any handle.
    function timerApi(owner, record) {
        return Object.freeze({
            after: (seconds, callback, options) => timers.add(seconds, callback, options, false, owner, record),
            every: (seconds, callback, options) => timers.add(seconds, callback, options, true, owner, record),
            cancel: (handle) => timers.cancel(handle),
            pause: (handle) => timers.pause(handle),
            resume: (handle) => timers.resume(handle),
        });
    }

    function advanceTimers(scaled, unscaled) {
        timers.update(scaled, unscaled);
    }

    // ---- scene queries -----------------------------------------------------------------------------------------

    function sceneQuery(ownerId) {
        const view = (id) => (id === null ? null : new RuntimeEntity(id, ownerId));
        const views = (ids) => ids.map((id) => new RuntimeEntity(id, ownerId));
        const byClass = (type, mask, all) => {
            const found = [];
            for (const id of call("sceneEntityIds", mask)) {
                const entries = recordsByEntity.get(id) || [];
                const match = entries.some(
                    (r) =>
                        r.instance instanceof type ||
                        (r.instance && r.instance.constructor && r.instance.constructor.name === type.name)
                );
                if (match) {
                    found.push(id);
                    if (!all) {
                        break;
                    }
                }
            }
            return found;
        };
        return Object.freeze({
            findByName: (name) => view(call("sceneFind", "name", String(name), null, false)[0] ?? null),
            findById: (id) => view(call("sceneFind", "id", String(id), null, false)[0] ?? null),
            findByTag: (tag, options) => view(call("sceneFind", "tag", String(tag), maskArray(options), false)[0] ?? null),
            findAllByTag: (tag, options) => views(call("sceneFind", "tag", String(tag), maskArray(options), true)),
            findWithComponent: (type, options) =>
                view(
                    (typeof type === "function"
                        ? byClass(type, maskArray(options), false)
                        : call("sceneFind", "component", String(type), maskArray(options), false))[0] ?? null
                ),
            findAllWithComponent: (type, options) =>
                views(
                    typeof type === "function"
                        ? byClass(type, maskArray(options), true)
                        : call("sceneFind", "component", String(type), maskArray(options), true)
                ),
        });
    }

    // ---- physics queries ---------------------------------------------------------------------------------------

    function physicsApi(ownerId) {
        const opts = (options, extra) => {
            const o = options || {};
            const result = { layerMask: maskArray(o), includeTriggers: !!o.includeTriggers };
            for (const key of extra) {
                if (o[key] !== undefined) {
                    result[key] = o[key];
                }
            }
            return JSON.stringify(result);
        };
        const hit = (h) =>
            h
                ? {
                      entity: new RuntimeEntity(h.entityId, ownerId),
                      collider: new Collider2D(h.entityId, h.colliderId, ownerId),
                      point: new Vector2(h.point[0], h.point[1]),
                      normal: new Vector2(h.normal[0], h.normal[1]),
                      distance: h.distance,
                  }
                : null;
        const colliders = (list) => list.map((c) => new Collider2D(c.entityId, c.colliderId, ownerId));
        const p = (v) => [vx(v), vy(v)];
        const cast = ["distance", "rotation", "capsuleDirection"];
        return Object.freeze({
            raycast: (origin, direction, options) => hit(call("physics", "raycast", p(origin), p(direction), 0, opts(options, ["distance"]))[0]),
            raycastAll: (origin, direction, options) =>
                call("physics", "raycastAll", p(origin), p(direction), 0, opts(options, ["distance"])).map(hit),
            linecast: (start, end, options) => hit(call("physics", "linecast", p(start), p(end), 0, opts(options, []))[0]),
            circleCast: (origin, radius, direction, options) =>
                hit(call("physics", "circleCast", p(origin), p(direction), Number(radius), opts(options, cast))[0]),
            boxCast: (origin, size, direction, options) =>
                hit(call("physics", "boxCast", p(origin), p(direction), p(size), opts(options, cast))[0]),
            capsuleCast: (origin, size, direction, options) =>
                hit(call("physics", "capsuleCast", p(origin), p(direction), p(size), opts(options, cast))[0]),
            overlapPoint: (point, options) => colliders(call("physics", "overlapPoint", p(point), null, 0, opts(options, []))),
            overlapCircle: (center, radius, options) =>
                colliders(call("physics", "overlapCircle", p(center), null, Number(radius), opts(options, []))),
            overlapBox: (center, size, options) =>
                colliders(call("physics", "overlapBox", p(center), null, p(size), opts(options, ["rotation"]))),
            overlapCapsule: (center, size, options) =>
                colliders(call("physics", "overlapCapsule", p(center), null, p(size), opts(options, ["rotation", "direction"]))),
        });
    }

    // ---- shared services ---------------------------------------------------------------------------------------

    const Input = Object.freeze({
        isPressed: (action) => N.input("isPressed", String(action)),
        isJustPressed: (action) => N.input("isJustPressed", String(action)),
        isJustReleased: (action) => N.input("isJustReleased", String(action)),
        getAxis: (a, b) => (b === undefined ? N.input("getAxis", String(a)) : N.input("getAxis2", String(a), String(b))),
        get mousePosition() {
            return toVector(N.input("mousePosition"));
        },
        get mouseWorldPosition() {
            return toVector(N.input("mouseWorldPosition"));
        },
        get touches() {
            return N.input("touches").map((t) => new Vector2(t[0], t[1]));
        },
        get touchStick() {
            return toVector(N.input("touchStick"));
        },
        mouseButton: (button) => N.input("mouseButton", Number(button)),
        mouseButtonDown: (button) => N.input("mouseButtonDown", Number(button)),
        mouseButtonUp: (button) => N.input("mouseButtonUp", Number(button)),
        touchControl: (control) => N.input("touchControl", String(control)),
        gamepadConnected: (slot) => N.input("gamepadConnected", Number(slot)),
        getGamepadAxis: (slot, axis) => N.input("getGamepadAxis", Number(slot), Number(axis)),
        getGamepadButton: (slot, button) => N.input("getGamepadButton", Number(slot), Number(button)),
        getGamepadButtonDown: (slot, button) => N.input("getGamepadButtonDown", Number(slot), Number(button)),
        getGamepadButtonUp: (slot, button) => N.input("getGamepadButtonUp", Number(slot), Number(button)),
    });

    const Time = Object.freeze({
        get deltaTime() {
            return N.time("deltaTime");
        },
        get unscaledDeltaTime() {
            return N.time("unscaledDeltaTime");
        },
        get fixedDeltaTime() {
            return N.time("fixedDeltaTime");
        },
        get elapsed() {
            return N.time("elapsed");
        },
        get unscaledElapsed() {
            return N.time("unscaledElapsed");
        },
        get frameCount() {
            return N.time("frameCount");
        },
        get timeScale() {
            return N.time("timeScale");
        },
        set timeScale(value) {
            N.setTimeScale(Number(value));
        },
    });

    // The running scene as a scene record, read afresh on every access: its entities are live records, so
    // writing a name, a layer, tags, `enabled` or a component field changes the game.
    class ActiveScene {
        get schemaVersion() {
            return call("sceneInfo", "schemaVersion");
        }
        get id() {
            return call("sceneInfo", "id");
        }
        get name() {
            return call("sceneInfo", "name");
        }
        get rootEntityIds() {
            return call("sceneInfo", "roots");
        }
        get entities() {
            return call("sceneEntityIds", null).map((id) => liveView(liveRecord(id, null), [], false));
        }
        // A copy: the scene's lighting is authored, not changed in play.
        get settings() {
            return call("sceneInfo", "settings");
        }
        toJSON() {
            return call("sceneManager", "active", "");
        }
    }
    const activeScene = Object.freeze(new ActiveScene());

    const SceneManager = Object.freeze({
        loadScene: (nameOrId) => call("sceneManager", "load", String(nameOrId)),
        reloadScene: () => call("sceneManager", "reload", ""),
        getActiveScene: () => activeScene,
    });

    const game = Object.freeze({
        get paused() {
            return N.game("paused");
        },
        pause: () => N.game("pause"),
        resume: () => N.game("resume"),
    });

    // Services that belong to other systems answer through one native entry each; a host without them
    // gets the documented empty answers.
    function service(name, methods) {
        const api = {};
        for (const method of methods) {
            api[method] = (...args) => call("service", name, method, bridgeArgumentsJson(args, name + "." + method));
        }
        return Object.freeze(api);
    }
    const Save = service("Save", ["set", "get", "has", "delete", "clear", "keys"]);
    const Dialogue = service("Dialogue", ["start", "advance", "choose", "end", "isActive", "currentLineId"]);
    const Audio = service("Audio", ["setBusVolume", "getBusVolume", "setMasterVolume", "getMasterVolume", "setMuted", "isMuted"]);
    // Navigation calls name the tilemap entity and pass their cells, points and options as JSON.
    function navigate(op, tilemap, args) {
        return call("navigation", op, tilemap._id, bridgeArgumentsJson(args, "Navigation." + op));
    }
    const Navigation = Object.freeze({
        worldToCell: (tilemap, position) => navigate("worldToCell", tilemap, [position]),
        cellToWorld: (tilemap, cell) => toVector(navigate("cellToWorld", tilemap, [cell])),
        isWalkable: (tilemap, position, options) => navigate("isWalkable", tilemap, [position, options || {}]),
        findPath: (tilemap, start, goal, options) =>
            navigate("findPath", tilemap, [start, goal, options || {}]).map((p) => new Vector2(p[0], p[1])),
    });
