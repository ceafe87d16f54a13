#pragma once

// Private to the script system's native bindings: small conversions between JavaScript values and C++ ones.

#include "runtime/scripting/jsc/JsRuntime.h"
#include "runtime/scripting/jsc/JsValue.h"
#include "shared/types/components/component.h"
#include "shared/types/vector2.h"
#include "shared/utils/json.h"
#include "shared/utils/jsonDepth.h"

#include <string>
#include <string_view>

namespace zantu::runtime::natives {

inline std::string text(const js::JsValue& value) {
    return value.toString();
}

inline double number(const js::JsValue& value) {
    return value.toNumber();
}

/// JSON text a script handed over, parsed; a discarded value when it is not JSON. Text nested deeper than any
/// document may be is refused with an error in the calling script, before anything walks it.
inline Json scriptJson(std::string_view text) {
    if (jsonTextExceedsDepth(text)) {
        throw js::JsThrow(std::string(kJsonTooDeepMessage));
    }
    return Json::parse(text, nullptr, false);
}

/// The value as JSON, or null when it has no JSON form.
inline Json jsonOf(const js::JsValue& value) {
    const auto json = value.toJson();
    if (!json) {
        return nullptr;
    }
    return scriptJson(*json);
}

/// Whether changing the component can change physics bodies: a Rigidbody2D, a collider, or a Tilemap (its
/// tiles make the tilemap collider's shapes). Only such changes are structure changes.
inline bool shapesBodies(const Component& component) {
    const std::string_view type = component.componentType().name;
    return type == "Rigidbody2D" || type == "Tilemap" || type.ends_with("Collider2D");
}

/// A vector as the [x, y] pair the prelude expects.
inline Json pair(zantu::Vector2 value) {
    return Json::array({value.x, value.y});
}

} // namespace zantu::runtime::natives
