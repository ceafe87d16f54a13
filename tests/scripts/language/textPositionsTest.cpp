#include "scripts/language/textPositions.h"

#include <gtest/gtest.h>

#include <string>

namespace zantu::scripts {
namespace {

TEST(TextPositions, ColumnsCrossBetweenUtf16AndUtf8) {
    // "é" is 2 bytes and 1 unit, "€" 3 bytes and 1 unit, "😀" 4 bytes and 2 units (a surrogate pair).
    const std::string line = "a\u00e9\u20ac\U0001F600x";
    const struct {
        int utf16;
        int utf8;
    } cases[] = {{0, 0}, {1, 1}, {2, 3}, {3, 6}, {5, 10}, {6, 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf16);
        EXPECT_EQ(utf8OffsetOfUtf16Column(line, c.utf16), c.utf8);
        EXPECT_EQ(utf16ColumnOfUtf8Offset(line, c.utf8), c.utf16);
    }
}

TEST(TextPositions, PlacesBetweenCharactersAreClamped) {
    const std::string line = "\U0001F600=1";
    // The middle of a surrogate pair is the start of the emoji; past the end is the end.
    EXPECT_EQ(utf8OffsetOfUtf16Column(line, 1), 0);
    EXPECT_EQ(utf8OffsetOfUtf16Column(line, 40), 6);
    EXPECT_EQ(utf8OffsetOfUtf16Column(line, -3), 0);
    // An offset inside a character counts as its start.
    EXPECT_EQ(utf16ColumnOfUtf8Offset(line, 2), 0);
    EXPECT_EQ(utf16ColumnOfUtf8Offset(line, 99), 4);
    // A stray continuation byte is one unit, as its replacement character is.
    EXPECT_EQ(utf16ColumnOfUtf8Offset("\x80x", 1), 1);
    EXPECT_EQ(utf8OffsetOfUtf16Column("\x80x", 1), 1);
}

} // namespace
} // namespace zantu::scripts
