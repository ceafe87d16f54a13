#pragma once

#include "shared/types/animation.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace zantu {

/// The shortest time a sprite frame can stay on screen (one frame at 240 fps).
inline constexpr double kMinSpriteFrameDuration = 1.0 / 240.0;
/// The frame rate of a sprite clip that stores none.
inline constexpr double kDefaultSpriteFps = 12;
/// How close to its end a `once` clip's playback time must come to count as completed.
inline constexpr double kAnimationTimeTolerance = 1e-9;

/// The clip's kind: its `type` when stored, else `sprite` for a clip with frames and `property` otherwise
/// (the same choice project loading makes, so unloaded documents such as templates play the same way).
std::string_view getAnimationClipType(const AnimationClip& clip);
/// Whether the clip is a sprite clip (see getAnimationClipType).
bool isSpriteAnimationClip(const AnimationClip& clip);

/// Seconds a frame stays on screen: its own `duration` when it has a finite one, else one frame at the
/// clip's `fps` (12 when absent or 0, at least 1 fps); never less than 1/240 s.
double getSpriteFrameDuration(const AnimationClip& clip, const SpriteAnimationFrame& frame);

/// The clip's length in seconds: for a sprite clip with frames the sum of its frame durations, otherwise
/// the stored `duration` (at least 0; 0 when it is not a finite number).
double getAnimationClipDuration(const AnimationClip& clip);

/// The stored `playback` when it is one of the three modes, else `loop` when `loop` is set, else `once`.
AnimationPlaybackMode getAnimationPlaybackMode(const AnimationClip& clip);

/// When the frame with this id starts, in seconds from the start of the clip; nothing when the clip is
/// not a sprite clip or has no such frame.
std::optional<double> getSpriteFrameStartTime(const AnimationClip& clip, std::string_view frameId);

/// The local time of a marker: the start of its frame when it is attached to an existing frame of a
/// sprite clip, otherwise its `time` clamped to 0..clip duration (0 when not finite).
double getAnimationEventTime(const AnimationClip& clip, const AnimationEventMarker& marker);

/// Where unbounded playback time lands on a clip's timeline.
struct AnimationTimePosition {
    /// Seconds on the timeline, 0..duration.
    double time = 0;
    /// A `once` clip has reached its end (never set for looping modes).
    bool completed = false;
    /// A `ping-pong` clip is on its backward pass.
    bool reversed = false;
};

/// Maps elapsed seconds since the clip (re)started onto its timeline by its playback mode: `once` stops
/// at the end (reached within kAnimationTimeTolerance), `loop` wraps, `ping-pong` runs forward then
/// backward. A clip of no length stays at 0, completed; negative or non-finite elapsed times count as 0.
AnimationTimePosition resolveAnimationTime(const AnimationClip& clip, double elapsed);

/// The sprite frame shown at one moment of a sprite clip.
struct SpriteAnimationSample {
    /// Points into the sampled clip; valid while that clip lives.
    const SpriteAnimationFrame* frame = nullptr;
    std::size_t index = 0;
    double startTime = 0;
    double endTime = 0;
};

/// The frame shown after `elapsed` seconds of playback; the very end of a clip shows its last frame.
/// Nothing for clips that are not sprite clips or have no frames.
std::optional<SpriteAnimationSample> sampleSpriteAnimation(const AnimationClip& clip, double elapsed);

/// Stores the derived time of every marker attached to an existing frame of a sprite clip and sorts the
/// markers by time (equal times keep their order). Edits that change frames call it so the stored times
/// stay what every reader derives.
void syncAnimationEventTimes(AnimationClip& clip);

} // namespace zantu
