#pragma once

#include "runtime/core/RuntimeSystems.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace zantu::runtime {

/// How the script system of a runtime is set up.
struct ScriptSystemOptions {
    /// How long one frame phase (all `update` calls, all `fixedUpdate` calls of a step, the timers, one
    /// event dispatch) may run in scripts before the running hook is stopped and reported; zero or less
    /// means no limit.
    std::chrono::duration<double> timeLimit{5.0};
    /// The most memory (bytes) the game's scripts may hold; past it the running hook is stopped and reported as
    /// out of memory. Zero means no limit.
    std::size_t heapLimitBytes = std::size_t{1} << 30;
};

/// The game's script system on JavaScriptCore: one instance per Script component, bound to its entity and
/// the runtime's services, driven through the lifecycle hooks. Every call into user code is guarded and
/// reported against the script, entity and hook.
std::unique_ptr<RuntimeScripts> makeScriptSystem(const ScriptSetup& setup, const ScriptSystemOptions& options = {});

/// The maker a host plugs into `RuntimeSystemFactories::scripts`.
std::function<std::unique_ptr<RuntimeScripts>(const ScriptSetup&)>
makeScriptSystemFactory(ScriptSystemOptions options = {});

} // namespace zantu::runtime
