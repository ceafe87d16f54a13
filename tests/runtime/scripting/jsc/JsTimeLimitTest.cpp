#include "runtime/scripting/jsc/JsRuntime.h"

#include <gtest/gtest.h>

#include <vector>

#include <chrono>

namespace zantu::js {
namespace {

using namespace std::chrono_literals;

class JsTimeLimitTest : public ::testing::Test {
protected:
    JsTimeLimitTest() { runtime.setExecutionTimeLimit(200ms); }

    JsRuntime runtime;
    JsContext context{runtime};
};

void expectTimedOut(const JsResult& result) {
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error->timedOut);
    EXPECT_EQ(result.error->message,
              "Script execution took longer than 0.2 seconds and was stopped (is there an endless loop?)");
    EXPECT_TRUE(result.error->thrown.isEmpty());
}

TEST_F(JsTimeLimitTest, StopsAnEndlessLoopAndTheContextStaysUsable) {
    ASSERT_TRUE(context.evaluate("globalThis.count = 0").ok());
    expectTimedOut(context.evaluate("while (true) { count++; }", "zantu://scripts/Runaway.ts"));
    // The state the script left behind is still there, and the context runs new code.
    EXPECT_GT(context.evaluate("count").value.toNumber(), 0);
    EXPECT_EQ(context.evaluate("1 + 1").value.toNumber(), 2);
    // The limit applies again to the next runaway.
    expectTimedOut(context.evaluate("for (;;) {}"));
    EXPECT_EQ(context.evaluate("'still alive'").value.toString(), "still alive");
}

TEST_F(JsTimeLimitTest, ScriptsCannotCatchTheStop) {
    expectTimedOut(context.evaluate("try { while (true) {} } catch (e) { globalThis.caught = true; }"
                                    "finally { globalThis.cleaned = true; }"));
    EXPECT_EQ(context.evaluate("typeof caught").value.toString(), "undefined");
}

TEST_F(JsTimeLimitTest, AppliesToCallsFromCppAndThroughNativeCallbacks) {
    const JsValue spin = context.evaluate("(function spin() { while (true) {} })").value;
    expectTimedOut(spin.call());

    // JavaScript -> C++ -> JavaScript: the stop ends the whole chain.
    context.globalObject().setProperty(
        "callBack", context.function("callBack", [](const JsCall& call) { return call.argument(0).call().value; }));
    expectTimedOut(context.evaluate("callBack(() => { while (true) {} }); 'unreachable'"));
    // Catching what the native callback raises does not let the caller go on.
    expectTimedOut(context.evaluate("try { callBack(() => { while (true) {} }); } catch (e) { globalThis.caught = 1; }"
                                    "while (true) {}"));
    expectTimedOut(context.evaluate("try { callBack(() => { while (true) {} }); } catch (e) {} 'done'"));
    EXPECT_EQ(context.evaluate("callBack(() => 5)").value.toNumber(), 5);
    expectTimedOut(context.evaluate("while (true) {}"));
}

TEST_F(JsTimeLimitTest, OrdinaryErrorsAfterAStopAreNotMistakenForIt) {
    expectTimedOut(context.evaluate("while (true) {}"));
    const JsResult thrown = context.evaluate("throw 'JavaScript execution terminated.'");
    ASSERT_FALSE(thrown.ok());
    EXPECT_FALSE(thrown.error->timedOut);
    EXPECT_EQ(thrown.error->message, "JavaScript execution terminated.");
}

TEST_F(JsTimeLimitTest, LongButFiniteWorkWithinTheLimitCompletes) {
    // Each entry has its own budget: many short entries add up to more than the limit without a stop.
    const JsValue work = context
                             .evaluate("(function () { let s = 0; for (let i = 0; i < 20000; i++) s += i; "
                                       "return s; })")
                             .value;
    const auto start = std::chrono::steady_clock::now();
    int calls = 0;
    while (std::chrono::steady_clock::now() - start < 400ms) {
        ASSERT_TRUE(work.call().ok());
        ++calls;
    }
    EXPECT_GT(calls, 1);
}

TEST(JsTimeLimit, TheHandlerCanGrantMoreTime) {
    JsRuntime runtime;
    JsContext context(runtime);
    int asked = 0;
    runtime.setExecutionTimeLimit(100ms, [&asked] { return ++asked >= 3; });
    const auto start = std::chrono::steady_clock::now();
    const JsResult result = context.evaluate("while (true) {}");
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error->timedOut);
    // Two extra periods were granted (the limit was armed again each time), then the third answer stopped it.
    EXPECT_EQ(asked, 3);
    EXPECT_GE(elapsed, 290ms);
}

TEST(JsTimeLimit, CanBeClearedAndQueried) {
    JsRuntime runtime;
    EXPECT_FALSE(runtime.executionTimeLimit().has_value());
    runtime.setExecutionTimeLimit(2s);
    ASSERT_TRUE(runtime.executionTimeLimit().has_value());
    EXPECT_DOUBLE_EQ(runtime.executionTimeLimit()->count(), 2.0);
    runtime.clearExecutionTimeLimit();
    EXPECT_FALSE(runtime.executionTimeLimit().has_value());
    runtime.setExecutionTimeLimit(0s);
    EXPECT_FALSE(runtime.executionTimeLimit().has_value());

    JsContext context(runtime);
    const JsResult result = context.evaluate("let s = 0; for (let i = 0; i < 100000; i++) s += i; s");
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value.toNumber(), 4999950000.0);
}

TEST_F(JsTimeLimitTest, TheStopSaysWhereTheScriptWas) {
    const JsResult result = context.evaluate("let n = 0;\nwhile (true) {\n    n++;\n}", "zantu://scripts/Spin.ts");
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error->timedOut);
    EXPECT_NE(result.error->stack.find("zantu://scripts/Spin.ts:"), std::string::npos) << result.error->stack;
}

TEST(JsHeapLimit, TheResidentSizeFollowsWhatTheProcessTouches) {
    // The heap checks are skipped while this reads under the limit: a reading of zero or a stale one would
    // make every check collect, or none.
    const std::size_t before = JsRuntime::residentBytes();
    ASSERT_GT(before, 0u);
    std::vector<char> block(std::size_t{64} << 20, 1);
    EXPECT_GE(JsRuntime::residentBytes(), before + (std::size_t{48} << 20)) << static_cast<int>(block[4096]);
}

TEST(JsHeapLimit, ScriptsHoldingMoreThanTheLimitAreStoppedAndTheContextStaysUsable) {
    JsRuntime runtime;
    runtime.setExecutionTimeLimit(60s);
    runtime.setHeapLimit(std::size_t{192} << 20);
    JsContext context(runtime);
    const char* hogs[] = {
        "globalThis.keep = []; for (;;) keep.push({ a: [1, 2, 3, 4, 5, 6, 7, 8], n: keep.length });",
        "globalThis.keep = []; for (;;) keep.push(new ArrayBuffer(1 << 20));",
        "globalThis.keep = []; for (;;) keep.push('x'.repeat(1 << 16) + keep.length);",
    };
    for (const char* hog : hogs) {
        SCOPED_TRACE(hog);
        const JsResult result = context.evaluate(hog);
        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(result.error->outOfMemory);
        EXPECT_TRUE(result.error->timedOut) << "stopped by a limit";
        EXPECT_EQ(result.error->message,
                  "Script ran out of memory: it holds more than the 192 MB heap limit and was stopped");
        ASSERT_TRUE(context.evaluate("delete globalThis.keep").ok());
    }
    // Memory the engine hands out untouched barely shows in the process's size, so the engine may refuse an
    // allocation before the limit is found passed: that is the same stop.
    const JsResult untouched = context.evaluate("globalThis.keep = []; for (;;) keep.push(new ArrayBuffer(2 ** 28));");
    ASSERT_FALSE(untouched.ok());
    EXPECT_TRUE(untouched.error->outOfMemory);
    EXPECT_EQ(untouched.error->message,
              "Script ran out of memory: it holds more than the 192 MB heap limit and was stopped");
    ASSERT_TRUE(context.evaluate("delete globalThis.keep").ok());
    // Garbage does not count, and the context runs on.
    const JsResult churn = context.evaluate("let s = 0; for (let i = 0; i < 3e6; i++) s += [i, i].length; s");
    ASSERT_TRUE(churn.ok()) << churn.error->describe();
    EXPECT_EQ(churn.value.toNumber(), 6e6);
}

} // namespace
} // namespace zantu::js
