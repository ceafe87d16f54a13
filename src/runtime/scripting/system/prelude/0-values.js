// The engine side of game scripts, run once in each game runtime's JavaScript context. It is evaluated as a
// function of the native bindings `N` and returns the object the C++ script system drives (`Z` below).
//
// Hot paths stay in JavaScript: the C++ side enters once per frame phase (`runPhase`) and the loop over
// the instances, the guard around each hook and the start-if-needed rule all run here.
//
// The prelude is split over the files of this folder, joined in name order at build time.
(function (N) {
    "use strict";

    // The engine's own references to the built-ins it uses: a script that replaces a global (globalThis.Object
    // = ...) changes what its own code sees, not the engine's.
    const { Object, Array, Math, JSON, String, Number, Error, TypeError, Map, Set, WeakSet, Symbol, Reflect,
        Function, Float64Array, Proxy } = globalThis;
    const symbolText = Function.prototype.call.bind(Symbol.prototype.toString);

    // Proxies made by scripts, so error reports can describe a thrown one without running its traps (nothing
    // else tells a proxy from its target). Scripts see a Proxy constructor that behaves as the original.
    const proxies = new WeakSet();
    {
        const originalRevocable = Proxy.revocable;
        const revocable = function revocable(target, handler) {
            const made = originalRevocable(target, handler);
            proxies.add(made.proxy);
            return made;
        };
        globalThis.Proxy = new Proxy(Proxy, {
            construct(target, args, newTarget) {
                const made = Reflect.construct(target, args, newTarget);
                proxies.add(made);
                return made;
            },
            get(target, key, receiver) {
                return key === "revocable" ? revocable : Reflect.get(target, key, receiver);
            },
        });
    }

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
        return !proxies.has(value) && value instanceof Error;
    }

    // What a thrown value that is not an Error says: its own text for a string, else "threw" and a description
    // (a proxy's traps never run).
    function thrownText(value) {
        const type = typeof value;
        if (type === "string") {
            return value;
        }
        if (type === "symbol") {
            return "threw " + symbolText(value);
        }
        if (value === null || (type !== "object" && type !== "function")) {
            return "threw " + String(value);
        }
        if (proxies.has(value)) {
            return "threw a Proxy object";
        }
        return "threw " + (type === "function" ? "a function" : formatValues([value]));
    }

    // Reports a caught exception against a script (its asset, or none for built-ins), entity and method. Reading
    // the exception may run the script's own code (getters, toJSON), which must not end the report.
    function report(assetId, entityName, method, error) {
        let message;
        let stack = "";
        try {
            const isError = !proxies.has(error) && isErrorObject(error);
            message = isError ? String(error.message === undefined ? "" : error.message) : thrownText(error);
            stack = isError && error.stack !== undefined ? String(error.stack) : "";
        } catch (failure) {
            message = "threw a value that could not be shown";
        }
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

    // x and y are own enumerable fields, so a vector copies, spreads and serialises as {x, y}. A linked
    // vector (read and write functions in `binding`) has them as own enumerable accessors instead.
    const LINKED_XY = {
        x: {
            get() {
                return vx(this._binding.read());
            },
            set(value) {
                this._binding.write({ x: Number(value), y: vy(this._binding.read()) });
            },
            enumerable: true,
            configurable: true,
        },
        y: {
            get() {
                return vy(this._binding.read());
            },
            set(value) {
                this._binding.write({ x: vx(this._binding.read()), y: Number(value) });
            },
            enumerable: true,
            configurable: true,
        },
    };

    class Vector2 {
        constructor(x = 0, y = 0, binding) {
            if (binding) {
                Object.defineProperty(this, "_binding", { value: binding });
                if (typeof binding === "object") {
                    Object.defineProperties(this, LINKED_XY);
                }
            } else {
                this.x = Number(x);
                this.y = Number(y);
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
                this.x = x;
                this.y = y;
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
