/*
 * Commands build their next project value here by copy-on-write. Lookups read current(), and the
 * first write goes through edit(), which copies the project record once; after that, reads and
 * writes both use the copy. Changed clips, controllers, scenes and assets go in as new shared
 * objects, so the project that was passed in keeps its old ones. finish() returns the original
 * pointer if nothing was written, which lets a caller recognise a command without effect.
 * Separately, applyChanges() writes JSON fields onto a single record, checking each declared field
 * through the record's field table.
 */
#include "engine/animation/commandSupport_private.h"

#include "engine/core/Scene.h"
#include "shared/types/assets.h"

#include <algorithm>
#include <cmath>

namespace zantu::animation_internal {

namespace {

// Each phrase completes the "must be ..." message that applyChanges() throws when a field refuses
// a value.
std::string_view kindName(FieldKind kind) {
    switch (kind) {
    case FieldKind::Boolean:
        return "a boolean";
    case FieldKind::Number:
        return "a finite number";
    case FieldKind::String:
        return "a string";
    case FieldKind::Array:
        return "a list";
    case FieldKind::Object:
        return "an object";
    case FieldKind::Any:
        break;
    }
    return "a valid value";
}

std::string joined(const std::vector<std::string_view>& words) {
    std::string text;
    for (const auto word : words) {
        text += text.empty() ? "" : ", ";
        text += word;
    }
    return text;
}

/// The value a field takes: a number clamped to the field's declared range. Throws when the value breaks
/// the field's enumeration or is not a finite number.
Json checkedValue(const RecordInfo& info, const FieldInfo& field, const Json& value) {
    // Throws on every call, so the checks below need no return after it.
    const auto refuse = [&](const std::string& expectation) {
        throw AnimationError(info.name + " field " + field.name + " must be " + expectation);
    };
    // This check has to precede the clamp, which would turn an infinite value into the field's
    // bound and let it through.
    if (value.is_number_float() && !std::isfinite(value.get<double>())) {
        refuse("a finite number");
    }
    const auto& options = field.meta.options;
    // Only strings are compared with the options; a value of another kind goes on to field->set()
    // in applyChanges().
    if (value.is_string() && !options.empty() &&
        std::find(options.begin(), options.end(), value.get_ref<const std::string&>()) == options.end()) {
        refuse("one of " + joined(options));
    }
    // Out-of-range numbers are corrected, not refused: with a minimum of 0, -2 becomes 0. A
    // bounded field yields a double even when the input was an integer.
    if (value.is_number() && (field.meta.min || field.meta.max)) {
        double number = value.get<double>();
        if (field.meta.min) {
            number = std::max(number, *field.meta.min);
        }
        if (field.meta.max) {
            number = std::min(number, *field.meta.max);
        }
        return number;
    }
    return value;
}

} // namespace

ProjectEdit::ProjectEdit(ProjectPtr project) : m_original(std::move(project)) {
    // The other methods dereference m_original without testing it, so they depend on this check.
    if (!m_original) {
        throw AnimationError("No project is open");
    }
}

ProjectData& ProjectEdit::edit() {
    // References taken from current() before the first call still point into the original project,
    // not into this copy.
    if (!m_copy) {
        m_copy = std::make_shared<ProjectData>(*m_original);
    }
    return *m_copy;
}

std::optional<std::size_t> ProjectEdit::clipIndex(std::string_view clipId) const {
    const auto& clips = current().animations;
    for (std::size_t i = 0; i < clips.size(); ++i) {
        // List entries may be null and are skipped. If two clips share an id, the first one is
        // found.
        if (clips[i] && clips[i]->id == clipId) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> ProjectEdit::controllerIndex(std::string_view controllerId) const {
    const auto& controllers = current().animatorControllers;
    for (std::size_t i = 0; i < controllers.size(); ++i) {
        if (controllers[i] && controllers[i]->id == controllerId) {
            return i;
        }
    }
    return std::nullopt;
}

const AnimationClip* ProjectEdit::findClip(std::string_view clipId) const {
    const auto index = clipIndex(clipId);
    return index ? current().animations[*index].get() : nullptr;
}

void ProjectEdit::setClip(std::size_t index, AnimationClip clip) {
    // The index is not range-checked, so it must come from clipIndex(). It stays right across the
    // first edit() because the copy keeps the list order.
    edit().animations[index] = std::make_shared<const AnimationClip>(std::move(clip));
}

void ProjectEdit::setController(std::size_t index, AnimatorController controller) {
    edit().animatorControllers[index] = std::make_shared<const AnimatorController>(std::move(controller));
}

const EntityData* ProjectEdit::activeSceneEntity(const std::optional<std::string>& entityId) const {
    if (!entityId) {
        return nullptr;
    }
    const SceneData* scene = current().findScene(current().activeSceneId);
    return scene ? scene->findEntity(*entityId) : nullptr;
}

void ProjectEdit::editAnimator(std::string_view entityId, const std::function<void(AnimatorComponent&)>& change) {
    const auto& scenes = current().scenes;
    const auto sceneIndex = std::find_if(scenes.begin(), scenes.end(), [&](const ScenePtr& scene) {
        return scene && scene->id == current().activeSceneId;
    });
    if (sceneIndex == scenes.end()) {
        return;
    }
    const EntityData* entity = (*sceneIndex)->findEntity(entityId);
    if (entity == nullptr) {
        return;
    }
    const AnimatorComponent* existing = entity->component<AnimatorComponent>();
    // The callback works on a fresh component, never on the one the scene shares, so a throw
    // inside it leaves the project as it was.
    auto animator = existing ? std::make_shared<AnimatorComponent>(*existing) : createAnimator();
    change(*animator);
    // The Scene checks the hierarchy before editing; a damaged scene throws and nothing is changed.
    Scene scene(*sceneIndex);
    scene.updateComponent(entityId, std::move(animator));
    // The position is taken as a number because sceneIndex points into the list seen before
    // edit(), and the first edit() switches to a different list.
    const auto position = static_cast<std::size_t>(sceneIndex - scenes.begin());
    edit().scenes[position] = scene.serialize();
}

void ProjectEdit::renameAssets(const std::function<bool(const AssetData&)>& linked, const std::string& name) {
    // This reference may stay on the original list after the first rename creates the copy. That
    // is harmless, as each index is read once, before its own entry is replaced.
    const auto& assets = current().assets;
    for (std::size_t i = 0; i < assets.size(); ++i) {
        // Skipping assets that already have the name avoids a needless copy, so finish() can still
        // report no change.
        if (assets[i] && linked(*assets[i]) && assets[i]->name != name) {
            auto renamed = std::make_shared<AssetData>(*assets[i]);
            renamed->name = name;
            edit().assets[i] = std::move(renamed);
        }
    }
}

AnimationCommandResult ProjectEdit::finish(std::string historyKey) const {
    AnimationCommandResult result;
    // The result shares m_copy with this object, so a later edit() would alter the project already
    // handed out; finish() belongs at the end of a command.
    result.project = m_copy ? ProjectPtr(m_copy) : m_original;
    result.historyKey = std::move(historyKey);
    return result;
}

void applyChanges(void* record, const RecordInfo& info, UnknownKeys& unknownKeys, const Json& changes) {
    if (!changes.is_object()) {
        throw AnimationError("Changes to " + info.name + " must be given as an object of fields");
    }
    // Fields are written one by one, so a throw can leave earlier ones set. The template overload
    // passes in a copy for that reason and assigns it back only on success.
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        const std::string& key = it.key();
        if (key == "id") {
            // Ids are what every reference holds; changing one would orphan them.
            continue;
        }
        const FieldInfo* field = info.find(key);
        if (field == nullptr) {
            unknownKeys.set(key, it.value());
            continue;
        }
        const Json value = checkedValue(info, *field, it.value());
        if (!field->set(record, value)) {
            throw AnimationError(info.name + " field " + key + " must be " + std::string(kindName(field->kind)));
        }
    }
}

bool isFrameAsset(const AssetData& asset) {
    return asset.type == AssetType::SpriteFrame || asset.type == AssetType::Image;
}

std::string countOf(std::size_t count, std::string_view noun) {
    return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

} // namespace zantu::animation_internal
