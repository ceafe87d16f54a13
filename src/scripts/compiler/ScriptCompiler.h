#pragma once

#include "scripts/compiler/ScriptCompilation.h"

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zantu::scripts {

/// Settings of a ScriptCompiler.
struct ScriptCompilerOptions {
    /// How long one compile or type check may run before it is stopped and reported as failed.
    std::chrono::duration<double> timeLimit = std::chrono::seconds(30);
};

/// The script compiler service: the official TypeScript compiler running in JavaScriptCore on a worker thread of
/// its own, loaded and warmed as soon as the service is made, so the first real compile is fast. Requests are
/// served in order. Every method may be called from any thread; callbacks run on the worker thread (a UI posts
/// them on to its own thread).
class ScriptCompiler {
public:
    explicit ScriptCompiler(ScriptCompilerOptions options = {});
    /// Stops the worker: work in progress is abandoned within milliseconds, and waiting requests are answered
    /// as failed ("The script compiler was stopped").
    ~ScriptCompiler();
    ScriptCompiler(const ScriptCompiler&) = delete;
    ScriptCompiler& operator=(const ScriptCompiler&) = delete;

    /// Compiles one script (see compileScriptAsset()). Never fails: problems come back as diagnostics.
    std::future<ScriptCompileResult> compileScriptAsset(ScriptCompileInput input);
    /// The same, answered through a callback on the worker thread.
    void compileScriptAsset(ScriptCompileInput input, std::function<void(ScriptCompileResult)> done);
    /// The same, waiting for the answer.
    ScriptCompileResult compileScriptAssetNow(ScriptCompileInput input);

    /// Type-checks scripts as one program against the engine's declarations, with the code editor's compiler
    /// options. The future holds std::runtime_error when the compiler fails.
    std::future<ScriptTypeCheckResult> checkTypes(std::vector<ScriptSource> scripts);
    /// The same, answered through callbacks on the worker thread: `done` with the result, or `failed` with the
    /// reason when the compiler fails.
    void checkTypes(std::vector<ScriptSource> scripts, std::function<void(ScriptTypeCheckResult)> done,
                    std::function<void(const std::string&)> failed);
    /// The same, waiting for the answer; throws std::runtime_error when the compiler fails.
    ScriptTypeCheckResult checkTypesNow(std::vector<ScriptSource> scripts);

    /// Waits until the compiler is loaded and warm. Returns the reason when it could not be loaded (every
    /// compile then fails with that reason), or nothing when it is ready.
    std::optional<std::string> waitUntilReady();

private:
    struct Worker;
    std::unique_ptr<Worker> m_worker;
};

} // namespace zantu::scripts
