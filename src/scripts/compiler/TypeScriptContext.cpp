/*
 * Hosts the TypeScript compiler in a JavaScript runtime of its own and exchanges plain strings
 * with it. Construction installs two host functions, evaluates the compiler and then its driver
 * script, and keeps the driver's two entry functions. Later requests go through one call helper,
 * which restarts the clock that the polling handler measures against and turns a script error into
 * std::runtime_error. That handler and the driver's own cancellation query both consult the
 * caller's cancelled function, so work can end early from either side.
 */
#include "scripts/compiler/TypeScriptContext.h"

#include "runtime/scripting/jsc/JsRuntime.h"
#include "zantu_scripts_resources.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace zantu::scripts {
namespace {

using Clock = std::chrono::steady_clock;

/// How often a running compile checks for cancellation and its time limit.
constexpr std::chrono::milliseconds kPollPeriod{50};

} // namespace

struct TypeScriptContext::Impl {
    TypeScriptContextOptions options;
    // The order of these members matters: they are destroyed in reverse, so the function values go
    // before the context and the context before its runtime.
    js::JsRuntime runtime;
    js::JsContext context{runtime};
    js::JsValue compileScript;
    js::JsValue checkTypes;
    // Restarted before each load and each call, so the time limit covers one piece of work and not
    // the life of the context.
    Clock::time_point workStart = Clock::now();
    bool cancelledNow = false;

    explicit Impl(TypeScriptContextOptions opts) : options(std::move(opts)) {
        // A short period lets cancellation end work quickly; the handler itself enforces the real limit.
        runtime.setExecutionTimeLimit(kPollPeriod, [this] {
            // Remembered because the runtime reports a cancelled run and an overlong one alike as
            // timed out; failureMessage() uses it to tell them apart. The cancelled function is
            // optional, and calling an empty one would throw.
            cancelledNow = options.cancelled && options.cancelled();
            return cancelledNow || Clock::now() - workStart > options.timeLimit;
        });
        context.globalObject().setProperty(
            "zantuReadResource", context.function("zantuReadResource", [](const js::JsCall& call) {
                const resources::ResourceEntry* entry = resources::scriptResources().find(call.argument(0).toString());
                // An unknown name gives the script undefined instead of an error, so the driver
                // can test whether a resource exists.
                return entry ? call.context.string(resources::decompress(*entry)) : call.context.undefined();
            }));
        // The language service's cancellation token asks this, so a superseded request ends at TypeScript's next
        // check rather than at the next polling trap.
        context.globalObject().setProperty("zantuCancelled", context.function("zantuCancelled", [this](const js::JsCall& call) {
            return call.context.boolean(options.cancelled && options.cancelled());
        }));
        // The host functions are already in place and the compiler comes before the driver, so the
        // driver can reach all of them while it is being evaluated.
        load("typescript/typescript.js", "zantu://typescript/typescript.js");
        load("scripts/script-compiler.js", "zantu://typescript/script-compiler.js");
        compileScript = context.globalObject().property("zantuCompileScript");
        checkTypes = context.globalObject().property("zantuCheckTypes");
        // Checked at start so that a driver lacking an entry function fails the construction and
        // not the first request.
        if (!compileScript.isFunction() || !checkTypes.isFunction()) {
            throw std::runtime_error("The TypeScript compiler could not be started: its driver is incomplete");
        }
    }

    void load(const char* resource, const char* url) {
        workStart = Clock::now();
        const js::JsResult result =
            context.evaluate(resources::readResource(resources::scriptResources(), resource), url);
        if (!result.ok()) {
            throw std::runtime_error("The TypeScript compiler could not be loaded: " + failureMessage(*result.error));
        }
    }

    std::string failureMessage(const js::JsError& error) const {
        if (!error.timedOut) {
            return error.message;
        }
        // Tested before the time limit is blamed: a run stopped by cancellation may have lasted
        // only a moment.
        if (cancelledNow) {
            return "The script compiler was stopped";
        }
        // The cast drops fractions, so a limit of 2.5 is reported as 2 seconds.
        return "TypeScript took longer than " + std::to_string(static_cast<int>(options.timeLimit.count())) +
               " seconds and was stopped";
    }

    std::string call(const js::JsValue& function, std::vector<js::JsValue> arguments) {
        // Without this restart, the time since the previous request would count against this one.
        workStart = Clock::now();
        const js::JsResult result = function.call(arguments);
        if (!result.ok()) {
            throw std::runtime_error(failureMessage(*result.error));
        }
        return result.value.toString();
    }
};

TypeScriptContext::TypeScriptContext(TypeScriptContextOptions options)
    : m_impl(std::make_unique<Impl>(std::move(options))) {}

TypeScriptContext::~TypeScriptContext() = default;

std::string TypeScriptContext::transpile(std::string_view fileName, std::string_view sourceText) {
    return m_impl->call(m_impl->compileScript, {m_impl->context.string(fileName), m_impl->context.string(sourceText)});
}

std::string TypeScriptContext::checkTypes(const std::vector<ScriptSource>& scripts) {
    // All scripts cross into JavaScript as one JSON text, such as
    // [{"name":"scripts/Player.ts","text":"..."}], so the driver sees them together as one
    // program. An empty list is sent as [].
    nlohmann::json files = nlohmann::json::array();
    for (const ScriptSource& script : scripts) {
        // The library reads a list of pairs that each begin with a string as an object, so this
        // adds one object with two keys.
        files.push_back({{"name", script.name}, {"text", script.text}});
    }
    // Invalid UTF-8 in a script becomes U+FFFD rather than failing the whole check.
    const std::string text = files.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return m_impl->call(m_impl->checkTypes, {m_impl->context.string(text)});
}

std::string TypeScriptContext::callDriver(std::string_view function, const std::vector<std::string>& arguments) {
    const js::JsValue callee = m_impl->context.globalObject().property(std::string(function));
    // Checked before the call so that the error names the missing function.
    if (!callee.isFunction()) {
        throw std::runtime_error("The TypeScript driver has no function " + std::string(function));
    }
    std::vector<js::JsValue> values;
    values.reserve(arguments.size());
    for (const std::string& argument : arguments) {
        values.push_back(m_impl->context.string(argument));
    }
    return m_impl->call(callee, std::move(values));
}

} // namespace zantu::scripts
