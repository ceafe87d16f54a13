#pragma once

#include "scripts/compiler/ScriptCompilation.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zantu::scripts {

/// A place in a script: its name ("scripts/Player.ts", or "engine/..." for the engine's declarations), a line
/// and a character, both counted from 0, characters in UTF-16 units.
struct ScriptPlace {
    std::string file;
    int line = 0;
    int character = 0;
    bool operator==(const ScriptPlace&) const = default;
};

/// One completion offered at a place.
struct ScriptCompletion {
    std::string name;
    /// TypeScript's kind word: "method", "property", "class", "keyword", ...
    std::string kind;
};

/// TypeScript's language service over the scripts a user is editing, for the code editor: diagnostics,
/// completions, quick info, definitions and references. It runs in a JavaScriptCore runtime of its own on a worker
/// thread of its own (neither the UI nor the compiler waits for it), loaded as soon as the service is made.
///
/// Every request carries the project's scripts as they are now (the service keeps what did not change). Requests
/// of one kind supersede each other: one waiting when a newer one of its kind comes is dropped, and a running one
/// is cancelled through TypeScript's cancellation token. Dropped, cancelled and failed requests are never
/// answered. Answers come on the worker thread (a UI posts them on to its own).
class ScriptLanguageService {
public:
    ScriptLanguageService();
    /// Stops the worker; a request in progress is abandoned.
    ~ScriptLanguageService();
    ScriptLanguageService(const ScriptLanguageService&) = delete;
    ScriptLanguageService& operator=(const ScriptLanguageService&) = delete;

    /// Every diagnostic of every script, with the code editor's options.
    void diagnostics(std::vector<ScriptSource> scripts, std::function<void(std::vector<ScriptDiagnostic>)> done);
    /// What may be typed at a place (at most 400, best first).
    void completions(std::vector<ScriptSource> scripts, ScriptPlace at,
                     std::function<void(std::vector<ScriptCompletion>)> done);
    /// The signature and documentation of the symbol at a place; empty when there is none.
    void quickInfo(std::vector<ScriptSource> scripts, ScriptPlace at, std::function<void(std::string)> done);
    /// Where the symbol at a place is defined.
    void definition(std::vector<ScriptSource> scripts, ScriptPlace at,
                    std::function<void(std::vector<ScriptPlace>)> done);
    /// Every use of the symbol at a place, across the scripts.
    void references(std::vector<ScriptSource> scripts, ScriptPlace at,
                    std::function<void(std::vector<ScriptPlace>)> done);

    /// Renames the symbol at a place across the scripts: the new text of every script that changes, or the reason
    /// it cannot be renamed (`error` not empty).
    void rename(std::vector<ScriptSource> scripts, ScriptPlace at, std::string newName,
                std::function<void(std::vector<ScriptSource> edits, std::string error)> done);

private:
    struct Worker;
    std::unique_ptr<Worker> m_worker;
};

} // namespace zantu::scripts
