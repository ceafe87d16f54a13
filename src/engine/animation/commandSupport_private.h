#pragma once

#include "shared/utils/text.h"

// Shared by the animation and animator commands: copy-on-write project editing, field changes given as
// JSON, Animator components and companion assets.

#include "engine/animation/animationCommands.h"
#include "shared/types/components/animator.h"
#include "shared/utils/json.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zantu::animation_internal {

/// Builds the next project value of one command: the first change copies the ProjectData record (its
/// lists of shared records, not the records), later changes reuse that copy.
class ProjectEdit {
public:
    /// Throws AnimationError when there is no project.
    explicit ProjectEdit(ProjectPtr project);

    /// The project as edited so far.
    const ProjectData& current() const { return m_copy ? *m_copy : *m_original; }
    /// The project's own copy, made on first use, for replacing its entries.
    ProjectData& edit();

    /// Where the clip or controller with this id sits in its list.
    std::optional<std::size_t> clipIndex(std::string_view clipId) const;
    std::optional<std::size_t> controllerIndex(std::string_view controllerId) const;
    /// The clip with this id, or null.
    const AnimationClip* findClip(std::string_view clipId) const;
    /// Puts a changed clip or controller in place of the one at an index.
    void setClip(std::size_t index, AnimationClip clip);
    void setController(std::size_t index, AnimatorController controller);

    /// The entity with this id in the active scene, or null.
    const EntityData* activeSceneEntity(const std::optional<std::string>& entityId) const;
    /// Changes the first Animator of an entity of the active scene, adding a default one when it has none.
    void editAnimator(std::string_view entityId, const std::function<void(AnimatorComponent&)>& change);

    /// Gives every asset that passes the test the name, when it has another.
    void renameAssets(const std::function<bool(const AssetData&)>& linked, const std::string& name);

    /// A result carrying the project as edited so far and the command's history key.
    AnimationCommandResult finish(std::string historyKey = {}) const;

private:
    ProjectPtr m_original;
    std::shared_ptr<ProjectData> m_copy;
};

/// Copies the keys of a JSON object onto a record through its field table: declared fields are checked
/// (type, enumeration options, finite numbers) and clamped to their declared range, other keys are kept
/// as unknown keys, and `id` is ignored. Throws AnimationError, leaving the record unchanged, on the first
/// value a field cannot take.
void applyChanges(void* record, const RecordInfo& info, UnknownKeys& unknownKeys, const Json& changes);

/// applyChanges for a record type with a field table.
template <class T> void applyChanges(T& record, const Json& changes) {
    T copy = record;
    applyChanges(&copy, recordInfoOf<T>(), copy.unknownKeys, changes);
    record = std::move(copy);
}

/// Whether an asset can be shown as a sprite frame (`sprite-frame` or `image`).
bool isFrameAsset(const AssetData& asset);

/// "{count} {noun}" with "s" appended to the noun unless the count is 1.
std::string countOf(std::size_t count, std::string_view noun);

} // namespace zantu::animation_internal
