#pragma once

#include "scripts/compiler/ScriptCompilation.h"
#include "shared/types/project.h"

namespace zantu::scripts {

class ScriptCompiler;

/// Whether the asset is a script with source text to compile (compiled-only scripts have none).
bool hasScriptSource(const AssetData& asset);

/// The asset with a compile result written on it: compiled module, diagnostics, inspector properties and
/// source map. When the compiler itself failed, only the compiled module (dropped) and the diagnostics change.
AssetPtr withCompileResult(const AssetData& asset, const ScriptCompileResult& result);

/// Which script assets `compileProjectScripts` compiles.
enum class ScriptRecompile {
    /// Every script asset with source text, so the code that runs is always the code a user can read.
    EveryScriptWithSource,
    /// Only those whose file changed on disk or that have no compiled output.
    ChangedOrUncompiled,
};

/// Compiles the project's script assets concurrently on the compiler's worker and waits for all. Assets without
/// source text (a portable game's compiled-only scripts) are kept as stored. Returns the project itself when
/// nothing was compiled; otherwise a new project sharing every other record.
ProjectPtr compileProjectScripts(ScriptCompiler& compiler, const ProjectPtr& project, ScriptRecompile which);

} // namespace zantu::scripts
