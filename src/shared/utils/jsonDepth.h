#pragma once

#include "shared/utils/json.h"

#include <cstddef>
#include <string_view>

namespace zantu {

/// The deepest nesting of arrays and objects any document, message or script value may have. Far above
/// anything a real project holds, and low enough that every recursive walk of a value stays well inside a
/// worker thread's stack.
inline constexpr std::size_t kMaxJsonDepth = 512;

/// The message used wherever a value nested deeper than kMaxJsonDepth is refused.
inline constexpr std::string_view kJsonTooDeepMessage = "The JSON value is nested too deeply (more than 512 levels)";

/// True when JSON text nests arrays and objects deeper than `limit`. Scans the text without parsing it (strings
/// and their escapes are skipped), so it is safe on any input and runs before any recursive walk.
bool jsonTextExceedsDepth(std::string_view text, std::size_t limit = kMaxJsonDepth);

/// True when a parsed value nests arrays and objects deeper than `limit`. Walks with its own stack, never
/// recursion, so a hostile value cannot overflow the thread's stack while being checked.
bool jsonValueExceedsDepth(const Json& value, std::size_t limit = kMaxJsonDepth);

} // namespace zantu
