// Names every game script sees without importing them: the runtime passes them to each script module.

/** The script's console: `log` and `info` write at info level, `warn` at warning level, `error` at error level. */
declare const console: {
    log(...values: unknown[]): void;
    info(...values: unknown[]): void;
    warn(...values: unknown[]): void;
    error(...values: unknown[]): void;
};

/** The base class of game scripts (the same as the engine module's `Script`). */
declare const Script: typeof import("../index").Script;
type Script = import("../index").Script;

/** Input actions and devices. */
declare const Input: import("../index").InputReader;

/** Scene loading. */
declare const SceneManager: import("../index").RuntimeSceneManager;

/** Copies an entity record or a prefab into the active scene. */
declare function instantiate(
    template: import("../index").InstantiateTemplate,
    positionOrOptions?: import("../index").Vector2Like | import("../index").InstantiateOptions,
): import("../index").RuntimeEntity;

/** Destroys the target, or the calling script's own entity. */
declare function destroy(target?: import("../index").RuntimeEntity): void;

/** The script module: assign `module.exports` or `exports.default`. */
declare const module: { exports: any };
declare const exports: any;
/** "@engine/runtime", or another script by relative path. */
declare function require(specifier: string): any;
/** The script's asset name, such as "scripts/Player.ts". */
declare const __filename: string;
/** The folder part of the asset name; "" at the top level. */
declare const __dirname: string;
