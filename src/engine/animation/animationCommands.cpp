/*
 * Builds changed versions of a project for edits to its animation clips: creating clips, editing
 * sprite frames, event markers and keyframes. A command wraps the given project in a ProjectEdit,
 * copies the clip it needs, changes the copy, stores it with setClip and returns what finish
 * gives. Stored clips are shared and const, so a change made to the copy counts for nothing until
 * setClip runs. When an id is not found, the command finishes early without having edited
 * anything, while a non-finite time for a new marker or keyframe throws. Changing a sprite clip's
 * frames also means deriving its duration and marker times again before it is stored.
 */
#include "engine/animation/animationCommands.h"

#include "engine/animation/commandSupport_private.h"
#include "engine/animation/spriteAnimation.h"
#include "engine/animation/spriteFrameGroups.h"
#include "shared/types/assets.h"
#include "shared/utils/id.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace zantu {

using animation_internal::countOf;
using animation_internal::isFrameAsset;
using animation_internal::ProjectEdit;

namespace {

/// Keys closer than this to an added key's time are the same key.
constexpr double kKeyframeTimeTolerance = 0.001;

// Both parts are copied into strings first, because a std::string and a std::string_view cannot be
// joined with + before C++26.
std::string withId(std::string_view prefix, std::string_view id) {
    return std::string(prefix) + std::string(id);
}

/// Adds a new clip to the target entity's Animator (a default one when it has none): listed once in
/// `clipIds`, and its default clip when it had none.
void attachClip(ProjectEdit& edit, const std::optional<std::string>& targetEntityId, const std::string& clipId) {
    // The id is dereferenced right below, so this check also has to cover an unset id. Without a
    // matching entity in the active scene the new clip stays in the project, attached to nothing.
    if (edit.activeSceneEntity(targetEntityId) == nullptr) {
        return;
    }
    edit.editAnimator(*targetEntityId, [&](AnimatorComponent& animator) {
        if (std::find(animator.clipIds.begin(), animator.clipIds.end(), clipId) == animator.clipIds.end()) {
            animator.clipIds.push_back(clipId);
        }
        // An existing default is kept. When several clips are created in a row for one entity, the
        // first becomes the default and the later ones are only listed.
        if (!animator.defaultClipId) {
            animator.defaultClipId = clipId;
        }
    });
}

// Finishes a create command: the new clip's id is reported both as the result id and as the clip
// to preview, with one info line for the console. Callers may dereference the result id, since it
// is set here without condition.
AnimationCommandResult opened(ProjectEdit& edit, std::string historyKey, const std::string& clipId,
                              std::string message) {
    AnimationCommandResult result = edit.finish(std::move(historyKey));
    result.id = clipId;
    result.previewClipId = clipId;
    result.console.push_back({"info", std::move(message)});
    return result;
}

/// A sprite clip's frames, created when the clip stored none.
std::vector<SpriteAnimationFrame>& framesOf(AnimationClip& clip) {
    if (!clip.frames) {
        clip.frames.emplace();
    }
    // The reference points into the clip, so it must not be used once the clip has been moved into
    // setClip or the project.
    return *clip.frames;
}

/// Derives a sprite clip's duration and its frame-attached marker times again after its frames changed.
void retime(AnimationClip& clip) {
    // Call this after the frame list or a frame's duration has changed and before setClip, or the
    // stored clip keeps the length and marker times of its old frames.
    clip.duration = getAnimationClipDuration(clip);
    syncAnimationEventTimes(clip);
}

/// The sprite clip with this id, copied for editing, or nothing when there is none.
std::optional<std::pair<std::size_t, AnimationClip>> editableSpriteClip(const ProjectEdit& edit,
                                                                        std::string_view clipId) {
    // The index is returned with the copy so that the caller can put the edited clip back in the
    // same slot. It holds only as long as the clip list is not reordered in between.
    const auto index = edit.clipIndex(clipId);
    if (!index) {
        return std::nullopt;
    }
    const AnimationClip& clip = *edit.current().animations[*index];
    // Other kinds of clip are treated like a missing one, so the frame commands leave them
    // unchanged.
    if (!isSpriteAnimationClip(clip)) {
        return std::nullopt;
    }
    return std::pair{*index, clip};
}

// Finds a frame's position by id. A clip without a frame list and an unknown id both give nothing,
// so a result also proves that clip.frames is set, and callers dereference it on that ground.
std::optional<std::size_t> frameIndex(const AnimationClip& clip, std::string_view frameId) {
    if (!clip.frames) {
        return std::nullopt;
    }
    const auto& frames = *clip.frames;
    const auto found = std::find_if(frames.begin(), frames.end(), [&](const auto& f) { return f.id == frameId; });
    return found == frames.end() ? std::nullopt : std::optional(static_cast<std::size_t>(found - frames.begin()));
}

// The same lookup for event markers: a result proves that clip.events is set.
std::optional<std::size_t> eventIndex(const AnimationClip& clip, std::string_view eventId) {
    if (!clip.events) {
        return std::nullopt;
    }
    const auto& events = *clip.events;
    const auto found = std::find_if(events.begin(), events.end(), [&](const auto& e) { return e.id == eventId; });
    return found == events.end() ? std::nullopt : std::optional(static_cast<std::size_t>(found - events.begin()));
}

double clampedEventTime(const AnimationClip& clip, double time) {
    return std::clamp(std::isfinite(time) ? time : 0.0, 0.0, getAnimationClipDuration(clip));
}

} // namespace

AnimationCommandResult createAnimationClip(const ProjectPtr& project,
                                           const std::optional<std::string>& targetEntityId) {
    ProjectEdit edit(project);
    AnimationClip clip;
    clip.id = createId("animation");
    // Numbered by how many clips of all kinds the project holds: with three stored, the new one is
    // "Clip 4".
    clip.name = "Clip " + std::to_string(edit.current().animations.size() + 1);
    clip.duration = 1;
    clip.loop = true;
    clip.speed = 1;
    clip.events.emplace();
    // The id and name are copied out because the clip is moved into the project before they are
    // used again.
    const std::string clipId = clip.id;
    const std::string name = clip.name;
    edit.edit().animations.push_back(std::make_shared<const AnimationClip>(std::move(clip)));
    attachClip(edit, targetEntityId, clipId);
    return opened(edit, {}, clipId, "Animation " + name + " created");
}

// Creates a sprite clip with one frame per accepted asset, plus an asset record that stands for
// the clip among the project's assets. With no accepted asset the clip is still created, with an
// empty frame list.
AnimationCommandResult createSpriteAnimationClip(const ProjectPtr& project,
                                                 const std::vector<std::string>& frameAssetIds,
                                                 const std::optional<std::string>& targetEntityId) {
    ProjectEdit edit(project);
    const ProjectData& current = edit.current();
    // The keys are views into the ids of the project's own assets, so looking up each requested id
    // needs neither a scan of all assets nor copies of their ids.
    std::unordered_map<std::string_view, const AssetData*> assets;
    assets.reserve(current.assets.size());
    for (const auto& asset : current.assets) {
        if (asset) {
            assets.emplace(asset->id, asset.get());
        }
    }
    std::vector<const AssetData*> accepted;
    // The order of the request becomes the frame order, and an id listed twice gives two frames.
    // Ids that are unknown or do not belong to a frame asset are dropped without a message.
    for (const auto& id : frameAssetIds) {
        const auto found = assets.find(id);
        if (found != assets.end() && isFrameAsset(*found->second)) {
            accepted.push_back(found->second);
        }
    }

    AnimationClip clip;
    clip.id = createId("animation");
    clip.name = accepted.empty() ? std::string() : spriteClipNameFromFrame(accepted.front()->name);
    // Reached with no accepted frames, or when the first frame's name yields no clip name. Only
    // sprite clips are counted here: with two of them stored, the name is "Sprite Clip 3".
    if (clip.name.empty()) {
        const auto spriteClips =
            std::count_if(current.animations.begin(), current.animations.end(),
                          [](const AnimationClipPtr& c) { return c && isSpriteAnimationClip(*c); });
        clip.name = "Sprite Clip " + std::to_string(spriteClips + 1);
    }
    clip.type = std::string(kSpriteClip);
    clip.fps = kDefaultSpriteFps;
    clip.playback = "loop";
    clip.loop = true;
    clip.speed = 1;
    clip.duration = 0;
    auto& frames = framesOf(clip);
    frames.reserve(accepted.size());
    for (const AssetData* asset : accepted) {
        SpriteAnimationFrame frame;
        // Frames get ids of their own, apart from the asset's, so two frames showing the same
        // asset can still be edited, removed or given markers separately.
        frame.id = createId("animation_frame");
        frame.spriteAssetId = asset->id;
        frames.push_back(std::move(frame));
    }
    clip.events.emplace();
    // Computed last, once the type, rate and frames are in place, and replaces the 0 set above.
    clip.duration = getAnimationClipDuration(clip);

    auto companion = std::make_shared<AssetData>();
    companion->id = createId("asset");
    companion->name = clip.name + ".anim";
    companion->type = std::string(AssetType::Animation);
    companion->mimeType = std::string(kAnimationMimeType);
    // The record is filed next to the first frame's asset, or in no folder when there are no
    // frames.
    companion->folderId = accepted.empty() ? std::nullopt : accepted.front()->folderId;
    companion->src = "";
    companion->size = 0;
    // This link ties the record to the clip; updateAnimationClip follows it to keep the record's
    // name in step with the clip's.
    companion->animationClipId = clip.id;

    const std::string clipId = clip.id;
    // The message has to be built before the next line moves the clip away, name included.
    const std::string message = "Sprite animation " + clip.name + " created with " + countOf(accepted.size(), "frame");
    edit.edit().animations.push_back(std::make_shared<const AnimationClip>(std::move(clip)));
    edit.edit().assets.push_back(std::move(companion));
    attachClip(edit, targetEntityId, clipId);
    return opened(edit, withId("animation:create:", clipId), clipId, message);
}

// Splits the listed assets into groups by their numbered names and creates one sprite clip per
// group, named after the group. It runs the create and update commands in turn, passing the
// project from one to the next.
AnimationCommandResult createAnimationsFromNamingPattern(const ProjectPtr& project,
                                                         const std::vector<std::string>& assetIds,
                                                         const std::optional<std::string>& targetEntityId) {
    ProjectEdit edit(project);
    const std::unordered_set<std::string_view> listed(assetIds.begin(), assetIds.end());
    std::vector<SpriteFrameName> frames;
    // Walking the project's assets makes the given ids a plain set: their order and repeats have
    // no effect, and the frames are handed to the grouping in project order.
    for (const auto& asset : edit.current().assets) {
        if (asset && listed.contains(asset->id) && isFrameAsset(*asset)) {
            frames.push_back({asset->id, asset->name});
        }
    }

    // Nothing has been edited yet, so this gives a starting result whose project the loop then
    // replaces group by group.
    AnimationCommandResult result = edit.finish();
    for (const auto& group : groupSpriteFramesByNamingPattern(frames)) {
        std::vector<std::string> ids;
        ids.reserve(group.frames.size());
        for (const auto& frame : group.frames) {
            ids.push_back(frame.id);
        }
        // Each pass starts from the previous pass's project. Starting from the original one again
        // would lose the clips created so far.
        AnimationCommandResult created = createSpriteAnimationClip(result.project, ids, targetEntityId);
        const std::string clipId = *created.id;
        // Creation names the clip after its first frame. Going through the update command to set
        // the group's name also renames the clip's asset record.
        AnimationCommandResult renamed = updateAnimationClip(created.project, clipId, Json{{"name", group.name}});
        result.project = renamed.project;
        result.createdIds.push_back(clipId);
        // Overwritten on each pass, so the last clip created is the one previewed.
        result.previewClipId = clipId;
        result.console.insert(result.console.end(), created.console.begin(), created.console.end());
    }
    if (result.createdIds.empty()) {
        result.console.push_back(
            {"warning", "No numbered frame groups found. Use names such as player_walk_0, player_walk_1."});
    } else {
        result.console.push_back(
            {"info", countOf(result.createdIds.size(), "animation") + " created from frame names"});
    }
    return result;
}

// Applies a set of field changes to one clip, then restores what depends on them: the agreement of
// `loop` with `playback`, a sprite clip's duration, the marker times and the name of the linked
// asset.
AnimationCommandResult updateAnimationClip(const ProjectPtr& project, std::string_view clipId, const Json& changes) {
    ProjectEdit edit(project);
    const std::string key = withId("animation:update:", clipId);
    const auto index = edit.clipIndex(clipId);
    if (!index) {
        return edit.finish(key);
    }
    AnimationClip clip = *edit.current().animations[*index];
    animation_internal::applyChanges(clip, changes);
    // When both fields are changed together, `playback` wins and `loop` is derived from it: "once"
    // gives false, any other mode true.
    if (changes.contains("playback") && clip.playback) {
        clip.loop = *clip.playback != "once";
    } else if (changes.contains("loop") && clip.playback) {
        // `loop` and `playback` say the same thing; a stored mode must not contradict a new `loop`.
        if (!clip.loop) {
            // Turning `loop` off forces "once". Turning it on replaces only "once", so another
            // looping mode already stored is kept.
            clip.playback = "once";
        } else if (*clip.playback == "once") {
            clip.playback = "loop";
        }
    }
    // A sprite clip's duration follows from its frames, so a value given in the changes is
    // overwritten here. Other clips keep the duration they were given.
    if (isSpriteAnimationClip(clip)) {
        clip.duration = getAnimationClipDuration(clip);
    }
    syncAnimationEventTimes(clip);
    // Both strings are copied before the clip is moved into setClip, because the renaming below
    // still needs them.
    const std::string id = clip.id;
    const std::string assetName = clip.name + ".anim";
    edit.setClip(*index, std::move(clip));
    edit.renameAssets([&](const AssetData& asset) { return asset.animationClipId == id; }, assetName);
    return edit.finish(key);
}

// Inserts a frame showing the given asset and reports the new frame's id. The project is left as
// it is unless the clip is a sprite clip and the asset can serve as a frame.
AnimationCommandResult addSpriteAnimationFrame(const ProjectPtr& project, std::string_view clipId,
                                               std::string_view spriteAssetId, std::optional<std::ptrdiff_t> index) {
    ProjectEdit edit(project);
    const std::string key = withId("animation:add-frame:", clipId);
    auto target = editableSpriteClip(edit, clipId);
    const auto& assets = edit.current().assets;
    const bool frameAsset = std::any_of(assets.begin(), assets.end(), [&](const AssetPtr& asset) {
        return asset && asset->id == spriteAssetId && isFrameAsset(*asset);
    });
    if (!target || !frameAsset) {
        return edit.finish(key);
    }
    auto& [clipIndex, clip] = *target;
    auto& frames = framesOf(clip);
    const auto count = static_cast<std::ptrdiff_t>(frames.size());
    // No index means append. Others are pulled into range: with three frames, 9 becomes 3, which
    // is the end, and -2 becomes 0. The count is signed so that negative indexes compare
    // correctly.
    const std::ptrdiff_t position = index ? std::clamp<std::ptrdiff_t>(*index, 0, count) : count;
    SpriteAnimationFrame frame;
    frame.id = createId("animation_frame");
    frame.spriteAssetId = std::string(spriteAssetId);
    const std::string frameId = frame.id;
    frames.insert(frames.begin() + position, std::move(frame));
    retime(clip);
    edit.setClip(clipIndex, std::move(clip));
    AnimationCommandResult result = edit.finish(key);
    result.id = frameId;
    return result;
}

// Sets or clears a single frame's own duration. The history key holds both ids, so edits to
// different frames of a clip carry different keys.
AnimationCommandResult updateSpriteAnimationFrame(const ProjectPtr& project, std::string_view clipId,
                                                  std::string_view frameId, std::optional<double> duration) {
    ProjectEdit edit(project);
    const std::string key = "animation:frame-duration:" + std::string(clipId) + ":" + std::string(frameId);
    auto target = editableSpriteClip(edit, clipId);
    const auto frame = target ? frameIndex(target->second, frameId) : std::nullopt;
    if (!frame) {
        return edit.finish(key);
    }
    auto& [clipIndex, clip] = *target;
    auto& stored = (*clip.frames)[*frame].duration;
    // A missing, non-finite, zero or negative duration clears the stored one, leaving the frame
    // without a duration of its own.
    if (duration && std::isfinite(*duration) && *duration > 0) {
        stored = *duration;
    } else {
        stored.reset();
    }
    retime(clip);
    edit.setClip(clipIndex, std::move(clip));
    return edit.finish(key);
}

// Moves a frame to a new position. The source index must exist, or nothing changes, while the
// target index is pulled into range.
AnimationCommandResult moveSpriteAnimationFrame(const ProjectPtr& project, std::string_view clipId,
                                                std::ptrdiff_t fromIndex, std::ptrdiff_t toIndex) {
    ProjectEdit edit(project);
    const std::string key = withId("animation:move-frame:", clipId);
    if (fromIndex == toIndex) {
        return edit.finish(key);
    }
    auto target = editableSpriteClip(edit, clipId);
    if (!target || !target->second.frames || fromIndex < 0 ||
        fromIndex >= static_cast<std::ptrdiff_t>(target->second.frames->size())) {
        return edit.finish(key);
    }
    auto& [clipIndex, clip] = *target;
    auto& frames = *clip.frames;
    SpriteAnimationFrame moved = std::move(frames[static_cast<std::size_t>(fromIndex)]);
    frames.erase(frames.begin() + fromIndex);
    // Clamped after the removal, so toIndex is the frame's final position: moving index 0 to 2 in
    // A B C D leaves B C D, then gives B C A D. A target of 9 becomes 3, the end of the shortened
    // list.
    const auto position = std::clamp<std::ptrdiff_t>(toIndex, 0, static_cast<std::ptrdiff_t>(frames.size()));
    frames.insert(frames.begin() + position, std::move(moved));
    retime(clip);
    edit.setClip(clipIndex, std::move(clip));
    return edit.finish(key);
}

AnimationCommandResult removeSpriteAnimationFrame(const ProjectPtr& project, std::string_view clipId,
                                                  std::string_view frameId) {
    ProjectEdit edit(project);
    const std::string key = "animation:remove-frame:" + std::string(clipId) + ":" + std::string(frameId);
    auto target = editableSpriteClip(edit, clipId);
    const auto frame = target ? frameIndex(target->second, frameId) : std::nullopt;
    if (!frame) {
        return edit.finish(key);
    }
    auto& [clipIndex, clip] = *target;
    // The start time must be read while the frame is still in the list, since it cannot be looked
    // up after the erase.
    const double start = getSpriteFrameStartTime(clip, frameId).value_or(0);
    if (clip.events) {
        for (auto& marker : *clip.events) {
            // Markers attached to the frame are kept: they take its start time and lose the
            // attachment, which would otherwise name a frame that no longer exists.
            if (marker.frameId == frameId) {
                marker.time = start;
                marker.frameId.reset();
            }
        }
    }
    clip.frames->erase(clip.frames->begin() + static_cast<std::ptrdiff_t>(*frame));
    retime(clip);
    edit.setClip(clipIndex, std::move(clip));
    return edit.finish(key);
}

// Adds a marker with a default name and reports its id. A non-finite time throws even when the
// clip does not exist, because the time is checked first.
AnimationCommandResult addAnimationEvent(const ProjectPtr& project, std::string_view clipId, double time,
                                         const std::optional<std::string>& frameId) {
    ProjectEdit edit(project);
    const std::string key = withId("animation:add-event:", clipId);
    if (!std::isfinite(time)) {
        throw AnimationError("An animation event needs a finite time");
    }
    const auto index = edit.clipIndex(clipId);
    if (!index) {
        return edit.finish(key);
    }
    AnimationClip clip = *edit.current().animations[*index];
    AnimationEventMarker marker;
    marker.id = createId("animation_event");
    marker.name = "animationEvent";
    marker.time = clampedEventTime(clip, time);
    marker.frameId = frameId;
    const std::string markerId = marker.id;
    if (!clip.events) {
        clip.events.emplace();
    }
    clip.events->push_back(std::move(marker));
    // Runs after the marker is in the list, so that a marker given a frame id takes part in the
    // timing like those already there.
    syncAnimationEventTimes(clip);
    edit.setClip(*index, std::move(clip));
    AnimationCommandResult result = edit.finish(key);
    result.id = markerId;
    return result;
}

// Changes one marker of a clip. Unlike addAnimationEvent, a non-finite time does not throw here
// but ends up as 0.
AnimationCommandResult updateAnimationEvent(const ProjectPtr& project, std::string_view clipId,
                                            std::string_view eventId, const Json& changes) {
    ProjectEdit edit(project);
    const std::string key = "animation:update-event:" + std::string(clipId) + ":" + std::string(eventId);
    const auto index = edit.clipIndex(clipId);
    if (!index) {
        return edit.finish(key);
    }
    AnimationClip clip = *edit.current().animations[*index];
    const auto marker = eventIndex(clip, eventId);
    if (!marker) {
        return edit.finish(key);
    }
    // This refers to the marker inside the copied clip, so it is valid only until the clip is
    // moved into setClip.
    AnimationEventMarker& event = (*clip.events)[*marker];
    animation_internal::applyChanges(event, changes);
    if (changes.contains("name")) {
        event.name = trimText(event.name);
    }
    // Done on each update, even when the time was not among the changes, so a marker lying past
    // the clip's end is pulled back too.
    event.time = clampedEventTime(clip, event.time);
    syncAnimationEventTimes(clip);
    edit.setClip(*index, std::move(clip));
    return edit.finish(key);
}

AnimationCommandResult removeAnimationEvent(const ProjectPtr& project, std::string_view clipId,
                                            std::string_view eventId) {
    ProjectEdit edit(project);
    const std::string key = "animation:remove-event:" + std::string(clipId) + ":" + std::string(eventId);
    const auto index = edit.clipIndex(clipId);
    // The marker is looked up in the stored clip first, so the clip is copied only when there is
    // something to remove.
    const auto marker = index ? eventIndex(*edit.current().animations[*index], eventId) : std::nullopt;
    if (!marker) {
        return edit.finish(key);
    }
    AnimationClip clip = *edit.current().animations[*index];
    clip.events->erase(clip.events->begin() + static_cast<std::ptrdiff_t>(*marker));
    edit.setClip(*index, std::move(clip));
    return edit.finish(key);
}

// Sets a property's value at a time: it overwrites the key already there or adds a new one,
// creating the property's track when needed. The arguments are checked before the clip is looked
// up, so bad ones throw even for an unknown clip.
AnimationCommandResult addAnimationKeyframe(const ProjectPtr& project, std::string_view clipId,
                                            std::string_view property, double time, const AnimationValue& value) {
    ProjectEdit edit(project);
    if (!isAnimationProperty(property)) {
        throw AnimationError("Unknown animation property " + std::string(property));
    }
    if (!std::isfinite(time)) {
        throw AnimationError("A keyframe needs a finite time");
    }
    // Only the number alternative can be non-finite; strings and null pass through.
    if (const double* number = std::get_if<double>(&value); number && !std::isfinite(*number)) {
        throw AnimationError("A keyframe value must be a finite number, a string or null");
    }
    const auto index = edit.clipIndex(clipId);
    if (!index) {
        return edit.finish();
    }
    AnimationClip clip = *edit.current().animations[*index];
    auto track = std::find_if(clip.tracks.begin(), clip.tracks.end(),
                              [&](const AnimationTrack& t) { return t.property == property; });
    if (track == clip.tracks.end()) {
        AnimationTrack created;
        created.id = createId("track");
        created.property = std::string(property);
        clip.tracks.push_back(std::move(created));
        // push_back may have moved the tracks in memory, so the iterator is taken again, now
        // pointing at the new last track.
        track = clip.tracks.end() - 1;
    }
    auto& keys = track->keyframes;
    // The first key within the tolerance is taken. With a key at 0.5, a time of 0.5005 changes
    // that key's value and leaves its time, id and interpolation alone, while 0.502 adds a second
    // key.
    auto key = std::find_if(keys.begin(), keys.end(), [&](const AnimationKeyframe& k) {
        return std::fabs(k.time - time) <= kKeyframeTimeTolerance;
    });
    std::string keyId;
    if (key != keys.end()) {
        key->value = value;
        keyId = key->id;
    } else {
        AnimationKeyframe added;
        added.id = createId("key");
        added.time = time;
        added.value = value;
        // Asset ids cannot be blended, so a sprite key holds its value until the next one instead
        // of being interpolated.
        added.interpolation = property == "sprite.assetId" ? "step" : "linear";
        keyId = added.id;
        keys.push_back(std::move(added));
        // Keeps the track ordered by time after the append. The sort moves keys around, which is
        // why the new id was copied beforehand and no iterator to the key is used afterwards.
        std::stable_sort(keys.begin(), keys.end(),
                         [](const AnimationKeyframe& a, const AnimationKeyframe& b) { return a.time < b.time; });
    }
    edit.setClip(*index, std::move(clip));
    AnimationCommandResult result = edit.finish();
    result.id = keyId;
    return result;
}

// Removes one key from one track. A track that loses its last key stays in the clip, empty.
AnimationCommandResult deleteAnimationKeyframe(const ProjectPtr& project, std::string_view clipId,
                                               std::string_view trackId, std::string_view keyId) {
    ProjectEdit edit(project);
    const auto index = edit.clipIndex(clipId);
    if (!index) {
        return edit.finish();
    }
    AnimationClip clip = *edit.current().animations[*index];
    const auto track =
        std::find_if(clip.tracks.begin(), clip.tracks.end(), [&](const AnimationTrack& t) { return t.id == trackId; });
    // The track test must come first, since the end iterator cannot be dereferenced. When no key
    // was erased, the copy is dropped and the stored clip is not replaced.
    if (track != clip.tracks.end() &&
        std::erase_if(track->keyframes, [&](const AnimationKeyframe& k) { return k.id == keyId; }) > 0) {
        edit.setClip(*index, std::move(clip));
    }
    return edit.finish();
}

} // namespace zantu
