#pragma once

#include "editor/store/ScriptEditorStore.h"
#include "scripts/compiler/ScriptCompilation.h"

#include <QObject>

#include <functional>

namespace zantu::editor {

/// Runs `action` on the thread of `context` (the UI thread for widgets), unless `context` is gone by then. Answers
/// of the compiler and the language service come on their worker threads and reach the UI through this.
void postTo(QObject* context, std::function<void()> action);

/// A TypeScript diagnostic as a problem of the workspace (its asset id left for the caller).
ScriptProblem problemOf(const scripts::ScriptDiagnostic& diagnostic);

} // namespace zantu::editor
