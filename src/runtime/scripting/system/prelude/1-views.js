// Part of the engine prelude: the files of this folder are joined in name order into one function body at
// build time (see src/runtime/CMakeLists.txt), so each continues the scope of the one before.

    // ---- transforms --------------------------------------------------------------------------------------------

    // The hot transform state: world position, rotation and world scale of each entity a script looks at,
    // kept in a Float64Array shared with C++. A slot is read from the scene once per epoch (the C++ side
    // starts a new epoch whenever something outside JavaScript may have moved entities) and written back
    // before any native call and at the end of every phase, so `transform.position.x += 1` costs no native
    // call at all.
    const SLOT = 8; // x, y, rotation, scaleX, scaleY, epoch, dirty bits, has children
    // Slot 0 is the header: the epoch, then how many timers are pending (at least; C++ skips timer advances
    // while it is 0).
    const TIMER_COUNT = 1;
    let T = N.transformBuffer();
    // The slots with changes not yet written back, also shared with C++: D[0] is their count, D[1...] the
    // slots. A slot is listed once, when its dirty bits go from none to some; C++ empties the list whenever
    // it writes slots back.
    let D = N.dirtyList();
    N.onBufferReplaced((buffer, dirty) => {
        T = buffer;
        D = dirty;
    });
    function current(slot) {
        const base = slot * SLOT;
        if (T[base + 5] !== T[0]) {
            N.loadSlot(slot);
        }
        return base;
    }
    function markDirty(base, bit) {
        const dirty = T[base + 6];
        if (dirty === 0) {
            const count = D[0] + 1;
            D[0] = count;
            D[count] = base / SLOT;
        }
        T[base + 6] = dirty | bit;
        if (T[base + 7] !== 0) {
            // Moving a parent moves its children: write it back now so their world values follow.
            N.flushSlots();
        }
    }
    function flush() {
        // Every native call passes here first: component records read before it may have changed.
        recordEpoch++;
        if (dirtyRecords.length !== 0) {
            flushRecords();
        }
        if (D[0] !== 0) {
            N.flushSlots();
        }
    }

    // The accessors of slot vectors, shared by all of them so every access site sees one function.
    const SLOT_XY = {
        x: {
            get() {
                return T[current(this._slot) + this._offset];
            },
            set(value) {
                const base = current(this._slot);
                T[base + this._offset] = +value;
                markDirty(base, this._bit);
            },
            enumerable: true,
            configurable: true,
        },
        y: {
            get() {
                return T[current(this._slot) + this._offset + 1];
            },
            set(value) {
                const base = current(this._slot);
                T[base + this._offset + 1] = +value;
                markDirty(base, this._bit);
            },
            enumerable: true,
            configurable: true,
        },
    };

    class SlotVector extends Vector2 {
        constructor(slot, offset, bit) {
            super(0, 0, true);
            Object.defineProperty(this, "_slot", { value: slot });
            Object.defineProperty(this, "_offset", { value: offset });
            Object.defineProperty(this, "_bit", { value: bit });
            Object.defineProperties(this, SLOT_XY);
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

    // ---- values handed to the engine ----------------------------------------------------------------------------

    // Values cross into the engine as JSON text. An entity view keeps its id out of sight, so JSON would turn
    // it into {}: here it becomes its id, which every engine service takes. Anything else JSON cannot carry
    // (a Map, a Set, a function, another engine view) is refused with a script error naming where it sits,
    // rather than arriving empty.
    function describeUnpassable(value) {
        if (typeof value === "function") {
            return "a function";
        }
        if (typeof value !== "object") {
            return "a " + typeof value;
        }
        if (proxies.has(value)) {
            return "a Proxy object";
        }
        const proto = Object.getPrototypeOf(value);
        const ctor = proto && Object.prototype.hasOwnProperty.call(proto, "constructor") ? proto.constructor : null;
        const name = typeof ctor === "function" && typeof ctor.name === "string" && ctor.name ? ctor.name : "";
        return name ? (/^[AEIOU]/.test(name) ? "an " : "a ") + name : "an object without data";
    }
    function passableValue(value, where, label, path, parents) {
        if (value === null || value === undefined) {
            return value;
        }
        const type = typeof value;
        if (type === "string" || type === "number" || type === "boolean") {
            return value;
        }
        const refuse = (what) => {
            throw new TypeError(where + " cannot take " + what + " (" + label + (path ? " at " + path : "") +
                "): pass numbers, strings, booleans, null, arrays, plain objects or entities");
        };
        if (type !== "object") {
            refuse(describeUnpassable(value));
        }
        if (value instanceof RuntimeEntity) {
            return value._id;
        }
        if (parents.includes(value)) {
            refuse("a value that contains itself");
        }
        parents.push(value);
        try {
            if (!proxies.has(value) && typeof value.toJSON === "function") {
                const shown = value.toJSON();
                return shown === value ? {} : passableValue(shown, where, label, path, parents);
            }
            if (Array.isArray(value)) {
                const out = [];
                for (let i = 0; i < value.length; i++) {
                    const item = passableValue(value[i], where, label, path + "[" + i + "]", parents);
                    out.push(item === undefined ? null : item);
                }
                return out;
            }
            const keys = Object.keys(value);
            const proto = Object.getPrototypeOf(value);
            if (keys.length === 0 && proto !== Object.prototype && proto !== null) {
                refuse(describeUnpassable(value));
            }
            const out = {};
            for (const key of keys) {
                const item = passableValue(value[key], where, label, path + "." + key, parents);
                if (item !== undefined) {
                    out[key] = item;
                }
            }
            return out;
        } finally {
            parents.pop();
        }
    }
    // The JSON text of one value for `where` ("Save.set"), or throws the script error above.
    function bridgeJson(value, where, name) {
        const passed = passableValue(value, where, name || "value", "", []);
        return JSON.stringify(passed === undefined ? null : passed);
    }
    // The JSON text of a call's arguments, each named by its position.
    function bridgeArgumentsJson(args, where) {
        const out = [];
        for (let i = 0; i < args.length; i++) {
            const item = passableValue(args[i], where, "argument " + (i + 1), "", []);
            out.push(item === undefined ? null : item);
        }
        return JSON.stringify(out);
    }
    // Field writes flushed later: entities become their ids; the rest goes as JSON has it, since a throw here
    // would land in whatever native call flushes.
    function entityIdsReplacer(key, value) {
        return value instanceof RuntimeEntity ? value._id : value;
    }

    const COMPONENT_TOKENS = [
        "Rigidbody2D", "BoxCollider2D", "CircleCollider2D", "CapsuleCollider2D", "PolygonCollider2D",
        "EdgeCollider2D", "CompositeCollider2D", "TilemapCollider2D", "Animator", "Camera2D", "AudioSource",
        "SpriteRenderer", "TextRenderer", "UICanvas", "Anchor", "UIButton", "UIHoverAnimation", "UIPanel",
        "DialogueBox",
    ];

    // ---- live component records --------------------------------------------------------------------------------

    // A component record a script reads is kept here as a plain object while nothing outside JavaScript can
    // have changed it: until the next native call, or the next entry from C++ (which starts a new epoch in
    // T[0]). Writes, nested ones included (`box.size.x = 55`, `layer.tiles[i] = 3`), change that object and
    // mark its top-level field; changed fields are written back before the next native call and at the end
    // of every phase, so a loop over a tilemap's tiles costs no native call per tile.
    let recordEpoch = 0;
    const liveRecords = new Map(); // "{entity id}\n{component id}" -> entry
    let dirtyRecords = [];

    // A component record, or with a null component id the entity's own record (the active scene's view).
    function liveRecord(entityId, componentId) {
        const key = entityId + "\n" + (componentId === null ? "" : componentId);
        let entry = liveRecords.get(key);
        if (!entry) {
            entry = { entityId, componentId, value: null, epoch: -1, stamp: -1, dirty: null };
            liveRecords.set(key, entry);
        }
        return entry;
    }
    function recordValue(entry) {
        if (entry.dirty === null && (entry.epoch !== recordEpoch || entry.stamp !== T[0])) {
            const value =
                entry.componentId === null
                    ? call("entityRead", entry.entityId)
                    : call("componentRead", entry.entityId, entry.componentId);
            entry.value = value;
            entry.epoch = recordEpoch;
            entry.stamp = T[0];
        }
        return entry.value;
    }
    // The fields of an entity record that can be written through the scene's view; the others (id, parent,
    // children) change only through the entity's methods, which keep the scene consistent.
    const ENTITY_FIELDS = new Set(["name", "layer", "tags", "enabled", "components"]);
    function markRecordDirty(entry, field) {
        if (entry.componentId === null && !ENTITY_FIELDS.has(field)) {
            throw new TypeError("An entity's " + field + " cannot be changed through the scene; use the entity's methods");
        }
        if (entry.dirty === null) {
            entry.dirty = new Set();
            dirtyRecords.push(entry);
        }
        entry.dirty.add(field);
    }
    function flushRecords() {
        const pending = dirtyRecords;
        dirtyRecords = [];
        for (const entry of pending) {
            const fields = entry.dirty;
            entry.dirty = null;
            entry.epoch = -1; // read again: the record may have normalised what was written
            for (const field of fields) {
                const value = entry.value ? entry.value[field] : undefined;
                const text = JSON.stringify(value === undefined ? null : value, entityIdsReplacer);
                try {
                    if (entry.componentId === null) {
                        N.entityWrite(entry.entityId, field, text);
                    } else {
                        N.componentWrite(entry.entityId, entry.componentId, field, text);
                    }
                } catch (error) {
                    // The entity went away since the write; there is nothing left to change.
                }
            }
        }
    }
    function forgetRecords(entityIds) {
        const gone = new Set(entityIds);
        for (const [key, entry] of liveRecords) {
            if (gone.has(entry.entityId)) {
                liveRecords.delete(key);
            }
        }
    }
    function plainValue(value) {
        return value !== null && typeof value === "object" ? JSON.parse(JSON.stringify(value)) : value;
    }

    // The value at `path` in the record, or undefined when the path no longer leads anywhere.
    function valueAt(entry, path) {
        let value = recordValue(entry);
        for (const key of path) {
            if (value === null || typeof value !== "object") {
                return undefined;
            }
            value = value[key];
        }
        return value;
    }

    // A live view of the record (path []) or of an object or array inside it.
    function componentView(entityId, componentId) {
        return liveView(liveRecord(entityId, componentId), [], false);
    }
    function liveView(entry, path, isArray) {
        const container = () => {
            const value = valueAt(entry, path);
            return value !== null && typeof value === "object" ? value : null;
        };
        return new Proxy(isArray ? [] : {}, {
            get(target, key) {
                if (key === "toJSON") {
                    return () => plainValue(valueAt(entry, path));
                }
                const object = container();
                if (object === null) {
                    return undefined;
                }
                const value = object[key];
                if (value !== null && typeof value === "object" && Object.prototype.hasOwnProperty.call(object, key)) {
                    return liveView(entry, path.concat([key]), Array.isArray(value));
                }
                return value;
            },
            set(target, key, value) {
                const object = container();
                if (object !== null && typeof key === "string") {
                    const field = path.length > 0 ? path[0] : key;
                    markRecordDirty(entry, field); // first: a field that cannot be written throws untouched
                    object[key] = plainValue(value);
                }
                return true;
            },
            deleteProperty(target, key) {
                const object = container();
                if (object !== null && typeof key === "string" && key in object) {
                    markRecordDirty(entry, path.length > 0 ? path[0] : key);
                    delete object[key];
                }
                return true;
            },
            has(target, key) {
                const object = container();
                return object !== null && key in object;
            },
            ownKeys(target) {
                const object = container();
                const keys = object === null ? [] : Reflect.ownKeys(object);
                if (Array.isArray(target) && !keys.includes("length")) {
                    keys.push("length");
                }
                return keys;
            },
            getOwnPropertyDescriptor(target, key) {
                const object = container();
                if (key === "length" && Array.isArray(target)) {
                    return { value: object ? object.length : 0, writable: true, enumerable: false, configurable: false };
                }
                const descriptor = object === null ? undefined : Reflect.getOwnPropertyDescriptor(object, key);
                if (descriptor) {
                    descriptor.configurable = true;
                }
                return descriptor;
            },
        });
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
            call("entityAddComponent", this._id, bridgeJson(component, "addComponent", "component"));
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
        const templateJson = bridgeJson(template, "instantiate", "template");
        const id = call("entityInstantiate", entityId, templateJson, JSON.stringify(options));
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
            call("colliderSet", this._entityId, this._colliderId, field, bridgeJson(value, "Collider2D." + field));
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
            return this._linked("oneWayDirection");
        }
        set oneWayDirection(value) {
            this._set("oneWayDirection", { x: vx(value), y: vy(value) });
        }
        get offset() {
            return this._linked("offset");
        }
        // A vector linked to a field: writing its x or y writes the collider.
        _linked(field) {
            return new Vector2(0, 0, {
                read: () => {
                    const pair = this._get(field);
                    return pair ? { x: pair[0], y: pair[1] } : { x: 0, y: 0 };
                },
                write: (value) => this._set(field, { x: value.x, y: value.y }),
            });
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
            // numbers: normal, relative velocity, then (point, normal, separation) per contact.
            const n = data.numbers;
            const contacts = [];
            for (let i = 4; i + 4 < n.length; i += 5) {
                contacts.push({ point: new Vector2(n[i], n[i + 1]), normal: new Vector2(n[i + 2], n[i + 3]), separation: n[i + 4] });
            }
            Object.defineProperty(event, "contacts", { value: contacts, enumerable: true });
            Object.defineProperty(event, "normal", { value: new Vector2(n[0], n[1]), enumerable: true });
            Object.defineProperty(event, "relativeVelocity", { value: new Vector2(n[2], n[3]), enumerable: true });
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
