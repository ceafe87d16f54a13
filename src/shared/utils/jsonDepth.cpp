/*
 * Checks whether JSON nests arrays and objects beyond a limit, on raw text by counting brackets
 * and on a parsed value through an explicit stack. Neither check recurses, so deep input does not
 * use up the call stack.
 */
#include "shared/utils/jsonDepth.h"

#include <utility>
#include <vector>

namespace zantu {

bool jsonTextExceedsDepth(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            // With a limit of 1, "[]" passes and "[[" is refused at its second bracket, without
            // reading further.
            if (++depth > limit) return true;
            break;
        case ']':
        case '}':
            // A stray closing bracket must not wrap the unsigned depth round to a huge value.
            if (depth > 0) --depth;
            break;
        default:
            break;
        }
    }
    return false;
}

bool jsonValueExceedsDepth(const Json& value, std::size_t limit) {
    if (!value.is_structured()) return false;
    // Each entry is a container and its depth (the top-level container is at depth 1).
    std::vector<std::pair<const Json*, std::size_t>> pending{{&value, 1}};
    while (!pending.empty()) {
        // Copied, not referenced, because pop_back destroys the entry.
        const auto [container, depth] = pending.back();
        pending.pop_back();
        if (depth > limit) return true;
        for (const Json& child : *container) {
            if (child.is_structured()) pending.emplace_back(&child, depth + 1);
        }
    }
    return false;
}

} // namespace zantu
