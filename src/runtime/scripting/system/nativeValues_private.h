#pragma once

// Private to the script system's native bindings: small conversions between JavaScript values and C++ ones.

#include "runtime/scripting/jsc/JsValue.h"
#include "shared/types/vector2.h"
#include "shared/utils/json.h"

#include <string>

namespace zantu::runtime::natives {

inline std::string text(const js::JsValue& value) {
    return value.toString();
}

inline double number(const js::JsValue& value) {
    return value.toNumber();
}

/// The value as JSON, or null when it has no JSON form.
inline Json jsonOf(const js::JsValue& value) {
    const auto json = value.toJson();
    if (!json) {
        return nullptr;
    }
    return Json::parse(*json, nullptr, false);
}

/// A vector as the [x, y] pair the prelude expects.
inline Json pair(zantu::Vector2 value) {
    return Json::array({value.x, value.y});
}

} // namespace zantu::runtime::natives
