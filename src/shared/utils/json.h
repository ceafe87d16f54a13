#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace zantu {

/// The document's JSON value. Objects keep their keys sorted, which is the order every writer uses.
using Json = nlohmann::json;

/// Writes a value the way every file of the program is written: two-space indentation, keys sorted,
/// a final line feed.
std::string writeJson(const Json& value);

/// Writes a value on one line with no spaces (local storage, messages to peers).
std::string writeCompactJson(const Json& value);

/// Parses JSON text. Throws std::runtime_error carrying the parser's message on malformed input, and refuses text
/// nested deeper than kMaxJsonDepth (see jsonDepth.h) before parsing it.
Json parseJson(std::string_view text);

} // namespace zantu
