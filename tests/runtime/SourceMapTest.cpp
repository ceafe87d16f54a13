#include "runtime/scripting/SourceMap.h"

#include <gtest/gtest.h>

namespace zantu::scripting {
namespace {

TEST(SourceMap, DecodesVlqValues) {
    // A first segment at column 0, then one whose generated column is the decoded value and whose source column
    // is one further, so the lookup shows where the decoder put it.
    const struct {
        const char* digits;
        int value;
    } cases[] = {{"C", 1}, {"E", 2}, {"gB", 16}, {"2H", 123}, {"+/D", 2047}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits);
        const auto map = SourceMap::fromMappings("AAAA," + std::string(c.digits) + "AAC", {"a.ts"});
        ASSERT_TRUE(map);
        EXPECT_EQ(map->originalPosition(1, c.value)->column, 1);
        EXPECT_EQ(map->originalPosition(1, c.value + 1)->column, 2);
    }
}

TEST(SourceMap, MapsGeneratedPositionsBackToTheSource) {
    // Line 1: col 0 -> (0,0); col 4 -> (1,4); col 10 -> (1,10) named "speed".
    // Line 2: empty. Line 3: col 2 -> (5,3) in source 1; col 3 -> (5,3) in source 0.
    const auto map = SourceMap::parse(R"({
        "version": 3, "file": "Player.js", "sources": ["zantu://scripts/Player.ts", "other.ts"],
        "names": ["speed"], "mappings": "AAAA,IACI,MAAMA;;ECIP,CDAA"
    })");
    ASSERT_TRUE(map);
    const struct {
        int line, column;
        bool found;
        const char* source;
        int originalLine, originalColumn;
    } cases[] = {
        {1, 1, true, "zantu://scripts/Player.ts", 1, 1},
        {1, 4, true, "zantu://scripts/Player.ts", 1, 1},
        {1, 5, true, "zantu://scripts/Player.ts", 2, 5},
        {1, 11, true, "zantu://scripts/Player.ts", 2, 11},
        {1, 200, true, "zantu://scripts/Player.ts", 2, 11},
        {2, 1, false, "", 0, 0},
        {3, 1, true, "other.ts", 6, 4}, // before the line's first mapping: that mapping
        {3, 3, true, "other.ts", 6, 4},
        {3, 4, true, "zantu://scripts/Player.ts", 6, 4},
        {4, 1, false, "", 0, 0},
        {0, 1, false, "", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + ":" + std::to_string(c.column));
        const auto position = map->originalPosition(c.line, c.column);
        ASSERT_EQ(position.has_value(), c.found);
        if (c.found) {
            EXPECT_EQ(position->source, c.source);
            EXPECT_EQ(position->line, c.originalLine);
            EXPECT_EQ(position->column, c.originalColumn);
        }
    }
    EXPECT_EQ(map->originalPosition(1, 11)->name, "speed");
    EXPECT_FALSE(map->originalPosition(1, 5)->name.has_value());
}

TEST(SourceMap, UnmappedSegmentsEndAMapping) {
    // col 0 -> (0,0); from col 6 on the generated text has no source.
    const auto map = SourceMap::fromMappings("AAAA,M", {"a.ts"});
    ASSERT_TRUE(map);
    EXPECT_TRUE(map->originalPosition(1, 6));
    EXPECT_FALSE(map->originalPosition(1, 7));
}

TEST(SourceMap, RejectsMalformedInput) {
    const char* badMaps[] = {
        "not json",
        R"({"version": 2, "mappings": "AAAA"})",
        R"({"version": 3})",
        R"({"version": 3, "mappings": "AA!A"})",
        R"({"version": 3, "mappings": "AA"})",
        R"({"version": 3, "mappings": "AAAAAA"})",
        R"({"version": 3, "mappings": "g"})",
        R"({"version": 3, "mappings": "ADAA"})",
    };
    for (const char* text : badMaps) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(SourceMap::parse(text, &error));
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
} // namespace zantu::scripting
