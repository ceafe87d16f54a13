#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zantu::scripts {

/// One script to compile: the parts of a script asset the compiler reads.
struct ScriptCompileInput {
    std::string assetId;
    /// The asset's file name, such as "scripts/Player.ts".
    std::string name;
    std::string sourceText;
};

/// A 2D value stored for an inspector field.
struct ScriptVector2 {
    double x = 0;
    double y = 0;

    bool operator==(const ScriptVector2&) const = default;
};

/// The default of an inspector field: null, a number, a text, a boolean or {x, y}.
using ScriptPropertyValue = std::variant<std::monostate, double, std::string, bool, ScriptVector2>;

/// One inspector field of a script, read from its `@property` declaration.
struct ScriptPropertyMetadata {
    std::string name;
    std::string label;
    /// A property kind: "number", "string", "boolean", "vector2", "color", "enum", "entity", "prefab", "texture",
    /// "audio" or "asset".
    std::string type;
    ScriptPropertyValue defaultValue;
    std::optional<double> min;
    std::optional<double> max;
    std::optional<double> step;
    std::optional<std::vector<std::string>> options;

    bool operator==(const ScriptPropertyMetadata&) const = default;
};

/// The source map stored with a compiled script (version 3).
struct ScriptSourceMap {
    int version = 3;
    std::string file;
    std::vector<std::string> sources;
    std::vector<std::string> sourcesContent;
    std::vector<std::string> names;
    std::string mappings;
};

/// A compiler message with its place in the source. Lines and columns count from 1; 0 when the message has no
/// position.
struct ScriptDiagnostic {
    std::string message;
    /// "error", "warning", "suggestion" or "info".
    std::string category = "error";
    int code = 0;
    /// TypeScript marks the code unnecessary (unused): such a diagnostic is at most a warning.
    bool unnecessary = false;
    /// The script's name ("scripts/Player.ts"); for problems inside the engine's own declarations, their path.
    std::string file;
    int line = 0;
    int column = 0;
    int endLine = 0;
    int endColumn = 0;
};

/// What compiling one script produces: the fields the compiler writes on a script asset.
struct ScriptCompileResult {
    std::string assetId;
    std::string name;
    /// The module text the runtime evaluates; absent when there is at least one diagnostic.
    std::optional<std::string> compiledSource;
    /// The diagnostics' message texts; empty when the script compiled cleanly.
    std::vector<std::string> diagnostics;
    /// The same diagnostics with their positions, for problem lists.
    std::vector<ScriptDiagnostic> diagnosticDetails;
    std::vector<ScriptPropertyMetadata> scriptProperties;
    std::optional<ScriptSourceMap> sourceMap;
    /// True when the compiler itself failed (it could not be loaded, threw or ran out of time) rather than
    /// reporting on the script: then only `compiledSource` (absent) and `diagnostics` apply, and the asset keeps
    /// its other fields.
    bool compilerFailed = false;
};

/// A script in a type check: its asset name and its text.
struct ScriptSource {
    std::string name;
    std::string text;
};

/// The outcome of type-checking scripts against the engine's declarations.
struct ScriptTypeCheckResult {
    std::vector<ScriptDiagnostic> diagnostics;
};

} // namespace zantu::scripts
