#include "runtime/scripting/system/ScriptSystem_private.h"

#include "runtime/scripting/system/nativeValues_private.h"

#include "engine/live/LiveScene.h"

#include <vector>

namespace zantu::runtime {

using js::JsCall;
using js::JsValue;
using namespace natives;

void ScriptSystem::addGameServiceNatives(JsValue& natives) {
    // The active scene's own fields, read from the live scene on every access.
    define(natives, "sceneInfo", [this](const JsCall& call) -> JsValue {
        const std::string field = text(call.argument(0));
        LiveScene& scene = *m_setup.scene;
        if (field == "id") {
            return m_context.string(scene.id());
        }
        if (field == "name") {
            return m_context.string(scene.name());
        }
        if (field == "roots") {
            std::vector<JsValue> ids;
            for (const std::string& id : scene.rootEntityIds()) {
                ids.push_back(m_context.string(id));
            }
            return m_context.array(ids);
        }
        throw js::JsThrow("The active scene has no field " + field);
    });
}

} // namespace zantu::runtime
