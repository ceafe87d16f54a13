#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zantu::scripting {

/// A position in an original source file. Lines and columns count from 1.
struct OriginalPosition {
    std::string source;
    int line = 0;
    int column = 0;
    /// The original identifier at that position, when the map names one.
    std::optional<std::string> name;
};

/// A decoded version 3 source map: maps positions in generated JavaScript back to the TypeScript it came from.
class SourceMap {
public:
    /// Parses source map JSON. Returns nothing, with a reason in `error` when given, when the text is not a
    /// version 3 map or its mappings are malformed.
    static std::optional<SourceMap> parse(std::string_view json, std::string* error = nullptr);

    /// Decodes a bare "mappings" string (Base64 VLQ segments, ";" between generated lines, "," between segments).
    static std::optional<SourceMap> fromMappings(std::string_view mappings, std::vector<std::string> sources = {},
                                                 std::vector<std::string> names = {}, std::string* error = nullptr);

    /// The original position of a generated line and column (both from 1): the mapping that starts closest at or
    /// before the column on that line. A column before the line's first mapping takes that first mapping, since
    /// engines may point at the indentation in front of a statement. Nothing when the line has no mapping or the
    /// column falls in a range the map marks as having no source.
    std::optional<OriginalPosition> originalPosition(int line, int column) const;

    const std::vector<std::string>& sources() const { return m_sources; }
    const std::vector<std::string>& names() const { return m_names; }

private:
    struct Segment {
        int generatedColumn = 0;
        int source = -1;
        int line = 0;
        int column = 0;
        int name = -1;
    };

    std::vector<std::string> m_sources;
    std::vector<std::string> m_names;
    std::vector<std::vector<Segment>> m_lines;
};

} // namespace zantu::scripting
