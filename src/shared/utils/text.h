#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace zantu {

/// Decodes the UTF-8 character at `i` and advances `i` past it. A malformed byte decodes as itself (one
/// byte), which is enough for comparing and trimming names.
char32_t nextCodePoint(std::string_view text, std::size_t& i);

/// White space as names are trimmed everywhere in the program: ASCII white space and the Unicode spaces.
bool isWhiteSpace(char32_t c);

/// The text with white space removed from both ends.
std::string trimText(std::string_view text);

/// The value of a hexadecimal digit (either case), or -1 for any other character.
int hexDigitValue(char c);

/// The parts in order with the separator between each two.
std::string joinText(std::span<const std::string> parts, std::string_view separator);

} // namespace zantu
