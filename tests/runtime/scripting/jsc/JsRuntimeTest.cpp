/*
 * Exercises the C++ wrapper around a JavaScript engine: evaluating source, converting values both
 * ways, calling functions in either direction, reporting errors and managing lifetimes. Script
 * failures come back as a result holding an error record and do not cross into C++ as exceptions,
 * while exceptions thrown by native callbacks become JavaScript errors. A value handle protects
 * its object from the garbage collector and keeps its context alive, which several tests prove by
 * forcing collections or by letting the handle outlive the runtime.
 */
#include "runtime/scripting/jsc/JsRuntime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace zantu::js {
namespace {

class JsRuntimeTest : public ::testing::Test {
protected:
    // Must stay above the context, which is built from it and is destroyed before it.
    JsRuntime runtime;
    JsContext context{runtime};

    // For sources that should succeed: an error fails the test with its description, but the test
    // goes on with the result's value. Tests of failures call evaluate themselves to look at the
    // error.
    JsValue eval(std::string_view source) {
        JsResult result = context.evaluate(source, "zantu://tests/eval.js");
        EXPECT_TRUE(result.ok()) << (result.error ? result.error->describe() : "");
        return result.value;
    }
};

TEST_F(JsRuntimeTest, EvaluatesToValuesOfEveryKind) {
    EXPECT_EQ(eval("6 * 7").toNumber(), 42);
    EXPECT_TRUE(eval("undefined").isUndefined());
    EXPECT_TRUE(eval("null").isNull());
    EXPECT_TRUE(eval("1 < 2").isBoolean());
    EXPECT_TRUE(eval("1 < 2").toBoolean());
    EXPECT_TRUE(eval("'text'").isString());
    EXPECT_TRUE(eval("[1, 2]").isArray());
    // The outer parentheses make this an expression. Without them it would be read as a
    // declaration, and "({})" below as an empty block, and neither would give the value under
    // test.
    EXPECT_TRUE(eval("(function () {})").isFunction());
    EXPECT_FALSE(eval("({})").isFunction());
    EXPECT_EQ(eval("({b: [1, 'two'], a: null})").toJson(), R"({"b":[1,"two"],"a":null})");
    // JSON has no form for undefined, so the result is absent; null, by contrast, is written out
    // above.
    EXPECT_FALSE(eval("undefined").toJson().has_value());
    EXPECT_TRUE(std::isnan(eval("({})").toNumber()));
}

TEST_F(JsRuntimeTest, StringsKeepTheirTextBothWays) {
    // The last sample is built with an explicit length because a plain literal would end at the
    // zero byte; text after it must survive too.
    const std::string samples[] = {"", "plain", "ünïcødé ✓", "emoji 🎮 outside the basic plane", std::string("a\0b", 3)};
    const JsValue identity = eval("(function (s) { return s; })");
    const JsValue length = eval("(function (s) { return s.length; })");
    for (const std::string& text : samples) {
        SCOPED_TRACE(text);
        const JsValue value = context.string(text);
        EXPECT_EQ(value.toString(), text);
        // The second check sends the text through a script function, so it covers passing
        // arguments and results as well as the direct conversion.
        EXPECT_EQ(identity.call(std::vector{value}).value.toString(), text);
    }
    // One code point outside the basic plane is two UTF-16 units.
    EXPECT_EQ(length.call(std::vector{context.string("🎮")}).value.toNumber(), 2);
    // Malformed UTF-8 and lone surrogates become the replacement character instead of vanishing.
    EXPECT_EQ(context
                  .string("a\xff"
                          "b")
                  .toString(),
              "a\xEF\xBF\xBD"
              "b");
    // The doubled backslash leaves the escape for JavaScript to read, so the engine itself builds
    // the lone surrogate. The expected bytes EF BF BD are the replacement character U+FFFD in
    // UTF-8.
    EXPECT_EQ(eval("'x\\uD800y'").toString(), "x\xEF\xBF\xBDy");
}

TEST_F(JsRuntimeTest, ReadsAndWritesProperties) {
    const JsValue object = context.object();
    EXPECT_TRUE(object.setProperty("speed", context.number(5)));
    EXPECT_TRUE(object.setProperty("name", context.string("Player")));
    EXPECT_EQ(object.property("speed").toNumber(), 5);
    EXPECT_TRUE(object.property("missing").isUndefined());
    // Names come in the order they were added, not sorted.
    EXPECT_EQ(object.propertyNames(), (std::vector<std::string>{"speed", "name"}));

    const JsValue array = context.array(std::vector{context.number(1), context.string("two")});
    EXPECT_EQ(array.property("length").toNumber(), 2);
    EXPECT_EQ(array.at(1).toString(), "two");
    // Index 2 is one past the end of a two-element array, so the array grows to three.
    EXPECT_TRUE(array.setAt(2, context.boolean(true)));
    EXPECT_EQ(array.toJson(), R"([1,"two",true])");

    // A throwing getter reads as undefined; a throwing setter reports failure.
    const JsValue guarded = eval("({ get bad() { throw new Error('no'); }, set bad(v) { throw new Error('no'); } })");
    EXPECT_TRUE(guarded.property("bad").isUndefined());
    EXPECT_FALSE(guarded.setProperty("bad", context.number(1)));
    // Primitives have no properties to set.
    EXPECT_FALSE(context.number(1).setProperty("x", context.number(2)));
    // A default-made handle is empty, which is not the same as undefined: it belongs to no
    // context, and reading from it gives another empty handle.
    EXPECT_TRUE(JsValue{}.property("x").isEmpty());
}

TEST_F(JsRuntimeTest, CallsFunctionsMethodsAndConstructors) {
    // The function also adds a bonus from "this", which shows which object the call passed.
    // Without one the sum is 2 + 3 = 5; with the object below it is 2 + 3 + 10 = 15.
    const JsValue add = eval("(function (a, b) { return a + b + (this && this.bonus || 0); })");
    EXPECT_EQ(add.call(std::vector{context.number(2), context.number(3)}).value.toNumber(), 5);
    const JsValue self = eval("({ bonus: 10 })");
    EXPECT_EQ(add.call(std::vector{context.number(2), context.number(3)}, self).value.toNumber(), 15);
    // Missing arguments are undefined, as in JavaScript.
    EXPECT_TRUE(std::isnan(add.call().value.toNumber()));

    const JsValue counter = eval("({ n: 1, next() { return ++this.n; } })");
    // The object itself is passed as "this", so its counter goes from 1 to 2 and then 3 over the
    // two calls.
    EXPECT_EQ(counter.callMethod("next").value.toNumber(), 2);
    EXPECT_EQ(counter.callMethod("next").value.toNumber(), 3);

    const JsValue vector = eval("(class Vector { constructor(x, y) { this.x = x; this.y = y; } })");
    const JsResult made = vector.construct(std::vector{context.number(1), context.number(2)});
    ASSERT_TRUE(made.ok());
    EXPECT_EQ(made.value.toJson(), R"({"x":1,"y":2})");

    // Calling something that is not a function must give a failed result in C++, not an exception
    // or a crash. The same holds for a missing method and for constructing from a plain object.
    const JsResult notFunction = context.number(3).call();
    ASSERT_FALSE(notFunction.ok());
    EXPECT_EQ(notFunction.error->message, "Value is not a function");
    EXPECT_FALSE(counter.callMethod("missing").ok());
    EXPECT_FALSE(context.object().construct().ok());
}

TEST_F(JsRuntimeTest, ExceptionsBecomeErrorRecordsWithPositions) {
    const JsResult result = context.evaluate("var x = 1;\nfunction fail() {\n    throw new TypeError('bad value');\n}\n"
                                             "fail();\n",
                                             "zantu://scripts/Player.ts");
    ASSERT_FALSE(result.ok());
    const JsError& error = *result.error;
    EXPECT_EQ(error.name, "TypeError");
    EXPECT_EQ(error.message, "bad value");
    EXPECT_EQ(error.sourceUrl, "zantu://scripts/Player.ts");
    EXPECT_EQ(error.line, 3);
    // Only checked to be present, as engines differ in the column they report for a throw.
    EXPECT_GT(error.column, 0);
    EXPECT_TRUE(error.isErrorObject);
    EXPECT_FALSE(error.timedOut);
    EXPECT_NE(error.stack.find("fail@zantu://scripts/Player.ts:3:"), std::string::npos) << error.stack;
    EXPECT_NE(error.stack.find("zantu://scripts/Player.ts:5:"), std::string::npos) << error.stack;
    EXPECT_TRUE(error.thrown.isObject());
    // Finding the text at position 0 means the description starts with it; the column that follows
    // is left open.
    EXPECT_EQ(error.describe().rfind("TypeError: bad value (zantu://scripts/Player.ts:3:", 0), 0u) << error.describe();
}

// The starting line is the number of the source's first line. The throw stands on the second, so
// 10 becomes 11.
TEST_F(JsRuntimeTest, StartingLineShiftsReportedLines) {
    const JsResult result = context.evaluate("\nthrow new Error('here')", "zantu://scripts/a.js", 10);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error->line, 11);
}

TEST_F(JsRuntimeTest, SyntaxErrorsCarryTheirLine) {
    const JsResult result = context.evaluate("let a = 1;\nlet b = ;\n", "zantu://scripts/broken.js");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error->name, "SyntaxError");
    EXPECT_EQ(result.error->line, 2);
    EXPECT_EQ(result.error->sourceUrl, "zantu://scripts/broken.js");
}

// Any value can be thrown. Primitives become their text, and an object's "message" is used if it
// has one, but only a real Error sets isErrorObject; a look-alike does not. An Error without a
// message keeps an empty one.
TEST_F(JsRuntimeTest, ThrownValuesThatAreNotErrors) {
    const struct {
        const char* source;
        const char* message;
        bool isError;
    } cases[] = {
        {"throw 'just a string'", "just a string", false},
        {"throw 42", "42", false},
        {"throw new Error()", "", true},
        {"throw { message: 'looks like one' }", "looks like one", false},
        {"throw null", "null", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const JsResult result = context.evaluate(c.source, "zantu://tests/throw.js");
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error->message, c.message);
        EXPECT_EQ(result.error->isErrorObject, c.isError);
        EXPECT_FALSE(result.error->timedOut);
    }
}

TEST_F(JsRuntimeTest, ProtectedValuesSurviveGarbageCollection) {
    // After the function returns, no script variable refers to the object; this handle is the only
    // thing that keeps it alive.
    JsValue kept = eval("(function () { const o = { payload: 'x'.repeat(1000), n: 7 }; return o; })()");
    // Churn the heap so an unprotected object would be reclaimed and its memory reused.
    for (int i = 0; i < 5; ++i) {
        eval("globalThis.junk = []; for (let i = 0; i < 20000; i++) junk.push({ i, s: 'y' + i }); junk = null;");
        context.collectGarbage();
    }
    EXPECT_EQ(kept.property("n").toNumber(), 7);
    EXPECT_EQ(kept.property("payload").toString().size(), 1000u);

    // Copies and moves keep the value; the moved-from handle is empty.
    JsValue copy = kept;
    JsValue moved = std::move(kept);
    // An explicit promise of this type, since a moved-from object in general is only in some valid
    // state.
    EXPECT_TRUE(kept.isEmpty());
    EXPECT_TRUE(copy.strictEquals(moved));
    // Dropping one handle must release only its own protection. If copies shared a single one, the
    // object could be collected here while the other handle still uses it.
    copy = JsValue{};
    context.collectGarbage();
    EXPECT_EQ(moved.property("n").toNumber(), 7);
}

TEST(JsRuntimeLifetime, ValuesKeepTheirContextAlive) {
    JsValue survivor;
    {
        JsRuntime runtime;
        JsContext context(runtime);
        survivor = context.evaluate("({ answer: 42, ask() { return this.answer; } })").value;
    }
    // The runtime and the context handle are gone; the value still works.
    EXPECT_EQ(survivor.callMethod("ask").value.toNumber(), 42);
}

// Globals are kept apart for two contexts of one runtime just as for contexts of different
// runtimes. "typeof" is used because it gives "undefined" for an unknown name and does not throw.
TEST(JsRuntimeLifetime, ContextsAreIsolated) {
    JsRuntime runtime;
    JsContext first(runtime);
    JsContext second(runtime);
    ASSERT_TRUE(first.evaluate("globalThis.shared = 1").ok());
    EXPECT_TRUE(second.evaluate("typeof shared").value.toString() == "undefined");

    JsRuntime otherRuntime;
    JsContext third(otherRuntime);
    EXPECT_TRUE(third.evaluate("typeof shared").value.toString() == "undefined");
}

TEST_F(JsRuntimeTest, ParsesJson) {
    EXPECT_EQ(context.parseJson(R"({"x": 1, "list": [true, null]})").toJson(), R"({"x":1,"list":[true,null]})");
    // Broken JSON gives an empty handle, so it cannot be confused with the text "null", which
    // parses to a real null value.
    EXPECT_TRUE(context.parseJson("{broken").isEmpty());
}

TEST_F(JsRuntimeTest, NativeFunctionsBehaveLikeJavaScriptFunctions) {
    int calls = 0;
    // Adds its arguments and, if "this" has a numeric "base", that as well, so results show both
    // what was passed and on which object. The counter is captured by reference, so the function
    // may not be called after this test body ends.
    const JsValue sum = context.function("sum", [&calls](const JsCall& call) {
        ++calls;
        double total = 0;
        for (const JsValue& argument : call.arguments) {
            total += argument.toNumber();
        }
        if (call.thisObject.property("base").isNumber()) {
            total += call.thisObject.property("base").toNumber();
        }
        return call.context.number(total);
    });
    context.globalObject().setProperty("sum", sum);

    EXPECT_EQ(eval("sum(1, 2, 3)").toNumber(), 6);
    EXPECT_EQ(eval("typeof sum").toString(), "function");
    EXPECT_EQ(eval("sum instanceof Function").toBoolean(), true);
    EXPECT_EQ(eval("sum.name").toString(), "sum");
    EXPECT_EQ(eval("sum.call({ base: 100 }, 1)").toNumber(), 101);
    EXPECT_EQ(eval("sum.apply(null, [4, 5])").toNumber(), 9);
    // Bound values come first: base 10 + bound 1 + passed 2 = 13.
    EXPECT_EQ(eval("sum.bind({ base: 10 }, 1)(2)").toNumber(), 13);
    // The arrow function is needed because map also passes the index and the array, which would be
    // added too.
    EXPECT_EQ(eval("[1, 2, 3].map(x => sum(x, x)).join()").toString(), "2,4,6");
    EXPECT_EQ(sum.call(std::vector{context.number(20)}).value.toNumber(), 20);
    // One call each for the plain call, call, apply and bind, three from map, and one from C++.
    // The typeof, instanceof and name checks do not run the function.
    EXPECT_EQ(calls, 8);
}

TEST_F(JsRuntimeTest, NativeFunctionErrorsBecomeCatchableJavaScriptErrors) {
    // The return type is spelled out because a lambda that only throws would otherwise be taken to
    // return void, which does not fit the callback.
    context.globalObject().setProperty("refuse", context.function("refuse", [](const JsCall&) -> JsValue {
        throw JsThrow("Player does not have a TextRenderer component");
    }));
    context.globalObject().setProperty("crash", context.function("crash", [](const JsCall&) -> JsValue {
        throw std::runtime_error("native failure");
    }));
    // An empty handle returned from C++ arrives in the script as undefined.
    context.globalObject().setProperty("nothing", context.function("nothing", [](const JsCall&) { return JsValue{}; }));

    EXPECT_EQ(eval("try { refuse(); 'no' } catch (e) { (e instanceof Error) + ':' + e.message }").toString(),
              "true:Player does not have a TextRenderer component");
    EXPECT_TRUE(eval("nothing() === undefined").toBoolean());

    const JsResult uncaught = context.evaluate("\ncrash()", "zantu://tests/native.js");
    ASSERT_FALSE(uncaught.ok());
    EXPECT_EQ(uncaught.error->message, "native failure");
    EXPECT_TRUE(uncaught.error->isErrorObject);
    EXPECT_EQ(uncaught.error->line, 2);
}

TEST_F(JsRuntimeTest, NativeFunctionsCanCallBackIntoJavaScript) {
    // The callback runs inside a native call that a script made. The first result is dropped, so a
    // return of 2 proves that both calls ran.
    context.globalObject().setProperty("twice", context.function("twice", [](const JsCall& call) {
        const JsValue callback = call.argument(0);
        callback.call();
        return callback.call().value;
    }));
    EXPECT_EQ(eval("let n = 0; twice(() => ++n)").toNumber(), 2);
    // Calling undefined fails, but that failure stays in the inner result, which the native
    // function does not look at. The script sees undefined and no error.
    EXPECT_TRUE(eval("twice(undefined)").isUndefined());
}

TEST_F(JsRuntimeTest, ArgumentsKeptByANativeFunctionOutliveTheCall) {
    // Arguments are lent to the callback without protection; whatever the callback keeps must be protected.
    std::vector<JsValue> kept;
    context.globalObject().setProperty("keep", context.function("keep", [&kept](const JsCall& call) {
        kept.push_back(call.argument(0));
        // Copies first and then moves, because protection has to begin at the copy and go along
        // with the move.
        JsValue copy = call.thisObject;
        kept.push_back(std::move(copy));
        return JsValue{};
    }));
    // The objects are literals with no other reference in the script, so after each call only the
    // vector keeps them alive. Each call stores its argument and then "this", hence "first", "this
    // one", "second", "that one".
    eval(
        "keep.call({ label: 'this one' }, { label: 'first' }); keep.call({ label: 'that one' }, { label: 'second' });");
    for (int i = 0; i < 3; ++i) {
        eval("globalThis.junk = []; for (let i = 0; i < 20000; i++) junk.push({ i }); junk = null;");
        context.collectGarbage();
    }
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[0].property("label").toString(), "first");
    EXPECT_EQ(kept[1].property("label").toString(), "this one");
    EXPECT_EQ(kept[2].property("label").toString(), "second");
    EXPECT_EQ(kept[3].property("label").toString(), "that one");
}

TEST(JsRuntimeLifetime, NativeCallbacksAreReleasedWithTheirRuntime) {
    auto token = std::make_shared<int>(1);
    {
        JsRuntime runtime;
        JsContext context(runtime);
        context.globalObject().setProperty("f", context.function("f", [token](const JsCall&) { return JsValue{}; }));
        // One owner is the test and the other the callback stored in the engine; no further copy
        // may remain from creating the function.
        EXPECT_EQ(token.use_count(), 2);
    }
    // The callback is still reachable through a global when the block ends, so tearing down the
    // runtime has to release it, without the script dropping it first.
    EXPECT_EQ(token.use_count(), 1);
}

} // namespace
} // namespace zantu::js
