#pragma once

#include "shared/types/animation.h"

#include <optional>
#include <string>
#include <vector>

namespace zantu {

struct EntityData;

/// What scripts receive when playback crosses a clip's event marker.
struct AnimationEvent {
    std::string name;
    /// The sprite frame shown at the marker's time; −1 for property clips.
    int frame = -1;
    /// Marker time ÷ clip duration (0 for a clip of no length).
    double normalizedTime = 0;
    std::optional<std::string> stringValue;
    std::optional<double> numberValue;
    std::optional<bool> booleanValue;
};

/// One marker crossing: when, in elapsed playback seconds, and the event it carries.
struct AnimationEventCrossing {
    double elapsed = 0;
    AnimationEvent event;
};

/// The value of one property track at a timeline time, or nothing for a track without keys. Keys hold
/// before the first one; a key's interpolation ("linear" or "step") governs the segment after it, and a
/// segment whose values are not both numbers steps.
std::optional<AnimationValue> sampleAnimationTrack(const AnimationTrack& track, double time);

/// Writes the clip's values at `elapsed` into the entity's live records: the sprite frame's asset into its
/// first SpriteRenderer, then every track in order ("sprite.*" into the SpriteRenderer, "transform.*" into
/// the Transform's local values). Values of the wrong kind and missing components are skipped.
void applyAnimationClip(EntityData& entity, const AnimationClip& clip, double elapsed);

/// The marker crossings with elapsed time in (from, to], plus those exactly at 0 when `includeStart` is
/// set and `from` is 0; every loop and both passes of ping-pong count. Sorted by elapsed time.
std::vector<AnimationEventCrossing> collectAnimationEvents(const AnimationClip& clip, double from, double to,
                                                           bool includeStart);
/// The same, appended to `out` (which is cleared first) so a caller can reuse its storage.
void collectAnimationEvents(const AnimationClip& clip, double from, double to, bool includeStart,
                            std::vector<AnimationEventCrossing>& out);

/// How many times playback completed in (from, to]: a `once` clip when it reaches its end, a looping clip
/// at every pass, a ping-pong clip at every full there-and-back.
int countAnimationCompletions(const AnimationClip& clip, double from, double to);

} // namespace zantu
