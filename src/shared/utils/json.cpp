#include "shared/utils/json.h"

#include "shared/utils/jsonDepth.h"

#include <algorithm>
#include <stdexcept>

namespace zantu {

std::string writeJson(const Json& value) {
    std::string text = value.dump(2, ' ', false, Json::error_handler_t::replace);
    text.push_back('\n');
    return text;
}

std::string writeCompactJson(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json parseJson(std::string_view text) {
    // Refused before parsing: later walks of the value (reading records, cloning, writing) recurse.
    if (jsonTextExceedsDepth(text)) throw std::runtime_error(std::string(kJsonTooDeepMessage));
    // The parser takes a NUL byte for the end of the text and would ignore whatever follows it; JSON text never
    // holds one (inside strings it must be escaped), so the whole text is refused instead.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        const std::string_view before = text.substr(0, nul);
        const std::size_t lastBreak = before.rfind('\n');
        const auto line = static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
        const std::size_t column = lastBreak == std::string_view::npos ? nul + 1 : nul - lastBreak;
        throw std::runtime_error("Invalid JSON at line " + std::to_string(line) + ", column " + std::to_string(column) +
                                 ": the text holds a NUL byte");
    }
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& error) {
        throw std::runtime_error(error.what());
    }
}

} // namespace zantu
