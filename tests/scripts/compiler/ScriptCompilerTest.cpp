/*
 * Drives the service that compiles and type-checks TypeScript away from the calling thread and
 * answers through futures or a callback. All cases but the shutdown one use a single shared
 * compiler, so a request that broke it would show in later ones; the shutdown case destroys its
 * compiler and so builds its own. The type-check cases pin down the positions, categories, codes
 * and joined messages that a caller gets back.
 */
#include "scripts/compiler/ScriptCompiler.h"

#include "sharedCompiler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace zantu::scripts {
namespace {

using namespace std::chrono_literals;
using testing::sharedCompiler;

// Asset id, path and class name come from `name`, so a result can be matched to its request, and
// `speed` puts a number in the output to search for.
ScriptCompileInput script(const std::string& name, int speed = 1) {
    return {"asset_" + name, "scripts/" + name + ".ts",
            "export default class " + name + " {\n    speed = " + std::to_string(speed) + ";\n}\n"};
}

TEST(ScriptCompiler, LoadsAndWarmsUpAtStart) {
    // Waiting first keeps start-up time out of the measurement below.
    EXPECT_EQ(sharedCompiler().waitUntilReady(), std::nullopt);
    // Once warm, a small script compiles quickly.
    const auto start = std::chrono::steady_clock::now();
    const ScriptCompileResult result = sharedCompiler().compileScriptAssetNow(script("Quick"));
    EXPECT_TRUE(result.compiledSource.has_value());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

TEST(ScriptCompiler, CallbacksArriveOnTheWorkerThread) {
    std::promise<std::thread::id> where;
    std::promise<ScriptCompileResult> what;
    sharedCompiler().compileScriptAsset(script("Callback"), [&](ScriptCompileResult result) {
        where.set_value(std::this_thread::get_id());
        what.set_value(std::move(result));
    });
    // get() blocks until the callback has set its value, so the promises it captured by reference
    // are still alive when it uses them.
    EXPECT_NE(where.get_future().get(), std::this_thread::get_id());
    EXPECT_EQ(what.get_future().get().name, "scripts/Callback.ts");
}

TEST(ScriptCompiler, ServesRequestsFromManyThreads) {
    std::vector<std::thread> threads;
    std::vector<std::future<ScriptCompileResult>> futures(12);
    std::mutex mutex;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 3; ++i) {
                // The request is made outside the lock so that the threads overlap in the
                // compiler; the lock covers just the store. The vector has its 12 slots from the
                // start and does not reallocate.
                auto future = sharedCompiler().compileScriptAsset(script("Many" + std::to_string(t * 3 + i), i));
                std::lock_guard lock(mutex);
                futures[static_cast<std::size_t>(t * 3 + i)] = std::move(future);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (std::size_t i = 0; i < futures.size(); ++i) {
        const ScriptCompileResult result = futures[i].get();
        EXPECT_EQ(result.name, "scripts/Many" + std::to_string(i) + ".ts");
        ASSERT_TRUE(result.compiledSource.has_value());
        // Slot n was compiled with speed n % 3: slot 7 is thread 2 with i = 1, so its code must
        // hold "this.speed = 1". This ties the result to its own source and not just to its name.
        EXPECT_NE(result.compiledSource->find("this.speed = " + std::to_string(i % 3)), std::string::npos);
    }
}

TEST(ScriptCompiler, ACallbackThatThrowsDoesNotStopTheCompiler) {
    // An exception that leaves a thread's function ends the process, so the throw has to be caught
    // around the callback. The next request shows that the worker still takes work.
    sharedCompiler().compileScriptAsset(script("Thrower"),
                                        [](ScriptCompileResult) { throw std::runtime_error("caller bug"); });
    EXPECT_TRUE(sharedCompiler().compileScriptAssetNow(script("After")).compiledSource.has_value());
}

TEST(ScriptCompiler, StoppingAnswersEveryWaitingRequest) {
    std::vector<std::future<ScriptCompileResult>> futures;
    std::vector<std::future<ScriptTypeCheckResult>> checks;
    const auto start = std::chrono::steady_clock::now();
    {
        // The scope ends right after the requests are made, so the destructor has to answer those
        // still waiting. The futures live outside it because they are read once the compiler is
        // gone.
        ScriptCompiler compiler;
        for (int i = 0; i < 10; ++i) {
            futures.push_back(compiler.compileScriptAsset(script("Pending" + std::to_string(i))));
        }
        checks.push_back(compiler.checkTypes({{"scripts/A.ts", "export {};"}}));
    }
    // Destroying the compiler neither hangs nor leaves a request unanswered.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    for (auto& future : futures) {
        // Readiness is checked before get(), which would block on an unanswered request. Some
        // requests may finish before the stop, so both outcomes are accepted, but one without code
        // must carry a single diagnostic that mentions the stop.
        ASSERT_EQ(future.wait_for(0s), std::future_status::ready);
        const ScriptCompileResult result = future.get();
        if (!result.compiledSource) {
            EXPECT_TRUE(result.compilerFailed);
            ASSERT_EQ(result.diagnostics.size(), 1u);
            EXPECT_NE(result.diagnostics[0].find("stopped"), std::string::npos) << result.diagnostics[0];
        }
    }
    ASSERT_EQ(checks[0].wait_for(0s), std::future_status::ready);
}

TEST(ScriptCompiler, TypeChecksReportPositionsAndFlattenedMessages) {
    const char* source = R"(import { Script } from "@engine/runtime";

export default class Mover extends Script {
    update(delta: number): void {
        this.entity.setVelocity("fast", delta);
        const target: { x: number; y: { z: string } } = { x: 1, y: { z: 2 } };
        void target;
    }
}
)";
    const ScriptTypeCheckResult result = sharedCompiler().checkTypesNow({{"scripts/Mover.ts", source}});
    ASSERT_EQ(result.diagnostics.size(), 2u);
    const ScriptDiagnostic& wrongArgument = result.diagnostics[0];
    EXPECT_EQ(wrongArgument.file, "scripts/Mover.ts");
    EXPECT_EQ(wrongArgument.line, 5);
    EXPECT_EQ(wrongArgument.column, 33);
    EXPECT_EQ(wrongArgument.category, "error");
    EXPECT_EQ(wrongArgument.code, 2345);
    EXPECT_EQ(wrongArgument.message, "Argument of type 'string' is not assignable to parameter of type 'number'.");
    EXPECT_EQ(result.diagnostics[1].line, 6);
    EXPECT_EQ(result.diagnostics[1].message, "Type 'number' is not assignable to type 'string'.");
}

TEST(ScriptCompiler, UnusedCodeIsAWarningNotAnError) {
    const char* source = R"(import { Script, Vector2 } from "@engine/runtime";

export default class Idle extends Script {
    update(): void {
        const unused = 1;
    }
}
)";
    const ScriptTypeCheckResult result = sharedCompiler().checkTypesNow({{"scripts/Idle.ts", source}});
    // The two are the imported Vector2 and the local `unused`; the extends clause uses Script.
    ASSERT_EQ(result.diagnostics.size(), 2u);
    for (const ScriptDiagnostic& diagnostic : result.diagnostics) {
        SCOPED_TRACE(diagnostic.message);
        EXPECT_TRUE(diagnostic.unnecessary);
        EXPECT_EQ(diagnostic.category, "warning");
    }
}

TEST(ScriptCompiler, TypeChecksResolveRelativeImportsBetweenScripts) {
    // Bat.ts imports "./util" while the file is Util.ts, so the lookup has to succeed despite the
    // letter case. Broken.ts shows that a missing module is still reported.
    const ScriptTypeCheckResult result = sharedCompiler().checkTypesNow({
        {"scripts/enemies/Bat.ts", "import { wings } from \"./util\";\nexport const span: number = wings * 2;\n"},
        {"scripts/enemies/Util.ts", "export const wings = 2;\n"},
        {"scripts/Broken.ts", "import { nothing } from \"./missing\";\nexport default nothing;\n"},
    });
    for (const ScriptDiagnostic& diagnostic : result.diagnostics) {
        SCOPED_TRACE(diagnostic.file + ": " + diagnostic.message);
        EXPECT_EQ(diagnostic.file, "scripts/Broken.ts");
    }
    ASSERT_EQ(result.diagnostics.size(), 1u);
    EXPECT_EQ(result.diagnostics[0].code, 2307);
}

TEST(ScriptCompiler, MessageChainsAreFlattenedWithLineBreaks) {
    // Assigning a variable instead of an object literal makes the checker name the whole type
    // first and give the reason in nested messages, which follow on indented lines.
    const char* source = R"(interface Inner { z: string }
interface Outer { inner: Inner }
const value: { inner: { z: number } } = { inner: { z: 1 } };
export const outer: Outer = value;
)";
    const ScriptTypeCheckResult result = sharedCompiler().checkTypesNow({{"scripts/Chain.ts", source}});
    ASSERT_EQ(result.diagnostics.size(), 1u);
    const std::string& message = result.diagnostics[0].message;
    EXPECT_EQ(message.rfind("Type '{ inner: { z: number; }; }' is not assignable to type 'Outer'.\n", 0), 0u)
        << message;
    EXPECT_NE(message.find("\n  "), std::string::npos) << message;
}

} // namespace
} // namespace zantu::scripts
