#pragma once

#include "engine/assets/scriptDataUrl.h"
#include "scripts/compiler/ScriptCompilation.h"
#include "shared/types/project.h"

#include <functional>
#include <string>
#include <string_view>

namespace zantu::editor {

/// Compiles one starter script (the script compiler in the program, a stand-in in tests).
using StarterScriptCompiler = std::function<scripts::ScriptCompileResult(const scripts::ScriptCompileInput&)>;

/// Creates a new project from a template the way the template chooser does: the template's project, renamed
/// ("Platformer Game", "Top-Down Game"), its built-in controllers replaced by TypeScript starter scripts made from
/// the script templates and compiled, with the follow camera driven by its script. The empty template has no
/// scripts. Throws std::runtime_error with the user-facing text when a starter script does not compile ("{name}
/// starter script failed to compile: ...") or a starter entity is missing ("Starter project entity {name} was
/// not found"). The result has passed project loading.
ProjectPtr createTemplateProject(std::string_view templateId, const StarterScriptCompiler& compile);

/// The steps after the template's project is made, applied to a given one (tests hand in a damaged template).
ProjectPtr addStarterScripts(const ProjectData& project, std::string_view templateId,
                             const StarterScriptCompiler& compile);

} // namespace zantu::editor
