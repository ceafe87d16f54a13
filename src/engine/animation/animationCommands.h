#pragma once

#include "shared/types/project.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zantu {

/// A refused animation edit (a malformed argument); the message is the user-facing text. Ids that name
/// nothing are not errors: the command then changes nothing.
class AnimationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A console line a command asks the editor to show.
struct AnimationConsoleEntry {
    /// `info` or `warning`.
    std::string level;
    std::string message;
    std::string source = "Animation";
};

/// The outcome of one animation or animator command. The store adopts `project`, records it in the undo
/// history under `historyKey`, shows `console` and follows the preview and controller requests.
struct AnimationCommandResult {
    /// The new project; the given project itself when the command changed nothing.
    ProjectPtr project;
    /// The id the command returns (the new clip, marker, state, parameter or transition); empty when it
    /// made nothing.
    std::optional<std::string> id;
    /// Every clip a batch command created, in creation order.
    std::vector<std::string> createdIds;
    /// The undo history's coalescing key; empty for commands recorded under no key.
    std::string historyKey;
    std::vector<AnimationConsoleEntry> console;
    /// A clip to open in the animation preview, at time 0 and paused.
    std::optional<std::string> previewClipId;
    /// A controller to open in the controller editor.
    std::optional<std::string> activeAnimatorControllerId;

    /// Whether the project value changed.
    bool changed(const ProjectPtr& before) const { return project != before; }
};

// Every command below takes the project as it stands and returns a new value with copies of the records
// it changes; everything else is shared and the given project is never modified. `targetEntityId` is the
// entity a new clip or controller is attached to: the store passes the command's argument, else the first
// selected entity. A malformed argument throws AnimationError before anything is changed.

/// Adds a property clip "Clip {n}" (1 s, looping) and attaches it to the target entity's Animator (adding
/// one when it has none); the result opens it in the preview.
AnimationCommandResult createAnimationClip(const ProjectPtr& project,
                                           const std::optional<std::string>& targetEntityId = std::nullopt);

/// Adds a looping 12 fps sprite clip with one frame per given `sprite-frame` or `image` asset (other ids
/// are skipped) and its `.anim` companion asset in the first frame's folder, named after the first frame
/// ("walk_3" gives "walk"); attaches it like createAnimationClip.
AnimationCommandResult createSpriteAnimationClip(const ProjectPtr& project,
                                                 const std::vector<std::string>& frameAssetIds,
                                                 const std::optional<std::string>& targetEntityId = std::nullopt);

/// Makes one sprite clip per group of numbered frame names among the given assets (player_walk_0,
/// player_walk_1 give a clip "Walk"); warns when no group is found.
AnimationCommandResult
createAnimationsFromNamingPattern(const ProjectPtr& project, const std::vector<std::string>& assetIds,
                                  const std::optional<std::string>& targetEntityId = std::nullopt);

/// Copies the given fields (a JSON object of clip keys; `id` is never changed) onto a clip. A given
/// `playback` sets `loop` to match (and a given `loop` moves a stored `playback` between `once` and a
/// looping mode); a sprite clip's duration is derived again; the companion assets follow the name.
AnimationCommandResult updateAnimationClip(const ProjectPtr& project, std::string_view clipId, const Json& changes);

/// Inserts a frame showing a `sprite-frame` or `image` asset into a sprite clip at an index clamped to
/// 0..frame count (the end when absent). Returns the frame id.
AnimationCommandResult addSpriteAnimationFrame(const ProjectPtr& project, std::string_view clipId,
                                               std::string_view spriteAssetId,
                                               std::optional<std::ptrdiff_t> index = std::nullopt);

/// Gives a frame of a sprite clip its own duration (a number above 0) or, with anything else, returns it
/// to the clip's frame rate. Markers attached to frames keep their frames.
AnimationCommandResult updateSpriteAnimationFrame(const ProjectPtr& project, std::string_view clipId,
                                                  std::string_view frameId, std::optional<double> duration);

/// Moves the frame at one index of a sprite clip to another (clamped); attached markers move with it.
AnimationCommandResult moveSpriteAnimationFrame(const ProjectPtr& project, std::string_view clipId,
                                                std::ptrdiff_t fromIndex, std::ptrdiff_t toIndex);

/// Removes a frame of a sprite clip; markers attached to it stay at its start time, detached.
AnimationCommandResult removeSpriteAnimationFrame(const ProjectPtr& project, std::string_view clipId,
                                                  std::string_view frameId);

/// Adds a marker "animationEvent" at a time clamped to the clip, attached to a frame when one is given.
/// Returns the marker id (none when no clip has the id).
AnimationCommandResult addAnimationEvent(const ProjectPtr& project, std::string_view clipId, double time,
                                         const std::optional<std::string>& frameId = std::nullopt);

/// Copies the given fields onto a marker; the name is trimmed and the time clamped to the clip.
AnimationCommandResult updateAnimationEvent(const ProjectPtr& project, std::string_view clipId,
                                            std::string_view eventId, const Json& changes);

/// Removes a marker.
AnimationCommandResult removeAnimationEvent(const ProjectPtr& project, std::string_view clipId,
                                            std::string_view eventId);

/// Keys a property at a time: replaces the value of a key within 0.001 s of it, else adds a key (`step`
/// for `sprite.assetId`, `linear` otherwise) to the property's track, which is created when missing.
/// Returns the key id. The clip's duration is not changed.
AnimationCommandResult addAnimationKeyframe(const ProjectPtr& project, std::string_view clipId,
                                            std::string_view property, double time, const AnimationValue& value);

/// Removes a key from a track (an emptied track stays).
AnimationCommandResult deleteAnimationKeyframe(const ProjectPtr& project, std::string_view clipId,
                                               std::string_view trackId, std::string_view keyId);

} // namespace zantu
