/*
 * Queues work onto the thread a QObject belongs to, and turns TypeScript diagnostics into
 * workspace problems with usable positions.
 */
#include "editor/scriptworkspace/workspaceSupport.h"

#include <QPointer>

#include <algorithm>

namespace zantu::editor {

void postTo(QObject* context, std::function<void()> action) {
    // The context must still exist at this point; the guard covers only its deletion while the
    // action waits in the queue.
    QPointer<QObject> guard(context);
    QMetaObject::invokeMethod(
        context,
        [guard, action = std::move(action)] {
            if (guard) {
                action();
            }
        },
        Qt::QueuedConnection);
}

ScriptProblem problemOf(const scripts::ScriptDiagnostic& diagnostic) {
    ScriptProblem problem;
    problem.message = diagnostic.message;
    // TypeScript's suggestions and messages are information; errors and warnings keep their weight.
    problem.severity =
        diagnostic.category == "error" || diagnostic.category == "warning" ? diagnostic.category : std::string("info");
    problem.startLine = std::max(1, diagnostic.line);
    problem.startColumn = std::max(1, diagnostic.column);
    // The end line never precedes the start: start 7 with end 0 becomes 7 to 7.
    problem.endLine = std::max(problem.startLine, diagnostic.endLine);
    problem.endColumn = std::max(1, diagnostic.endColumn);
    problem.code = std::to_string(diagnostic.code);
    return problem;
}

} // namespace zantu::editor
