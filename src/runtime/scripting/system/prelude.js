// The engine side of game scripts, run once in each game runtime's JavaScript context. It is evaluated as a
// function of the native bindings `N` and returns the object the C++ script system drives (`Z` below).
//
// Hot paths stay in JavaScript: the C++ side enters once per frame phase (`runPhase`) and the loop over
// the instances, the guard around each hook and the start-if-needed rule all run here.
(function (N) {
    "use strict";

    const LEVEL_INFO = 0, LEVEL_WARNING = 1, LEVEL_ERROR = 2;

    // ---- log sinks ---------------------------------------------------------------------------------------------

    // The sink is the script whose code is running (its log messages carry its location), or null for the
    // host's console.
    let sinkRecord = null;

    function formatValues(values) {
        const parts = [];
        for (const value of values) {
            if (typeof value === "string") {
                parts.push(value);
                continue;
            }
            let text;
            try {
                text = JSON.stringify(value);
            } catch (error) {
                text = undefined;
            }
            parts.push(text === undefined ? String(value) : text);
        }
        return parts.join(" ");
    }

    function writeLog(record, level, values) {
        const message = formatValues(values);
        if (record && record.assetId) {
            N.log(level, message, record.assetId, String(new Error().stack || ""));
        } else {
            N.log(level, message, null, null);
        }
    }

    const Debug = Object.freeze({
        log: (...values) => writeLog(sinkRecord, LEVEL_INFO, values),
        warn: (...values) => writeLog(sinkRecord, LEVEL_WARNING, values),
        error: (...values) => writeLog(sinkRecord, LEVEL_ERROR, values),
    });

    function makeConsole(record) {
        return Object.freeze({
            log: (...values) => writeLog(record, LEVEL_INFO, values),
            info: (...values) => writeLog(record, LEVEL_INFO, values),
            warn: (...values) => writeLog(record, LEVEL_WARNING, values),
            error: (...values) => writeLog(record, LEVEL_ERROR, values),
        });
    }

    // ---- error reports -----------------------------------------------------------------------------------------

    function isErrorObject(value) {
        return value instanceof Error;
    }

    // Reports a caught exception against a script (its asset, or none for built-ins), entity and method.
    function report(assetId, entityName, method, error) {
        const isError = isErrorObject(error);
        const message = isError ? String(error.message === undefined ? "" : error.message) : "Unknown script error";
        const stack = isError && error.stack !== undefined ? String(error.stack) : "";
        N.report(assetId || null, String(entityName), method, message, stack);
    }

    // ---- vectors and math --------------------------------------------------------------------------------------

    const EPSILON = Math.pow(2, -52);

    function vx(value) {
        return value && typeof value.x === "number" ? value.x : 0;
    }
    function vy(value) {
        return value && typeof value.y === "number" ? value.y : 0;
    }

    class Vector2 {
        constructor(x = 0, y = 0, binding) {
            if (binding) {
                Object.defineProperty(this, "_binding", { value: binding });
            } else {
                this._x = Number(x);
                this._y = Number(y);
            }
        }
        get x() {
            return this._binding ? vx(this._binding.read()) : this._x;
        }
        set x(value) {
            if (this._binding) {
                this._binding.write({ x: Number(value), y: vy(this._binding.read()) });
            } else {
                this._x = Number(value);
            }
        }
        get y() {
            return this._binding ? vy(this._binding.read()) : this._y;
        }
        set y(value) {
            if (this._binding) {
                this._binding.write({ x: vx(this._binding.read()), y: Number(value) });
            } else {
                this._y = Number(value);
            }
        }
        get length() {
            return Math.hypot(this.x, this.y);
        }
        get lengthSquared() {
            const x = this.x, y = this.y;
            return x * x + y * y;
        }
        get normalized() {
            return this.clone().normalize();
        }
        _store(x, y) {
            if (this._binding) {
                this._binding.write({ x, y });
            } else {
                this._x = x;
                this._y = y;
            }
            return this;
        }
        set(x, y) {
            return this._store(Number(x), Number(y));
        }
        add(other) {
            return this._store(this.x + vx(other), this.y + vy(other));
        }
        subtract(other) {
            return this._store(this.x - vx(other), this.y - vy(other));
        }
        multiply(value) {
            if (typeof value === "number") {
                return this._store(this.x * value, this.y * value);
            }
            return this._store(this.x * vx(value), this.y * vy(value));
        }
        divide(value) {
            const div = (a, b) => (b === 0 ? 0 : a / b);
            if (typeof value === "number") {
                return this._store(div(this.x, value), div(this.y, value));
            }
            return this._store(div(this.x, vx(value)), div(this.y, vy(value)));
        }
        normalize() {
            const length = this.length;
            return length === 0 ? this._store(0, 0) : this._store(this.x / length, this.y / length);
        }
        clone() {
            return new Vector2(this.x, this.y);
        }
        equals(other, epsilon = EPSILON) {
            return Math.abs(this.x - vx(other)) <= epsilon && Math.abs(this.y - vy(other)) <= epsilon;
        }
        toJSON() {
            return { x: this.x, y: this.y };
        }
        static get zero() {
            return new Vector2(0, 0);
        }
        static get one() {
            return new Vector2(1, 1);
        }
        static get up() {
            return new Vector2(0, -1);
        }
        static get down() {
            return new Vector2(0, 1);
        }
        static get left() {
            return new Vector2(-1, 0);
        }
        static get right() {
            return new Vector2(1, 0);
        }
        static distance(a, b) {
            return Math.hypot(vx(a) - vx(b), vy(a) - vy(b));
        }
        static lerp(a, b, t) {
            return new Vector2(vx(a) + (vx(b) - vx(a)) * t, vy(a) + (vy(b) - vy(a)) * t);
        }
        static dot(a, b) {
            return vx(a) * vx(b) + vy(a) * vy(b);
        }
    }

    function toVector(pair) {
        return pair ? new Vector2(pair[0], pair[1]) : null;
    }

    function repeat(value, length) {
        return length === 0 ? 0 : value - Math.floor(value / length) * length;
    }

    const Math2D = Object.freeze({
        clamp: (value, min, max) => Math.min(max, Math.max(min, value)),
        lerp: (a, b, t) => a + (b - a) * t,
        inverseLerp: (a, b, value) => (a === b ? 0 : (value - a) / (b - a)),
        moveTowards: (current, target, maxDelta) =>
            Math.abs(target - current) <= maxDelta ? target : current + Math.sign(target - current) * maxDelta,
        repeat,
        pingPong: (value, length) => length - Math.abs(repeat(value, 2 * length) - length),
        degToRad: (degrees) => (degrees * Math.PI) / 180,
        radToDeg: (radians) => (radians * 180) / Math.PI,
        approximately: (a, b, epsilon = 0.000001) =>
            Math.abs(a - b) <= epsilon * Math.max(1, Math.abs(a), Math.abs(b)),
    });

    // ---- layer masks -------------------------------------------------------------------------------------------

    class LayerMask {
        constructor(layers, everything) {
            Object.defineProperty(this, "_layers", { value: Object.freeze(layers.slice()) });
            Object.defineProperty(this, "_everything", { value: everything });
            Object.freeze(this);
        }
        static from(...layers) {
            return new LayerMask(layers.map(String), false);
        }
        includes(layer) {
            return this._everything || this._layers.includes(layer);
        }
        toArray() {
            return this._everything ? ["*"] : this._layers.slice();
        }
    }
    const maskEverything = new LayerMask([], true);
    const maskNothing = new LayerMask([], false);
    Object.defineProperty(LayerMask, "everything", { get: () => maskEverything });
    Object.defineProperty(LayerMask, "nothing", { get: () => maskNothing });

    function maskArray(options) {
        return options && options.layerMask instanceof LayerMask ? options.layerMask.toArray() : null;
    }

    // ---- transforms --------------------------------------------------------------------------------------------

    // The hot transform state: world position, rotation and world scale of each entity a script looks at,
    // kept in a Float64Array shared with C++. A slot is read from the scene once per epoch (the C++ side
    // starts a new epoch whenever something outside JavaScript may have moved entities) and written back
    // before any native call and at the end of every phase, so `transform.position.x += 1` costs no native
    // call at all.
    const SLOT = 8; // x, y, rotation, scaleX, scaleY, epoch, dirty bits, has children
    let T = N.transformBuffer();
    const dirtySlots = [];
    N.onBufferReplaced((buffer) => {
        T = buffer;
    });
    function current(slot) {
        const base = slot * SLOT;
        if (T[base + 5] !== T[0]) {
            N.loadSlot(slot);
        }
        return base;
    }
    function markDirty(base, bit) {
        if (T[base + 6] === 0) {
            dirtySlots.push(base / SLOT);
        }
        T[base + 6] = T[base + 6] | bit;
        if (T[base + 7] !== 0) {
            // Moving a parent moves its children: write it back now so their world values follow.
            flush();
        }
    }
    function flush() {
        if (dirtySlots.length !== 0) {
            N.flushSlots(dirtySlots);
            dirtySlots.length = 0;
        }
    }

    class SlotVector extends Vector2 {
        constructor(slot, offset, bit) {
            super(0, 0, true);
            Object.defineProperty(this, "_slot", { value: slot });
            Object.defineProperty(this, "_offset", { value: offset });
            Object.defineProperty(this, "_bit", { value: bit });
        }
        get x() {
            return T[current(this._slot) + this._offset];
        }
        set x(value) {
            const base = current(this._slot);
            T[base + this._offset] = +value;
            markDirty(base, this._bit);
        }
        get y() {
            return T[current(this._slot) + this._offset + 1];
        }
        set y(value) {
            const base = current(this._slot);
            T[base + this._offset + 1] = +value;
            markDirty(base, this._bit);
        }
        _store(x, y) {
            const base = current(this._slot);
            T[base + this._offset] = x;
            T[base + this._offset + 1] = y;
            markDirty(base, this._bit);
            return this;
        }
    }

    class NativeVector extends Vector2 {
        constructor(entityId, field) {
            super(0, 0, {
                read: () => {
                    flush();
                    const pair = N.transformGet(entityId, field);
                    return { x: pair[0], y: pair[1] };
                },
                write: (value) => {
                    flush();
                    N.transformSet(entityId, field, value.x, value.y);
                },
            });
        }
    }

    class RuntimeTransform {
        constructor(entityId) {
            const slot = N.slotOf(entityId);
            Object.defineProperty(this, "_id", { value: entityId });
            Object.defineProperty(this, "_slot", { value: slot });
            Object.defineProperty(this, "_position", { value: new SlotVector(slot, 0, 1) });
            Object.defineProperty(this, "_scale", { value: new SlotVector(slot, 3, 4) });
        }
        get position() {
            return this._position;
        }
        set position(value) {
            this._position._store(vx(value), vy(value));
        }
        get rotation() {
            return T[current(this._slot) + 2];
        }
        set rotation(value) {
            const base = current(this._slot);
            T[base + 2] = +value;
            markDirty(base, 2);
        }
        get scale() {
            return this._scale;
        }
        set scale(value) {
            this._scale._store(vx(value), vy(value));
        }
        get localPosition() {
            return new NativeVector(this._id, "localPosition");
        }
        set localPosition(value) {
            flush();
            N.transformSet(this._id, "localPosition", vx(value), vy(value));
        }
        get localScale() {
            return new NativeVector(this._id, "localScale");
        }
        set localScale(value) {
            flush();
            N.transformSet(this._id, "localScale", vx(value), vy(value));
        }
        get localRotation() {
            flush();
            return N.transformGet(this._id, "localRotation")[0];
        }
        set localRotation(value) {
            flush();
            N.transformSet(this._id, "localRotation", +value, 0);
        }
        get parent() {
            flush();
            const parentId = N.transformParent(this._id);
            return parentId === null ? null : transformOf(parentId);
        }
        translate(offset, local = false) {
            flush();
            N.transformCall(this._id, "translate", vx(offset), vy(offset), local ? 1 : 0);
        }
        rotate(degrees) {
            flush();
            N.transformCall(this._id, "rotate", Number(degrees), 0, 0);
        }
        lookAt(target) {
            flush();
            N.transformCall(this._id, "lookAt", vx(target), vy(target), 0);
        }
        localToWorld(point) {
            flush();
            return toVector(N.transformCall(this._id, "localToWorld", vx(point), vy(point), 0));
        }
        worldToLocal(point) {
            flush();
            return toVector(N.transformCall(this._id, "worldToLocal", vx(point), vy(point), 0));
        }
    }

    const transforms = new Map();
    function transformOf(entityId) {
        let transform = transforms.get(entityId);
        if (!transform) {
            transform = new RuntimeTransform(entityId);
            transforms.set(entityId, transform);
        }
        return transform;
    }

    // ---- entities ----------------------------------------------------------------------------------------------

    // Every native call that reads or changes the scene first writes pending transform changes back.
    function call(name, ...args) {
        flush();
        return N[name](...args);
    }

    const COMPONENT_TOKENS = [
        "Rigidbody2D", "BoxCollider2D", "CircleCollider2D", "CapsuleCollider2D", "PolygonCollider2D",
        "EdgeCollider2D", "CompositeCollider2D", "TilemapCollider2D", "Animator", "Camera2D", "AudioSource",
        "SpriteRenderer", "TextRenderer", "UICanvas", "Anchor", "UIButton", "UIHoverAnimation", "UIPanel",
        "DialogueBox",
    ];

    // A live component record: field reads and writes go to the scene's record.
    function componentView(entityId, componentId) {
        return new Proxy(
            {},
            {
                get(target, key) {
                    if (typeof key !== "string") {
                        return undefined;
                    }
                    if (key === "toJSON") {
                        return () => call("componentRead", entityId, componentId);
                    }
                    const record = call("componentRead", entityId, componentId);
                    return record ? record[key] : undefined;
                },
                set(target, key, value) {
                    if (typeof key === "string") {
                        call("componentWrite", entityId, componentId, key, JSON.stringify(value === undefined ? null : value));
                    }
                    return true;
                },
                has(target, key) {
                    const record = call("componentRead", entityId, componentId);
                    return !!record && typeof key === "string" && key in record;
                },
                ownKeys() {
                    const record = call("componentRead", entityId, componentId);
                    return record ? Object.keys(record) : [];
                },
                getOwnPropertyDescriptor(target, key) {
                    const record = call("componentRead", entityId, componentId);
                    if (!record || typeof key !== "string" || !(key in record)) {
                        return undefined;
                    }
                    return { value: record[key], writable: true, enumerable: true, configurable: true };
                },
            }
        );
    }

    class RuntimeEntity {
        constructor(id, ownerId) {
            if (id === undefined) {
                throw new TypeError("RuntimeEntity views are made by the engine");
            }
            Object.defineProperty(this, "_id", { value: String(id) });
            Object.defineProperty(this, "_owner", { value: ownerId === undefined ? null : ownerId });
        }
        get id() {
            return this._id;
        }
        get name() {
            return call("entityStrictName", this._id);
        }
        get enabled() {
            return call("entityEnabled", this._id);
        }
        get active() {
            return this.enabled;
        }
        set active(value) {
            this.setActive(value);
        }
        setActive(value) {
            call("entitySetActive", this._id, !!value);
        }
        get parent() {
            const parentId = call("entityParent", this._id);
            return parentId === null ? null : new RuntimeEntity(parentId, this._owner);
        }
        get children() {
            return call("entityChildren", this._id).map((id) => new RuntimeEntity(id, this._owner));
        }
        get layer() {
            return call("entityLayer", this._id);
        }
        set layer(value) {
            call("entitySetLayer", this._id, String(value));
        }
        get tags() {
            return call("entityTags", this._id);
        }
        get events() {
            return entityBus(this._id).owned(this._owner);
        }
        get exists() {
            return N.entityExists(this._id);
        }
        get transform() {
            call("entityCheck", this._id);
            return transformOf(this._id);
        }
        getComponent(type) {
            if (type === "Animator") {
                return call("entityHasAnimator", this._id) ? animatorView(this._id, this._owner) : undefined;
            }
            const ids = call("componentIds", this._id, String(type));
            return ids.length === 0 ? undefined : componentView(this._id, ids[0]);
        }
        getComponents(type) {
            return call("componentIds", this._id, type === undefined ? null : String(type)).map((componentId) =>
                componentView(this._id, componentId)
            );
        }
        hasComponent(type) {
            return call("entityHasComponent", this._id, String(type));
        }
        setText(value) {
            call("entitySetText", this._id, String(value));
        }
        addComponent(component) {
            call("entityAddComponent", this._id, JSON.stringify(component));
        }
        removeComponent(type, componentId) {
            call("entityRemoveComponent", this._id, String(type), componentId === undefined ? null : String(componentId));
        }
        setParent(parent) {
            call("entitySetParent", this._id, parent ? parent._id : null);
        }
        addChild(child) {
            call("entitySetParent", child._id, this._id);
        }
        removeChild(child) {
            call("entityRemoveChild", this._id, child._id);
        }
        addTag(tag) {
            call("entityAddTag", this._id, String(tag));
        }
        removeTag(tag) {
            call("entityRemoveTag", this._id, String(tag));
        }
        hasTag(tag) {
            return call("entityHasTag", this._id, String(tag));
        }
        destroy() {
            call("entityDestroy", this._id);
        }
        clone() {
            return new RuntimeEntity(call("entityClone", this._id), this._owner);
        }
        instantiate(template, positionOrOptions) {
            return instantiateFrom(this._id, this._owner, template, positionOrOptions);
        }
        setVelocity(x, y) {
            call("entitySetVelocity", this._id, Number(x), Number(y));
        }
        getVelocity() {
            return toVector(call("entityGetVelocity", this._id));
        }
        teleport(x, y) {
            call("entityTeleport", this._id, Number(x), Number(y));
        }
        playAudio() {
            call("entityPlayAudio", this._id);
        }
        playAnimation(clip) {
            call("entityPlayAnimation", this._id, String(clip));
        }
        stopAnimation() {
            call("entityStopAnimation", this._id);
        }
    }

    function instantiateFrom(entityId, ownerId, template, positionOrOptions) {
        let options = null;
        if (positionOrOptions && typeof positionOrOptions === "object") {
            if ("position" in positionOrOptions || "rotation" in positionOrOptions || "parent" in positionOrOptions) {
                const o = positionOrOptions;
                options = {
                    position: o.position ? { x: vx(o.position), y: vy(o.position) } : null,
                    rotation: typeof o.rotation === "number" ? o.rotation : null,
                    parent: o.parent instanceof RuntimeEntity ? o.parent._id : null,
                };
            } else {
                options = { position: { x: vx(positionOrOptions), y: vy(positionOrOptions) } };
            }
        }
        const id = call("entityInstantiate", entityId, JSON.stringify(template), JSON.stringify(options));
        return new RuntimeEntity(id, ownerId);
    }

    // ---- colliders and collision events ------------------------------------------------------------------------

    class Collider2D {
        constructor(entityId, colliderId, ownerId) {
            if (entityId === undefined) {
                throw new TypeError("Collider2D views are made by the engine");
            }
            Object.defineProperty(this, "_entityId", { value: entityId });
            Object.defineProperty(this, "_colliderId", { value: colliderId });
            Object.defineProperty(this, "_owner", { value: ownerId });
        }
        _get(field) {
            return call("colliderGet", this._entityId, this._colliderId, field);
        }
        _set(field, value) {
            call("colliderSet", this._entityId, this._colliderId, field, JSON.stringify(value === undefined ? null : value));
        }
        get entity() {
            return new RuntimeEntity(this._entityId, this._owner);
        }
        get component() {
            return componentView(this._entityId, this._colliderId);
        }
        get id() {
            return this._colliderId;
        }
        get name() {
            return this._get("name");
        }
        set name(value) {
            this._set("name", String(value));
        }
        get enabled() {
            return this._get("enabled");
        }
        set enabled(value) {
            this._set("enabled", !!value);
        }
        get isTrigger() {
            return this._get("isTrigger");
        }
        set isTrigger(value) {
            this._set("isTrigger", !!value);
        }
        get oneWay() {
            return this._get("oneWay");
        }
        set oneWay(value) {
            this._set("oneWay", !!value);
        }
        get layer() {
            return this._get("layer");
        }
        set layer(value) {
            this._set("layer", String(value));
        }
        get material() {
            return this._get("material");
        }
        set material(value) {
            this._set("material", value === undefined ? null : value);
        }
        get oneWayDirection() {
            return toVector(this._get("oneWayDirection"));
        }
        set oneWayDirection(value) {
            this._set("oneWayDirection", { x: vx(value), y: vy(value) });
        }
        get offset() {
            return toVector(this._get("offset"));
        }
        set offset(value) {
            this._set("offset", { x: vx(value), y: vy(value) });
        }
        get oneWayTolerance() {
            return this._get("oneWayTolerance");
        }
        set oneWayTolerance(value) {
            this._set("oneWayTolerance", Number(value));
        }
        containsPoint(point) {
            return call("colliderQuery", this._entityId, this._colliderId, "containsPoint", vx(point), vy(point));
        }
        getBounds() {
            const b = call("colliderQuery", this._entityId, this._colliderId, "getBounds", 0, 0);
            return {
                min: new Vector2(b[0], b[1]),
                max: new Vector2(b[2], b[3]),
                center: new Vector2((b[0] + b[2]) / 2, (b[1] + b[3]) / 2),
                size: new Vector2(b[2] - b[0], b[3] - b[1]),
            };
        }
        getClosestPoint(point) {
            return toVector(call("colliderQuery", this._entityId, this._colliderId, "getClosestPoint", vx(point), vy(point)));
        }
    }

    // A collision event is the other collider seen from the receiving one, with the pair's contact data.
    function makeCollisionEvent(data, ownerId) {
        const self = new Collider2D(data.entityId, data.colliderId, ownerId);
        const event = new Collider2D(data.otherEntityId, data.otherColliderId, ownerId);
        Object.defineProperty(event, "selfCollider", { value: self, enumerable: true });
        Object.defineProperty(event, "otherCollider", { value: new Collider2D(data.otherEntityId, data.otherColliderId, ownerId), enumerable: true });
        Object.defineProperty(event, "otherEntity", { value: new RuntimeEntity(data.otherEntityId, ownerId), enumerable: true });
        if (!data.isTrigger) {
            const contacts = data.contacts.map((c) => ({
                point: new Vector2(c[0], c[1]),
                normal: new Vector2(c[2], c[3]),
                separation: c[4],
            }));
            Object.defineProperty(event, "contacts", { value: contacts, enumerable: true });
            Object.defineProperty(event, "normal", { value: new Vector2(data.normal[0], data.normal[1]), enumerable: true });
            Object.defineProperty(event, "relativeVelocity", { value: new Vector2(data.relativeVelocity[0], data.relativeVelocity[1]), enumerable: true });
        }
        return event;
    }

    // ---- animators ---------------------------------------------------------------------------------------------

    function animatorView(entityId, ownerId) {
        const op = (name, ...args) => call("animator", entityId, name, ...args);
        return {
            play: (name) => op("play", String(name)),
            playClip: (clip) => op("playClip", typeof clip === "string" ? clip : clip && clip.id ? String(clip.id) : ""),
            pause: () => op("pause"),
            resume: () => op("resume"),
            stop: () => op("stop"),
            setBool: (name, value) => op("setBool", String(name), !!value),
            setFloat: (name, value) => op("setFloat", String(name), Number(value)),
            setInteger: (name, value) => op("setInteger", String(name), Number(value)),
            setTrigger: (name) => op("setTrigger", String(name)),
            resetTrigger: (name) => op("resetTrigger", String(name)),
            getBool: (name) => op("getBool", String(name)),
            getFloat: (name) => op("getFloat", String(name)),
            getInteger: (name) => op("getInteger", String(name)),
            hasState: (name) => op("hasState", String(name)),
            hasAnimation: (name) => op("hasAnimation", String(name)),
            onComplete: (animationName, callback) => {
                const handle = call("animatorOnComplete", entityId, String(animationName), callback, ownerId);
                return () => call("animatorCancel", handle);
            },
            get speed() {
                return op("speed");
            },
            set speed(value) {
                op("setSpeed", Number(value));
            },
            get currentState() {
                return op("currentState");
            },
            get currentAnimation() {
                return op("currentAnimation");
            },
            get normalizedTime() {
                return op("normalizedTime");
            },
            get isPlaying() {
                return op("isPlaying");
            },
        };
    }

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
        const owner = record.componentId;
        const entity = new RuntimeEntity(record.entityId, owner);
        const bindings = {
            entity,
            input: Input,
            sceneManager: SceneManager,
            game,
            instantiate: (template, positionOrOptions) => instantiateFrom(record.entityId, owner, template, positionOrOptions),
            destroy: (target) => call("entityDestroy", target instanceof RuntimeEntity ? target._id : record.entityId),
            timer: timerApi(owner, record.entityId, record),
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

    function storedValues(record, spec) {
        const values = Object.assign({}, spec.properties);
        for (const [name, kind] of Object.entries(spec.kinds)) {
            const stored = values[name];
            if (typeof stored !== "string") {
                continue;
            }
            if (kind === "entity") {
                values[name] = N.entityExists(stored) ? new RuntimeEntity(stored, record.componentId) : null;
            } else if (kind === "prefab") {
                values[name] = N.prefabRecord(stored);
            } else if (kind === "texture" || kind === "audio" || kind === "asset") {
                values[name] = N.assetRecord(stored);
            }
        }
        return values;
    }

    // Calls one hook through the guard: the sink points at the script, an exception is reported, and the
    // previous sink comes back.
    function guarded(record, method, argument) {
        const instance = record.instance;
        const fn = instance[method];
        if (typeof fn !== "function") {
            return;
        }
        const previous = sinkRecord;
        const previousMethod = cursorMethod;
        sinkRecord = record;
        cursorMethod = method;
        try {
            fn.call(instance, argument);
        } catch (error) {
            report(record.assetId, N.entityName(record.entityId), method, error);
        } finally {
            sinkRecord = previous;
            cursorMethod = previousMethod;
        }
    }

    function startRecord(record) {
        if (record.active && !record.started && !record.destroyed) {
            record.started = true;
            guarded(record, "start");
        }
    }

    const Z = {
        // Creates the instance of one Script component; null (after a report) when it cannot be made.
        createRecord(spec) {
            const record = {
                componentId: spec.componentId,
                entityId: spec.entityId,
                assetId: spec.assetId,
                scriptAssetId: spec.scriptAssetId,
                instance: null,
                active: false,
                started: false,
                destroyed: false,
            };
            const engine = makeEngineModule(record);
            const builtin = BUILTINS.get(spec.scriptAssetId);
            const previous = sinkRecord;
            sinkRecord = record;
            try {
                const cls = builtin || makeLoader(engine, record).loadDefault(spec.assetId);
                const instance = new cls();
                bind(instance, record.bindings);
                Object.assign(instance, storedValues(record, spec));
                record.instance = instance;
            } catch (error) {
                const failed = error instanceof ScriptModuleError && error.assetId ? error.assetId : spec.assetId;
                report(failed, N.entityName(spec.entityId), "create", error);
                return null;
            } finally {
                sinkRecord = previous;
            }
            guarded(record, "awake");
            return record;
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
            Z.dropOwner(record.componentId);
            flush();
        },
        // Removes the timers and listeners a script component owns.
        dropOwner(owner) {
            timers = timers.filter((t) => t.owner !== owner);
            globalBus.removeOwner(owner);
            for (const bus of entityBuses.values()) {
                bus.removeOwner(owner);
            }
            N.dropAnimatorCallbacks(owner);
        },
        entitiesDestroyed(entityIds, owners) {
            for (const owner of owners) {
                Z.dropOwner(owner);
            }
            for (const id of entityIds) {
                entityBuses.delete(id);
                transforms.delete(id);
            }
            const gone = new Set(entityIds);
            timers = timers.filter((t) => !gone.has(t.entityId));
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
                    guarded(record, method, makeArgument(record.componentId));
                }
            }
            flush();
        },
        collision(method, data) {
            Z.dispatch(data.entityId, method, (owner) => makeCollisionEvent(data, owner));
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
            let owner = null;
            if (ownerId !== null) {
                for (const record of order) {
                    if (record.componentId === ownerId) {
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
            timers = [];
            globalBus = new EventBus();
            entityBuses = new Map();
            transforms.clear();
            recordsByEntity = new Map();
            order = [];
        },
        // What ran when the time limit stopped a phase.
        current() {
            return sinkRecord && cursorMethod
                ? { assetId: sinkRecord.assetId, entityId: sinkRecord.entityId, method: cursorMethod }
                : null;
        },
        clearCurrent() {
            cursorMethod = null;
            sinkRecord = null;
        },
        position: 0,
        flush,
    };
    return Z;
});
