// Part of the engine prelude: the files of this folder are joined in name order into one function body at
// build time (see src/runtime/CMakeLists.txt), so each continues the scope of the one before.

    // ---- events ------------------------------------------------------------------------------------------------

    class EventBus {
        constructor() {
            this.listeners = new Map(); // name -> [{callback, owner}]
        }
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
            const entry = { callback, owner };
            if (!this.listeners.has(name)) {
                this.listeners.set(name, []);
            }
            this.listeners.get(name).push(entry);
            return () => this.remove(name, entry);
        }
        remove(name, entry) {
            const list = this.listeners.get(name);
            const index = list ? list.indexOf(entry) : -1;
            if (index >= 0) {
                list.splice(index, 1);
            }
        }
        off(name, callback, owner) {
            const list = this.listeners.get(name);
            if (list) {
                const index = list.findIndex((e) => e.callback === callback && e.owner === owner);
                if (index >= 0) {
                    list.splice(index, 1);
                }
            }
        }
        removeOwner(owner) {
            for (const [name, list] of this.listeners) {
                this.listeners.set(name, list.filter((e) => e.owner !== owner));
            }
        }
        owned(owner) {
            return Object.freeze({
                emit: (name, payload) => this.emit(name, payload),
                on: (name, callback) => this.on(name, callback, owner),
                off: (name, callback) => this.off(name, callback, owner),
            });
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

    let timers = [];
    let nextTimerId = 1;
    function timerApi(owner, entityId, record) {
        const add = (seconds, callback, options, repeat) => {
            const timer = {
                id: nextTimerId++,
                owner,
                entityId,
                record,
                interval: Math.max(0, Number(seconds) || 0),
                remaining: Math.max(0, Number(seconds) || 0),
                callback,
                repeat,
                unscaled: !!(options && options.unscaled),
                paused: false,
                done: false,
            };
            timers.push(timer);
            T[TIMER_COUNT] = timers.length;
            return Object.freeze({ id: timer.id });
        };
        const find = (handle) => timers.find((t) => handle && t.id === handle.id && t.owner === owner);
        return Object.freeze({
            after: (seconds, callback, options) => add(seconds, callback, options, false),
            every: (seconds, callback, options) => add(seconds, callback, options, true),
            cancel: (handle) => {
                const timer = find(handle);
                if (timer) {
                    timer.done = true;
                }
            },
            pause: (handle) => {
                const timer = find(handle);
                if (timer) {
                    timer.paused = true;
                }
            },
            resume: (handle) => {
                const timer = find(handle);
                if (timer) {
                    timer.paused = false;
                }
            },
        });
    }

    function advanceTimers(scaled, unscaled) {
        for (const timer of timers.slice()) {
            if (timer.done || timer.paused) {
                continue;
            }
            timer.remaining -= timer.unscaled ? unscaled : scaled;
            let runs = 0;
            while (!timer.done && timer.remaining <= 1e-9 && runs < 1000) {
                runs++;
                if (timer.repeat && timer.interval > 0) {
                    timer.remaining += timer.interval;
                } else {
                    timer.done = true;
                }
                if (!N.entityExists(timer.entityId)) {
                    timer.done = true;
                    break;
                }
                const previous = sinkRecord;
                sinkRecord = null;
                try {
                    timer.callback();
                } catch (error) {
                    report(timer.record.assetId, N.entityName(timer.entityId), "timer", error);
                } finally {
                    sinkRecord = previous;
                }
                if (!timer.repeat) {
                    break;
                }
            }
        }
        timers = timers.filter((t) => !t.done);
        T[TIMER_COUNT] = timers.length;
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

    const SceneManager = Object.freeze({
        loadScene: (nameOrId) => call("sceneManager", "load", String(nameOrId)),
        reloadScene: () => call("sceneManager", "reload", ""),
        getActiveScene: () => call("sceneManager", "active", ""),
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
            api[method] = (...args) => call("service", name, method, JSON.stringify(args));
        }
        return Object.freeze(api);
    }
    const Save = service("Save", ["set", "get", "has", "delete", "clear", "keys"]);
    const Dialogue = service("Dialogue", ["start", "advance", "choose", "end", "isActive", "currentLineId"]);
    const Audio = service("Audio", ["setBusVolume", "getBusVolume", "setMasterVolume", "getMasterVolume", "setMuted", "isMuted"]);
    const Navigation = Object.freeze({
        worldToCell: (tilemap, position) => call("navigation", "worldToCell", tilemap._id, JSON.stringify([position])),
        cellToWorld: (tilemap, cell) => toVector(call("navigation", "cellToWorld", tilemap._id, JSON.stringify([cell]))),
        isWalkable: (tilemap, position, options) =>
            call("navigation", "isWalkable", tilemap._id, JSON.stringify([position, options || {}])),
        findPath: (tilemap, start, goal, options) =>
            call("navigation", "findPath", tilemap._id, JSON.stringify([start, goal, options || {}])).map(
                (p) => new Vector2(p[0], p[1])
            ),
    });
