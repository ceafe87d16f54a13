// Part of the engine prelude: the files of this folder are joined in name order into one function body at
// build time (see src/runtime/CMakeLists.txt), so each continues the scope of the one before.

    // ---- the Script base class and the property decorator ------------------------------------------------------

    class Script {
        awake() {}
        onEnable() {}
        start() {}
        update(delta) {}
        fixedUpdate(delta) {}
        onCollisionEnter(collision) {}
        onCollisionStay(collision) {}
        onCollisionExit(collision) {}
        onTriggerEnter(trigger) {}
        onTriggerStay(trigger) {}
        onTriggerExit(trigger) {}
        onAnimationEvent(event) {}
        onDisable() {}
        onDestroy() {}
        instantiate(template, positionOrOptions) {
            return this.__bindings.instantiate(template, positionOrOptions);
        }
        destroy(target) {
            return this.__bindings.destroy(target);
        }
    }

    const PROPERTIES = Symbol.for("zantu.script.properties");
    function recordProperty(target, key, options) {
        const ctor = typeof target === "function" ? target : target && target.constructor;
        if (!ctor || typeof key !== "string") {
            return;
        }
        const own = Object.prototype.hasOwnProperty.call(ctor, PROPERTIES) ? ctor[PROPERTIES] : [];
        const o = options || {};
        const entry = {
            name: key,
            label: typeof o.label === "string" ? o.label : key,
            type: typeof o.type === "string" ? o.type : "string",
            defaultValue: null,
            min: o.min,
            max: o.max,
            step: o.step,
            options: o.options,
        };
        const list = own.filter((e) => e.name !== key);
        list.push(entry);
        Object.defineProperty(ctor, PROPERTIES, { value: list, configurable: true, writable: true });
    }
    function property(optionsOrTarget, key) {
        if (key !== undefined && optionsOrTarget && typeof optionsOrTarget === "object") {
            recordProperty(optionsOrTarget, key, {});
            return undefined;
        }
        const options = optionsOrTarget;
        return (target, propertyKey) => recordProperty(target, propertyKey, options);
    }

    // ---- module loading ----------------------------------------------------------------------------------------

    class ScriptModuleError extends Error {
        constructor(message, assetId) {
            super(message);
            this.name = "ScriptModuleError";
            this.assetId = assetId;
        }
    }

    function dirname(name) {
        const index = name.lastIndexOf("/");
        return index < 0 ? "" : name.slice(0, index);
    }

    // One loader per Script component: its own module cache, so module-level state is never shared.
    function makeLoader(engine, record) {
        const cache = new Map();
        const scriptConsole = makeConsole(record);
        function evaluate(assetId) {
            if (cache.has(assetId)) {
                return cache.get(assetId).exports;
            }
            const info = N.assetInfo(assetId);
            if (!info.compiled) {
                throw new ScriptModuleError(
                    info.diagnostics.length ? info.diagnostics.join("\n") : "Script " + info.name + " has not compiled",
                    assetId
                );
            }
            const module = { exports: {} };
            cache.set(assetId, module);
            const require = (specifier) =>
                specifier === "@engine/runtime" ? engine : evaluate(N.resolve(assetId, String(specifier)));
            try {
                const body = N.moduleFunction(assetId);
                body.call(module.exports, module, module.exports, require, info.name, dirname(info.name), engine.Script,
                    engine.Input, engine.SceneManager, engine.instantiate, engine.destroy, scriptConsole);
            } catch (error) {
                cache.delete(assetId);
                if (error instanceof ScriptModuleError) {
                    throw error;
                }
                const wrapped = new ScriptModuleError(
                    isErrorObject(error) ? String(error.message) : "Script " + info.name + " failed to evaluate",
                    assetId
                );
                if (isErrorObject(error) && error.stack !== undefined) {
                    Object.defineProperty(wrapped, "stack", { value: error.stack, configurable: true, writable: true });
                }
                throw wrapped;
            }
            return module.exports;
        }
        return {
            loadDefault(assetId) {
                const exports = evaluate(assetId);
                const cls = exports ? exports.default : undefined;
                if (typeof cls !== "function") {
                    throw new ScriptModuleError("Script " + N.assetInfo(assetId).name + " does not export a default class", assetId);
                }
                return cls;
            },
        };
    }

    // Every component loads its script's module afresh, so the instances of one script belong to as many
    // classes as there are components, and each would get a shape of its own: a hook touching `this.transform`
    // would then go through the engine's slowest property lookups, about 30 ns each with a thousand scripts.
    // The classes of one script share their constructor's code, and the engine gives all later instances of
    // such classes one shared shape once a single property access site has seen two of them. This reads
    // every new instance through an access site of its script's own, so that happens from the second
    // component on, whatever order the scripts are created in.
    const shapeProbes = new Map();
    function settleShape(assetId, instance) {
        let probe = shapeProbes.get(assetId);
        if (probe === undefined) {
            // A source text of its own, so the engine does not hand back an earlier probe's code.
            // It reads a field the engine bound itself, so no getter of the script runs outside a guarded call.
            probe = new Function("instance", "return instance.__bindings; // " + shapeProbes.size);
            shapeProbes.set(assetId, probe);
        }
        probe(instance);
    }

    // ---- built-in controllers ----------------------------------------------------------------------------------

    class PlatformerController extends Script {
        constructor() {
            super();
            this.moveSpeed = 5;
            this.jumpVelocity = 11;
            this.groundedCount = 0;
        }
        update() {
            const h = this.input.getAxis("MoveLeft", "MoveRight");
            const velocity = this.entity.getVelocity();
            this.entity.setVelocity(h * this.moveSpeed, velocity.y);
            if (this.input.isJustPressed("Jump") && this.groundedCount > 0) {
                this.entity.setVelocity(h * this.moveSpeed, -this.jumpVelocity);
                this.groundedCount = 0;
            }
        }
        onCollisionEnter(collision) {
            if (collision.otherEntity.layer === "Ground") {
                this.groundedCount += 1;
            }
        }
        onCollisionExit(collision) {
            if (collision.otherEntity.layer === "Ground") {
                this.groundedCount = Math.max(0, this.groundedCount - 1);
            }
        }
    }

    class TopDownController extends Script {
        constructor() {
            super();
            this.moveSpeed = 5;
        }
        update() {
            const h = this.input.getAxis("MoveLeft", "MoveRight");
            const v = this.input.getAxis("MoveUp", "MoveDown");
            const n = Math.hypot(h, v) || 1;
            this.entity.setVelocity((h / n) * this.moveSpeed, (v / n) * this.moveSpeed);
        }
    }

    const BUILTINS = new Map([
        ["builtin:platformer-controller", PlatformerController],
        ["builtin:top-down-controller", TopDownController],
    ]);

    // ---- records -----------------------------------------------------------------------------------------------

    // Records by entity id, in the order the C++ side keeps (an insertion-ordered map).
    let recordsByEntity = new Map();
    let order = [];
    // The hook running now (sinkRecord is its record), for reporting a stop by the time limit.
    let cursorMethod = null;

    function makeEngineModule(record) {
        const owner = record.owner;
        const entity = new RuntimeEntity(record.entityId, owner);
        const bindings = {
            entity,
            input: Input,
            sceneManager: SceneManager,
            game,
            instantiate: (template, positionOrOptions) => instantiateFrom(record.entityId, owner, template, positionOrOptions),
            destroy: (target) => call("entityDestroy", target instanceof RuntimeEntity ? target._id : record.entityId),
            timer: timerApi(owner, record),
            events: globalBus.owned(owner),
        };
        record.bindings = bindings;
        const engine = {
            Script,
            Entity: RuntimeEntity,
            RuntimeEntity,
            Collider2D,
            Debug,
            property,
            Input,
            Time,
            Save,
            Dialogue,
            Audio,
            Navigation,
            Timer: bindings.timer,
            Events: bindings.events,
            Scene: sceneQuery(owner),
            Physics2D: physicsApi(owner),
            LayerMask,
            Vector2,
            Math2D,
            SceneManager,
            instantiate: bindings.instantiate,
            destroy: bindings.destroy,
        };
        for (const token of COMPONENT_TOKENS) {
            engine[token] = token;
        }
        return Object.freeze(engine);
    }

    function bind(instance, bindings) {
        const define = (name, value) =>
            Object.defineProperty(instance, name, { value, configurable: true, enumerable: false, writable: true });
        define("__bindings", bindings);
        define("entity", bindings.entity);
        define("transform", transformOf(bindings.entity._id));
        define("input", bindings.input);
        define("sceneManager", bindings.sceneManager);
        define("game", bindings.game);
        define("timer", bindings.timer);
        define("events", bindings.events);
    }

    function storedValues(record, request) {
        const values = Object.assign({}, request.properties);
        for (const [name, kind] of Object.entries(request.kinds)) {
            const stored = values[name];
            if (typeof stored !== "string") {
                continue;
            }
            if (kind === "entity") {
                values[name] = N.entityExists(stored) ? new RuntimeEntity(stored, record.owner) : null;
            } else if (kind === "prefab") {
                values[name] = N.prefabRecord(stored);
            } else if (kind === "texture" || kind === "audio" || kind === "asset") {
                values[name] = N.assetRecord(stored);
            }
        }
        return values;
    }

    function engineOutOfMemory(error) {
        try {
            return !proxies.has(error) && isErrorObject(error) && error.message === "Out of memory";
        } catch (failure) {
            return false;
        }
    }

    // Calls one hook through the guard: the sink points at the script, an exception is reported, and the
    // previous sink comes back.
    function guarded(record, method, argument) {
        if (record.halted) {
            return;
        }
        const instance = record.instance;
        const fn = instance[method];
        if (typeof fn !== "function") {
            return;
        }
        const previous = sinkRecord;
        const previousMethod = cursorMethod;
        sinkRecord = record;
        cursorMethod = method;
        // Near the heap limit, what each hook grows is counted against its script.
        const marked = Z.watchHeap && N.heapMark(record, method);
        try {
            fn.call(instance, argument);
        } catch (error) {
            // The engine refused an allocation before the heap limit caught the script: stopped the same way.
            if (!(engineOutOfMemory(error) && N.outOfMemory(record, method, String(error.stack || "")))) {
                report(record.assetId, N.entityName(record.entityId), method, error);
            }
        } finally {
            sinkRecord = previous;
            cursorMethod = previousMethod;
        }
        // Past the limit, the script that grew the heap most is stopped.
        if (marked || Z.watchHeap) {
            N.heapExceeded(record, method, marked);
        }
    }

    function startRecord(record) {
        if (record.active && !record.started && !record.destroyed) {
            record.started = true;
            guarded(record, "start");
        }
    }

    const COLLISION_HOOKS = [
        "onCollisionEnter", "onCollisionStay", "onCollisionExit", "onTriggerEnter", "onTriggerStay", "onTriggerExit",
    ];
    // Whether the instance or its classes define one of the hooks, read from property descriptors so no
    // getter of the script runs outside its hooks (a hook behind a getter counts as present). The base class's
    // empty hooks do not count: a script that defines none hears nothing.
    function hasAnyHook(instance, names) {
        for (let object = instance; object !== null && object !== Object.prototype && object !== Script.prototype;
             object = Object.getPrototypeOf(object)) {
            for (const name of names) {
                const descriptor = Object.getOwnPropertyDescriptor(object, name);
                if (descriptor && (typeof descriptor.value === "function" || descriptor.get)) {
                    return true;
                }
            }
        }
        return false;
    }

    const Z = {
        // Creates the instance of one Script component; null (after a report) when it cannot be made.
        createRecord(request) {
            const record = {
                componentId: request.componentId,
                entityId: request.entityId,
                owner: ownerKey(request.entityId, request.componentId),
                assetId: request.assetId,
                scriptAssetId: request.scriptAssetId,
                instance: null,
                active: false,
                started: false,
                destroyed: false,
                hearsCollisions: false,
            };
            const engine = makeEngineModule(record);
            const builtin = BUILTINS.get(request.scriptAssetId);
            const previous = sinkRecord;
            const previousMethod = cursorMethod;
            sinkRecord = record;
            cursorMethod = "create";
            try {
                const cls = builtin || makeLoader(engine, record).loadDefault(request.assetId);
                const instance = new cls();
                bind(instance, record.bindings);
                if (!builtin) {
                    settleShape(request.assetId, instance);
                }
                Object.assign(instance, storedValues(record, request));
                record.instance = instance;
                record.hearsCollisions = hasAnyHook(instance, COLLISION_HOOKS);
            } catch (error) {
                const failed = error instanceof ScriptModuleError && error.assetId ? error.assetId : request.assetId;
                report(failed, N.entityName(request.entityId), "create", error);
                return null;
            } finally {
                sinkRecord = previous;
                cursorMethod = previousMethod;
            }
            return record;
        },
        // `awake`, called by the C++ side once the record is kept, so a runaway `awake` cannot lose it.
        awake(record) {
            guarded(record, "awake");
            // A hook assigned to the instance in `awake` counts too.
            if (!record.hearsCollisions && record.instance) {
                record.hearsCollisions = hasAnyHook(record.instance, COLLISION_HOOKS);
            }
            flush();
        },
        setActive(record, active, systemStarted) {
            if (record.active === active || record.destroyed) {
                return;
            }
            record.active = active;
            guarded(record, active ? "onEnable" : "onDisable");
            if (active && systemStarted) {
                startRecord(record);
            }
            flush();
        },
        startRecord(record) {
            startRecord(record);
            flush();
        },
        startAll() {
            for (const record of order) {
                startRecord(record);
            }
            flush();
        },
        destroyRecord(record) {
            if (record.destroyed) {
                return;
            }
            if (record.active) {
                record.active = false;
                guarded(record, "onDisable");
            }
            record.destroyed = true;
            guarded(record, "onDestroy");
            Z.dropOwner(record.owner);
            flush();
        },
        // Removes the timers and listeners a script instance owns.
        dropOwner(owner) {
            timers.removeWhere((t) => t.owner === owner);
            globalBus.removeOwner(owner);
            for (const bus of entityBuses.values()) {
                bus.removeOwner(owner);
            }
            N.dropAnimatorCallbacks(owner);
        },
        // Makes the transform views of entities about to get scripts, all at once: views made together sit
        // together in memory, which the hooks that read them every frame notice.
        prepareTransforms(entityIds) {
            for (const entityId of entityIds) {
                transformOf(entityId);
            }
        },
        entitiesDestroyed(entityIds, owners) {
            for (const owner of owners) {
                Z.dropOwner(owner);
            }
            for (const id of entityIds) {
                entityBuses.delete(id);
                transforms.delete(id);
            }
            forgetRecords(entityIds);
            const gone = new Set(entityIds);
            timers.removeWhere((t) => t.record !== null && gone.has(t.record.entityId));
        },
        // The records of the scene in map order, after the C++ side changed them.
        setOrder(entries) {
            recordsByEntity = new Map();
            order = [];
            for (const record of entries) {
                if (!recordsByEntity.has(record.entityId)) {
                    recordsByEntity.set(record.entityId, []);
                }
                recordsByEntity.get(record.entityId).push(record);
                order.push(record);
            }
        },
        // One frame phase ("update" or "fixedUpdate") over every record from `from` on. A stop by the time
        // limit leaves `position` at the record that ran too long, so the caller can go on after it.
        runPhase(method, delta, from) {
            try {
                for (let i = from; i < order.length; i++) {
                    const record = order[i];
                    Z.position = i;
                    if (!record.active || record.destroyed) {
                        continue;
                    }
                    startRecord(record);
                    if (record.active && !record.destroyed) {
                        guarded(record, method, delta);
                    }
                }
            } finally {
                flush();
            }
        },
        // A hook with an event for every active record of one entity, in component order.
        dispatch(entityId, method, makeArgument) {
            const records = (recordsByEntity.get(entityId) || []).slice();
            for (const record of records) {
                if (!record.active || record.destroyed) {
                    continue;
                }
                startRecord(record);
                if (record.active && !record.destroyed) {
                    guarded(record, method, makeArgument(record.owner));
                }
            }
            flush();
        },
        collision(method, entityId, colliderId, otherEntityId, otherColliderId, isTrigger, numbers) {
            const data = { entityId, colliderId, otherEntityId, otherColliderId, isTrigger, numbers };
            Z.dispatch(entityId, method, (owner) => makeCollisionEvent(data, owner));
        },
        animationEvent(entityId, event) {
            Z.dispatch(entityId, "onAnimationEvent", () => event);
        },
        uiEvent(entityId, type) {
            const bus = entityBuses.get(entityId);
            if (bus) {
                bus.emit(type);
            }
            flush();
        },
        // Runs an animator completion callback for its owning script.
        animationComplete(ownerId, callback, name) {
            // Called from animation playback, which changes records: component records read before are stale.
            recordEpoch++;
            let owner = null;
            if (ownerId !== null) {
                for (const record of order) {
                    if (record.owner === ownerId) {
                        owner = record;
                    }
                }
                if (!owner || !owner.active) {
                    return;
                }
            }
            const previous = sinkRecord;
            sinkRecord = owner;
            try {
                callback();
            } catch (error) {
                report(owner ? owner.assetId : null, owner ? N.entityName(owner.entityId) : "Animator", "onComplete(" + name + ")", error);
            } finally {
                sinkRecord = previous;
            }
            flush();
        },
        advanceTimers(scaled, unscaled) {
            try {
                advanceTimers(scaled, unscaled);
            } finally {
                flush();
            }
        },
        reset() {
            timers = new TimerManager();
            T[TIMER_COUNT] = 0;
            globalBus = new EventBus();
            entityBuses = new Map();
            transforms.clear();
            liveRecords.clear();
            dirtyRecords = [];
            recordsByEntity = new Map();
            order = [];
        },
        // What ran when the time limit stopped a phase.
        current() {
            return sinkRecord && cursorMethod
                ? { assetId: sinkRecord.assetId, entityId: sinkRecord.entityId, method: cursorMethod, record: sinkRecord }
                : null;
        },
        // Disables a record stopped by the time or heap limit: no hook of it runs again, its timers and
        // listeners go, and after running out of memory its instance is let go so the memory can be reclaimed.
        halt(record, release) {
            record.halted = true;
            Z.dropOwner(record.componentId);
            if (release && record.instance) {
                record.instance = Object.create(null);
            }
        },
        watchHeap: false,
        clearCurrent() {
            cursorMethod = null;
            sinkRecord = null;
        },
        position: 0,
        flush,
    };
    return Z;
});
