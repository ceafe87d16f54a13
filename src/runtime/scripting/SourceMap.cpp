/*
 * Turns the text of a version 3 source map into per-line tables of segments and looks positions up
 * in them. Parsing checks the JSON envelope and hands the mappings string to the decoder, which
 * can also be called directly. The decoder walks that string once, adding up relative numbers, and
 * leaves one list per generated line, sorted by generated column. Lookups binary-search one such
 * list, so they rely on that order. Stored positions count from 0, while callers pass and receive
 * positions counting from 1.
 */
#include "runtime/scripting/SourceMap.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdint>

namespace zantu::scripting {
namespace {

constexpr std::string_view kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

/// Base64 digit values, -1 for characters that are not digits.
constexpr std::array<int, 128> makeDigitTable() {
    std::array<int, 128> table{};
    // Zero is the value of the digit A, so unused entries need a different marker.
    table.fill(-1);
    for (std::size_t i = 0; i < kBase64.size(); ++i) {
        table[static_cast<unsigned char>(kBase64[i])] = static_cast<int>(i);
    }
    return table;
}

constexpr std::array<int, 128> kDigits = makeDigitTable();

/// Reads one Base64 VLQ number at `pos`: five value bits per digit, least significant group first, bit 6 set
/// while more digits follow; the lowest bit of the result is the sign.
bool readVlq(std::string_view text, std::size_t& pos, int& value) {
    std::int64_t result = 0;
    int shift = 0;
    while (true) {
        if (pos >= text.size()) {
            return false;
        }
        const unsigned char c = static_cast<unsigned char>(text[pos++]);
        // Bytes of 128 and above lie outside the table and count as non-digits.
        const int digit = c < kDigits.size() ? kDigits[c] : -1;
        // Shifts 0 to 30 allow seven digits; an eighth is refused. Seven digits carry 35 bits,
        // which is why the sum is kept in 64 bits. Example: "gB" gives digits 32 and 1, so 0 + (1
        // << 5) = 32, and dropping the sign bit leaves 16; "D" is 3, which gives -1.
        if (digit < 0 || shift > 30) {
            return false;
        }
        result |= static_cast<std::int64_t>(digit & 31) << shift;
        shift += 5;
        if ((digit & 32) == 0) {
            break;
        }
    }
    const bool negative = (result & 1) != 0;
    result >>= 1;
    if (result > INT32_MAX) {
        return false;
    }
    value = static_cast<int>(negative ? -result : result);
    return true;
}

void setError(std::string* error, std::string message) {
    if (error) {
        *error = std::move(message);
    }
}

} // namespace

std::optional<SourceMap> SourceMap::fromMappings(std::string_view mappings, std::vector<std::string> sources,
                                                 std::vector<std::string> names, std::string* error) {
    SourceMap map;
    map.m_sources = std::move(sources);
    map.m_names = std::move(names);
    // The first generated line exists before any ";" is seen, so back() below is valid even for
    // the first segment.
    map.m_lines.emplace_back();

    // Every field but the generated column is relative to the previous segment across the whole map.
    int source = 0;
    int line = 0;
    int column = 0;
    int name = 0;
    std::size_t pos = 0;
    while (pos < mappings.size()) {
        const char c = mappings[pos];
        if (c == ';') {
            map.m_lines.emplace_back();
            ++pos;
            continue;
        }
        if (c == ',') {
            ++pos;
            continue;
        }
        std::array<int, 5> fields{};
        int count = 0;
        while (pos < mappings.size() && mappings[pos] != ',' && mappings[pos] != ';') {
            // The count is tested first, so a sixth field fails before it could index past the
            // array.
            if (count == 5 || !readVlq(mappings, pos, fields[count])) {
                setError(error, "Malformed source map mappings near character " + std::to_string(pos));
                return std::nullopt;
            }
            ++count;
        }
        // One field marks generated code without a source, four add source, line and column, and
        // five add a name as well.
        if (count != 1 && count != 4 && count != 5) {
            setError(error, "Source map segment with " + std::to_string(count) + " fields");
            return std::nullopt;
        }
        auto& segments = map.m_lines.back();
        Segment segment;
        // The generated column is relative only within its line and starts again from 0 after ";".
        // Example: "AAAA,IAAM" gives generated columns 0 and 4, with original columns 0 and 6.
        segment.generatedColumn = (segments.empty() ? 0 : segments.back().generatedColumn) + fields[0];
        if (count >= 4) {
            source += fields[1];
            line += fields[2];
            column += fields[3];
            segment.source = source;
            segment.line = line;
            segment.column = column;
            if (count == 5) {
                name += fields[4];
                segment.name = name;
            }
        }
        // A one-field segment keeps source -1, which lookups read as "no source", so a negative
        // source is an error only when the segment gave one.
        if (segment.generatedColumn < 0 || (count >= 4 && segment.source < 0) || segment.line < 0 ||
            segment.column < 0) {
            setError(error, "Source map segment with a negative position");
            return std::nullopt;
        }
        segments.push_back(segment);
    }
    // Segments are normally sorted already; sorting keeps lookups right for maps that are not.
    for (auto& segments : map.m_lines) {
        // Stability keeps segments with equal columns in map order, so a lookup at or after that
        // column picks the last of them.
        std::stable_sort(segments.begin(), segments.end(),
                         [](const Segment& a, const Segment& b) { return a.generatedColumn < b.generatedColumn; });
    }
    return map;
}

std::optional<SourceMap> SourceMap::parse(std::string_view json, std::string* error) {
    // With exceptions turned off, malformed text comes back as a discarded value, tested next.
    const nlohmann::json document = nlohmann::json::parse(json, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        setError(error, "Source map is not a JSON object");
        return std::nullopt;
    }
    if (document.value("version", 0) != 3) {
        setError(error, "Source map is not version 3");
        return std::nullopt;
    }
    const auto mappings = document.find("mappings");
    if (mappings == document.end() || !mappings->is_string()) {
        setError(error, "Source map has no mappings");
        return std::nullopt;
    }
    const auto strings = [&](const char* key) {
        std::vector<std::string> out;
        const auto it = document.find(key);
        if (it != document.end() && it->is_array()) {
            for (const auto& item : *it) {
                // An entry that is not a string still takes a slot, because segments refer to
                // sources and names by index.
                out.push_back(item.is_string() ? item.get<std::string>() : std::string());
            }
        }
        return out;
    };
    return fromMappings(mappings->get<std::string>(), strings("sources"), strings("names"), error);
}

std::optional<OriginalPosition> SourceMap::originalPosition(int line, int column) const {
    if (line < 1 || static_cast<std::size_t>(line) > m_lines.size()) {
        return std::nullopt;
    }
    const auto& segments = m_lines[static_cast<std::size_t>(line - 1)];
    if (segments.empty()) {
        return std::nullopt;
    }
    const int target = std::max(0, column - 1);
    // Finds the first segment starting after the target; the one before it covers the target.
    // Example: with segments at 0, 4 and 10, column 8 becomes target 7, the search stops at 10 and
    // the segment at 4 is used.
    auto it = std::upper_bound(segments.begin(), segments.end(), target,
                               [](int value, const Segment& segment) { return value < segment.generatedColumn; });
    const Segment& segment = it == segments.begin() ? segments.front() : *std::prev(it);
    if (segment.source < 0) {
        return std::nullopt;
    }
    OriginalPosition position;
    // An index past the list leaves the source name empty, but the line and column are still
    // returned.
    if (static_cast<std::size_t>(segment.source) < m_sources.size()) {
        position.source = m_sources[static_cast<std::size_t>(segment.source)];
    }
    position.line = segment.line + 1;
    position.column = segment.column + 1;
    if (segment.name >= 0 && static_cast<std::size_t>(segment.name) < m_names.size()) {
        position.name = m_names[static_cast<std::size_t>(segment.name)];
    }
    return position;
}

} // namespace zantu::scripting
