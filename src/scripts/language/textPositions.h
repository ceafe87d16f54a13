#pragma once

#include <string_view>

namespace zantu::scripts {

/// The code editor counts positions in UTF-8 bytes, TypeScript in UTF-16 code units. These two functions are the
/// one place where a column crosses between them; both work on one line's text.

/// The byte offset in a UTF-8 line of a UTF-16 column counted from 0. A column inside a surrogate pair or past the
/// end of the line is clamped to the nearest character boundary (the end of the line at most).
int utf8OffsetOfUtf16Column(std::string_view line, int utf16Column);

/// The UTF-16 column (from 0) of a byte offset in a UTF-8 line. An offset inside a character counts as that
/// character's start; invalid bytes count as one unit each, as the decoder replaces them with U+FFFD.
int utf16ColumnOfUtf8Offset(std::string_view line, int utf8Offset);

} // namespace zantu::scripts
