/*
 * Finds animation sequences among sprite frames by their names. Each name is cut down to the
 * prefix before its trailing number, frames whose prefixes match apart from ASCII case are
 * collected together, and groups with a single frame are dropped. Frames within a group, and then
 * the groups, are ordered by compareNaturalNames(), which reads digit runs as numbers and ignores
 * ASCII case and Latin-1 accents. spriteClipNameFromFrame() is separate from the grouping and
 * trims a single name by simpler rules of its own.
 */
#include "engine/animation/spriteFrameGroups.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace zantu {

namespace {

// Plain range tests also work for the negative char values that UTF-8 bytes can have, which
// std::isdigit does not accept.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isSeparator(char c) {
    return c == '_' || c == '-' || c == '.' || isSpace(c);
}

// Bytes outside A-Z pass through unchanged, so UTF-8 sequences stay intact.
char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string_view withoutTrailingSeparators(std::string_view text) {
    while (!text.empty() && isSeparator(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

/// The name before its last dot and, when it ends in digits, the part before them; nothing when the
/// name without its extension does not end in digits.
struct NumberedName {
    // Views the name that was split, so it is valid only as long as that name's characters are.
    std::string_view prefix;
    bool matched = false;
};

NumberedName splitNumberedName(std::string_view name) {
    // "walk_01.png" becomes "walk_01" and then yields "walk". The last dot always counts as the
    // start of an extension, so "run.12" is cut to "run" and does not match.
    if (const auto dot = name.rfind('.'); dot != std::string_view::npos) {
        name = name.substr(0, dot);
    }
    std::size_t digits = name.size();
    while (digits > 0 && isDigit(name[digits - 1])) {
        --digits;
    }
    if (digits == name.size()) {
        return {};
    }
    // The prefix can be empty although the name matched, as for "007.png"; the grouping skips such
    // names.
    return {withoutTrailingSeparators(name.substr(0, digits)), true};
}

std::string groupName(std::string_view prefix) {
    std::string_view last;
    std::size_t start = 0;
    // Running one step past the end closes the final segment too. The last non-empty segment wins,
    // so "hero_walk" gives "Walk".
    for (std::size_t i = 0; i <= prefix.size(); ++i) {
        if (i == prefix.size() || isSeparator(prefix[i])) {
            if (i > start) {
                last = prefix.substr(start, i - start);
            }
            start = i + 1;
        }
    }
    // The fallback also guarantees a first character for the capitalisation below.
    std::string name = last.empty() ? "Animation" : std::string(last);
    if (name[0] >= 'a' && name[0] <= 'z') {
        name[0] = static_cast<char>(name[0] - 'a' + 'A');
    }
    return name;
}

/// Base letters of U+00C0..U+00FF, so accented Latin-1 letters compare like their plain forms; a space
/// marks the two signs of that block (multiplication and division), which keep their own code points.
constexpr std::string_view kLatin1Base = "aaaaaaaceeeeiiiidnooooo ouuuuytsaaaaaaaceeeeiiiidnooooo ouuuuyty";

/// One comparable unit of a name: a class (separators and signs, digits, letters, other characters)
/// and a value within the class.
struct Unit {
    int rank = 0;
    std::uint32_t value = 0;
    std::size_t length = 1;
};

Unit unitAt(std::string_view text, std::size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
        // Lowering the letter first makes names that differ only in ASCII case compare equal.
        const char c = asciiLower(static_cast<char>(byte));
        const bool letter = c >= 'a' && c <= 'z';
        return {letter ? 2 : isDigit(c) ? 1 : 0, static_cast<std::uint32_t>(c), 1};
    }
    // Decode one UTF-8 sequence; a malformed byte stands for itself.
    std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    // A sequence cut off by the end of the text is read as one byte, which keeps the loop below in
    // bounds.
    if (at + length > text.size()) {
        length = 1;
    }
    // The mask drops the length bits of the lead byte. For C3 A9 it leaves 3, and adding the six
    // low bits of A9 gives U+00E9.
    std::uint32_t code = length == 1 ? byte : byte & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    }
    if (code >= 0xC0 && code <= 0xFF && kLatin1Base[code - 0xC0] != ' ') {
        return {2, static_cast<std::uint32_t>(kLatin1Base[code - 0xC0]), length};
    }
    return {3, code, length};
}

std::size_t digitRunEnd(std::string_view text, std::size_t at) {
    while (at < text.size() && isDigit(text[at])) {
        ++at;
    }
    return at;
}

// Compares digit runs as text, so a run of any length works without overflow. Once leading zeros
// are gone, the longer run is the larger number: "007" against "12" becomes "7" against "12". One
// digit is always kept, so "000" equals "0".
int compareNumbers(std::string_view a, std::string_view b) {
    const auto significant = [](std::string_view run) {
        while (run.size() > 1 && run.front() == '0') {
            run.remove_prefix(1);
        }
        return run;
    };
    a = significant(a);
    b = significant(b);
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    const int order = a.compare(b);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

} // namespace

// A result of 0 does not mean identical text: "a01" and "a1" compare equal, as do "Walk" and
// "walk".
int compareNaturalNames(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const std::size_t endA = digitRunEnd(a, i);
            const std::size_t endB = digitRunEnd(b, j);
            if (const int order = compareNumbers(a.substr(i, endA - i), b.substr(j, endB - j)); order != 0) {
                return order;
            }
            i = endA;
            j = endB;
            continue;
        }
        const Unit left = unitAt(a, i);
        const Unit right = unitAt(b, j);
        // When only one side is at a digit, the class decides: separators come before digits, and
        // digits before letters.
        if (left.rank != right.rank) {
            return left.rank < right.rank ? -1 : 1;
        }
        if (left.value != right.value) {
            return left.value < right.value ? -1 : 1;
        }
        i += left.length;
        j += right.length;
    }
    // When one name runs out first, it sorts ahead: "walk" comes before "walk2".
    if (i < a.size()) {
        return 1;
    }
    return j < b.size() ? -1 : 0;
}

std::vector<SpriteFrameGroup> groupSpriteFramesByNamingPattern(const std::vector<SpriteFrameName>& frames) {
    std::vector<SpriteFrameGroup> groups;
    // Holds positions, not pointers, because groups may reallocate as it grows.
    std::unordered_map<std::string, std::size_t> byKey;
    for (const auto& frame : frames) {
        const NumberedName numbered = splitNumberedName(frame.name);
        if (!numbered.matched || numbered.prefix.empty()) {
            continue;
        }
        std::string key(numbered.prefix);
        std::transform(key.begin(), key.end(), key.begin(), asciiLower);
        // The map takes its own copy of the key, which leaves the local one free to be moved into
        // the new group below.
        const auto [found, added] = byKey.emplace(key, groups.size());
        if (added) {
            // The display name comes from the first frame's spelling; "Walk_1" and "walk_2" share
            // the key "walk".
            groups.push_back({groupName(numbered.prefix), std::move(key), {}});
        }
        groups[found->second].frames.push_back(frame);
    }
    // Erasing shifts the groups and makes the positions in byKey stale, so it has to wait until
    // every frame is placed.
    std::erase_if(groups, [](const SpriteFrameGroup& group) { return group.frames.size() < 2; });
    for (auto& group : groups) {
        // Natural order puts "walk_2" before "walk_10"; frames that compare equal keep their input
        // order.
        std::stable_sort(group.frames.begin(), group.frames.end(),
                         [](const auto& a, const auto& b) { return compareNaturalNames(a.name, b.name) < 0; });
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto& a, const auto& b) { return compareNaturalNames(a.name, b.name) < 0; });
    return groups;
}

std::string spriteClipNameFromFrame(std::string_view frameName) {
    std::size_t digits = frameName.size();
    while (digits > 0 && isDigit(frameName[digits - 1])) {
        --digits;
    }
    // At most one "_" or "-" is dropped, so "walk__01" gives "walk_". No extension is removed:
    // "walk_01.png" does not end in a digit and stays whole, while a name of digits alone gives an
    // empty result.
    if (digits < frameName.size() && digits > 0 && (frameName[digits - 1] == '_' || frameName[digits - 1] == '-')) {
        --digits;
    }
    return std::string(trimmed(frameName.substr(0, digits)));
}

} // namespace zantu
