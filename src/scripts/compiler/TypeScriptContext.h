#pragma once

#include "scripts/compiler/ScriptCompilation.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zantu::scripts {

/// Settings of a TypeScriptContext.
struct TypeScriptContextOptions {
    /// How long one compile or type check may run before it is stopped and reported as failed.
    std::chrono::duration<double> timeLimit = std::chrono::seconds(30);
    /// Polled while JavaScript runs (every few milliseconds); returning true abandons the current work at once.
    std::function<bool()> cancelled;
};

/// The official TypeScript compiler loaded into a JavaScriptCore runtime of its own, with the script compiler's
/// JavaScript side. Everything happens on the thread that made it; ScriptCompiler runs one on its worker.
class TypeScriptContext {
public:
    /// Loads the embedded typescript.js and the compiler driver. Throws std::runtime_error saying why when either
    /// cannot be loaded.
    explicit TypeScriptContext(TypeScriptContextOptions options = {});
    ~TypeScriptContext();
    TypeScriptContext(const TypeScriptContext&) = delete;
    TypeScriptContext& operator=(const TypeScriptContext&) = delete;

    /// Transpiles one script and extracts its inspector properties; returns the driver's JSON answer (output
    /// text, source map, diagnostics, properties). Throws std::runtime_error with the failure's message.
    std::string transpile(std::string_view fileName, std::string_view sourceText);

    /// Type-checks scripts as one program against the engine declarations and the ES2022 library; returns the
    /// driver's JSON list of diagnostics. Throws std::runtime_error with the failure's message.
    std::string checkTypes(const std::vector<ScriptSource>& scripts);

    /// Calls a global function of the driver with text arguments and returns its text answer (the code editor's
    /// language service functions). Throws std::runtime_error with the failure's message.
    std::string callDriver(std::string_view function, const std::vector<std::string>& arguments);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace zantu::scripts
