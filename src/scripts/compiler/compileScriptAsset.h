#pragma once

#include "scripts/compiler/ScriptCompilation.h"

#include <string>
#include <string_view>
#include <vector>

namespace zantu::scripts {

class TypeScriptContext;

/// Compiles one script into the module the runtime evaluates: transpiles the single file without type checking
/// (CommonJS, ES2022, legacy decorators, class fields assigned in the constructor, a source map whose source is
/// "zantu://scripts/{name}" and that carries the source text), lists the diagnostics with nested message chains
/// flattened by line breaks, and extracts the inspector properties from the syntax tree. `compiledSource` is
/// present only when there is no diagnostic. Never throws: a compiler failure becomes the single diagnostic
/// (its message, or "TypeScript compilation failed") and sets `compilerFailed`.
ScriptCompileResult compileScriptAsset(TypeScriptContext& typescript, const ScriptCompileInput& input);

/// The result for a script that could not be compiled at all (the compiler failed to load or threw).
ScriptCompileResult failedCompileResult(const ScriptCompileInput& input, std::string_view message);

/// Type-checks scripts as one program against the engine's declarations, with the code editor's options.
/// Throws std::runtime_error when the compiler fails.
ScriptTypeCheckResult checkScriptTypes(TypeScriptContext& typescript, const std::vector<ScriptSource>& scripts);

/// Reads the driver's JSON list of diagnostics; unused code is at most a warning.
std::vector<ScriptDiagnostic> readDiagnostics(std::string_view answer);

/// Removes every line that is a source-map reference comment ("//# sourceMappingURL=...") and trailing white
/// space: the module text the runtime stores.
std::string stripSourceMapComments(std::string_view output);

} // namespace zantu::scripts
