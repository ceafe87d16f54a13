#include "shared/utils/json.h"

#include "shared/utils/jsonDepth.h"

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
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& error) {
        throw std::runtime_error(error.what());
    }
}

} // namespace zantu
