/*
 * Converts a column on one line of text between UTF-8 bytes and UTF-16 units. Both functions walk
 * the line from its start through characterAt, adding up bytes and units together, and stop before
 * the character that would pass the requested position. The result is therefore a character
 * boundary, at a cost that grows with the column.
 */
#include "scripts/language/textPositions.h"

namespace zantu::scripts {
namespace {

/// The byte length of the UTF-8 sequence starting at `at` and the UTF-16 units it decodes to. A malformed
/// sequence is one byte, one unit.
struct Character {
    int bytes = 1;
    int units = 1;
};

// The caller must keep `at` below the text's size, since the lead byte is read unchecked.
Character characterAt(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    int length = 1;
    if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
    } else if (lead >= 0xe0) {
        // Leads above 0xf4 also land here and, like stray continuation bytes, count as one byte.
        length = lead <= 0xef ? 3 : 1;
    } else if (lead >= 0xc2) {
        length = 2;
    }
    if (at + static_cast<std::size_t>(length) > text.size()) {
        return {};
    }
    for (int i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]) & 0xc0) != 0x80) {
            return {};
        }
    }
    // Only four-byte sequences lie beyond U+FFFF and need a surrogate pair.
    return {length, length == 4 ? 2 : 1};
}

} // namespace

int utf8OffsetOfUtf16Column(std::string_view line, int utf16Column) {
    std::size_t bytes = 0;
    int units = 0;
    while (bytes < line.size()) {
        const Character c = characterAt(line, bytes);
        // In "a😀b", column 2 falls inside the pair: 1 + 2 > 2, so the result is byte 1.
        if (units + c.units > utf16Column) {
            break;
        }
        units += c.units;
        bytes += static_cast<std::size_t>(c.bytes);
    }
    return static_cast<int>(bytes);
}

int utf16ColumnOfUtf8Offset(std::string_view line, int utf8Offset) {
    std::size_t bytes = 0;
    int units = 0;
    while (bytes < line.size()) {
        const Character c = characterAt(line, bytes);
        // In "a😀b", offset 3 gives column 1 and offset 5 gives column 3.
        if (static_cast<int>(bytes) + c.bytes > utf8Offset) {
            break;
        }
        units += c.units;
        bytes += static_cast<std::size_t>(c.bytes);
    }
    return units;
}

} // namespace zantu::scripts
