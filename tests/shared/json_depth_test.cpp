/*
 * Checks that JSON nesting depth is measured alike in raw text and in parsed values, and that
 * parsing refuses text past the limit with an exception. Inputs from nestedArrays sit on both
 * sides of the limit: 512 levels pass, 513 do not.
 */
#include "shared/utils/jsonDepth.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace zantu {
namespace {

std::string nestedArrays(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

TEST(JsonDepth, TextScanCountsContainersOutsideStrings) {
    struct Case {
        std::string text;
        std::size_t limit;
        bool exceeds;
    };
    // Depth equal to the limit is still allowed. The text with a and b opens an object, an array
    // and an object, so it is 3 deep: limit 3 passes and limit 2 is exceeded.
    const Case cases[] = {
        {"{}", 1, false},
        {"[[]]", 1, true},
        {R"({"a": [1, {"b": 2}]})", 3, false},
        {R"({"a": [1, {"b": 2}]})", 2, true},
        {R"(["[[[[", "\"[[[["])", 1, false}, // brackets inside strings, with an escaped quote
        {nestedArrays(512), kMaxJsonDepth, false},
        {nestedArrays(513), kMaxJsonDepth, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(jsonTextExceedsDepth(c.text, c.limit), c.exceeds) << c.text.substr(0, 40);
    }
}

TEST(JsonDepth, ValueWalkMatchesTheTextScan) {
    for (const std::size_t depth : {1u, 200u, 512u, 513u}) {
        const Json value = Json::parse(nestedArrays(depth));
        EXPECT_EQ(jsonValueExceedsDepth(value), depth > kMaxJsonDepth) << depth;
    }
    // A bare number opens no container, so it stays within the limit.
    EXPECT_FALSE(jsonValueExceedsDepth(Json(42)));
}

TEST(JsonDepth, ParsingRefusesHostileNestingWithoutCrashing) {
    // 300,000 levels would overflow the stack of any recursive reader that came after the parser.
    const std::string hostile = R"({"extra": )" + nestedArrays(300000) + "}";
    try {
        parseJson(hostile);
        FAIL() << "deep text was accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), kJsonTooDeepMessage);
    }
    EXPECT_NO_THROW(parseJson(nestedArrays(100)));
}

} // namespace
} // namespace zantu
