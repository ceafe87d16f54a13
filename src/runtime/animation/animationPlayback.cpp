/*
 * Evaluates a clip at a moment of playback and writes the result into an entity's live components,
 * and works out which event markers and completions a step of playback passed. Sampling first
 * turns elapsed time into a time within the clip, then reads each track there. Events and
 * completions instead work on the unfolded elapsed time, so a step that spans several loops still
 * counts each of them. Nothing is remembered between calls: the caller passes both ends of the
 * step, and each step should begin where the last one ended so that nothing is missed or reported
 * twice.
 */
#include "runtime/animation/animationPlayback.h"

#include "engine/animation/spriteAnimation.h"
#include "engine/live/LiveScene.h"
#include "shared/types/components/sprite.h"
#include "shared/types/components/transform.h"

#include <algorithm>
#include <cmath>

namespace zantu {

namespace {

/// Playback that jumps over more loop cycles than this in one step reports only the last ones: a clip
/// of almost no length must not stall a frame.
constexpr double kMaxEventCycles = 4096;

bool keyBefore(const AnimationKeyframe& a, const AnimationKeyframe& b) {
    return a.time < b.time;
}

/// The keys in time order: the stored list when it is sorted (as documents keep it), else a sorted copy.
const std::vector<AnimationKeyframe>& sortedKeys(const AnimationTrack& track, std::vector<AnimationKeyframe>& scratch) {
    // The returned reference points either into the track or into `scratch`, so both must outlive
    // its use.
    if (std::is_sorted(track.keyframes.begin(), track.keyframes.end(), keyBefore)) {
        return track.keyframes;
    }
    scratch = track.keyframes;
    // Stable, so keys that share a time keep their stored order.
    std::stable_sort(scratch.begin(), scratch.end(), keyBefore);
    return scratch;
}

AnimationEvent makeEvent(const AnimationClip& clip, const AnimationEventMarker& marker, double markerTime,
                         double duration) {
    AnimationEvent event;
    event.name = marker.name;
    if (isSpriteAnimationClip(clip)) {
        if (const auto sample = sampleSpriteAnimation(clip, markerTime)) {
            event.frame = static_cast<int>(sample->index);
        }
    }
    // A marker at 0.5 s in a 2 s clip gives 0.25. Ping-pong passes the same marker time on the way
    // back, so both passes report the same value.
    event.normalizedTime = duration > 0 ? markerTime / duration : 0;
    event.stringValue = marker.stringValue;
    event.numberValue = marker.numberValue;
    event.booleanValue = marker.booleanValue;
    return event;
}

void writeNumber(const std::optional<AnimationValue>& value, double& field) {
    // A value of another kind leaves the field as it was.
    if (value && std::holds_alternative<double>(*value)) {
        field = std::get<double>(*value);
    }
}

} // namespace

std::optional<AnimationValue> sampleAnimationTrack(const AnimationTrack& track, double time) {
    if (track.keyframes.empty()) {
        return std::nullopt;
    }
    std::vector<AnimationKeyframe> scratch;
    const std::vector<AnimationKeyframe>& keys = sortedKeys(track, scratch);
    // The first key at or after `time`, so a time exactly on a key lands on that key as `next`.
    const auto next =
        std::find_if(keys.begin(), keys.end(), [&](const AnimationKeyframe& key) { return key.time >= time; });
    // Past the last key its value holds.
    if (next == keys.end()) {
        return keys.back().value;
    }
    const auto previous = next == keys.begin() ? next : std::prev(next);
    const bool numbers = std::holds_alternative<double>(previous->value) && std::holds_alternative<double>(next->value);
    if (previous == next || previous->interpolation == "step" || !numbers) {
        // A stepped segment holds the earlier value until `time` reaches the next key exactly.
        // Before the first key, `previous` and `next` are the same key and its value is returned.
        return time < next->time && next != keys.begin() ? previous->value : next->value;
    }
    const double from = std::get<double>(previous->value);
    const double to = std::get<double>(next->value);
    // The lower bound keeps the division sound when two keys nearly coincide. With keys of 0 at 1
    // s and 10 at 3 s, time 1.5 gives a span of 2, a progress of 0.25 and a value of 2.5.
    const double span = std::max(0.0001, next->time - previous->time);
    const double progress = std::clamp((time - previous->time) / span, 0.0, 1.0);
    return from + (to - from) * progress;
}

void applyAnimationClip(EntityData& entity, const AnimationClip& clip, double elapsed) {
    const double time = resolveAnimationTime(clip, elapsed).time;
    SpriteRendererComponent* sprite = LiveScene::component<SpriteRendererComponent>(entity);
    TransformComponent* transform = LiveScene::component<TransformComponent>(entity);
    if (sprite != nullptr) {
        // Takes the raw elapsed time, while the tracks below take the resolved one. It runs before
        // them, so a "sprite.assetId" track overrides the frame's asset.
        if (const auto sample = sampleSpriteAnimation(clip, elapsed)) {
            if (sprite->assetId != sample->frame->spriteAssetId) {
                sprite->assetId = sample->frame->spriteAssetId;
            }
        }
    }
    for (const AnimationTrack& track : clip.tracks) {
        const std::optional<AnimationValue> value = sampleAnimationTrack(track, time);
        if (!value) {
            continue;
        }
        const std::string& property = track.property;
        if (property.starts_with("sprite.")) {
            if (sprite == nullptr) {
                continue;
            }
            if (property == "sprite.alpha") {
                writeNumber(value, sprite->alpha);
            } else if (property == "sprite.assetId") {
                if (std::holds_alternative<std::string>(*value)) {
                    if (sprite->assetId != std::get<std::string>(*value)) {
                        sprite->assetId = std::get<std::string>(*value);
                    }
                } else if (std::holds_alternative<std::monostate>(*value)) {
                    // An explicitly empty key clears the sprite's asset, whereas a number here is
                    // skipped.
                    sprite->assetId.reset();
                }
            }
        } else if (transform != nullptr) {
            if (property == "transform.position.x") {
                writeNumber(value, transform->position.x);
            } else if (property == "transform.position.y") {
                writeNumber(value, transform->position.y);
            } else if (property == "transform.rotation") {
                writeNumber(value, transform->rotation);
            } else if (property == "transform.scale.x") {
                writeNumber(value, transform->scale.x);
            } else if (property == "transform.scale.y") {
                writeNumber(value, transform->scale.y);
            }
        }
    }
}

void collectAnimationEvents(const AnimationClip& clip, double from, double to, bool includeStart,
                            std::vector<AnimationEventCrossing>& out) {
    // Cleared before the early return, so a reused vector never carries crossings over from an
    // earlier step.
    out.clear();
    const double duration = getAnimationClipDuration(clip);
    // The finite check matters for the cycle loop below, which would not end with an infinite
    // `to`.
    if (!clip.events || clip.events->empty() || duration <= 0 || to < from || !std::isfinite(from) ||
        !std::isfinite(to)) {
        return;
    }
    const AnimationPlaybackMode mode = getAnimationPlaybackMode(clip);
    auto consider = [&](double occurrence, const AnimationEventMarker& marker, double markerTime) {
        // The start of the step is excluded because the previous step already reported it. Only
        // the very beginning of playback has no previous step, so `includeStart` lets a marker at
        // 0 through there.
        const bool after = occurrence > from || (includeStart && occurrence == from && from == 0);
        if (occurrence >= 0 && occurrence <= to && after) {
            out.push_back({occurrence, makeEvent(clip, marker, markerTime, duration)});
        }
    };
    if (mode == AnimationPlaybackMode::Once) {
        for (const AnimationEventMarker& marker : *clip.events) {
            const double markerTime = getAnimationEventTime(clip, marker);
            consider(markerTime, marker, markerTime);
        }
    } else {
        const bool pingPong = mode == AnimationPlaybackMode::PingPong;
        const double period = pingPong ? 2 * duration : duration;
        // The range reaches one cycle beyond the step at each end, and `consider` discards what
        // falls outside. For a 2 s loop stepping from 3.5 to 4.5, cycles 0 to 3 are tried, and a
        // marker at 0.25 s is kept only at 4.25.
        const double last = std::floor(to / period) + 1;
        const double first = std::max({0.0, std::floor(from / period) - 1, last - kMaxEventCycles});
        for (double cycle = first; cycle <= last; ++cycle) {
            for (const AnimationEventMarker& marker : *clip.events) {
                const double markerTime = getAnimationEventTime(clip, marker);
                consider(cycle * period + markerTime, marker, markerTime);
                // An inner marker is met twice per round trip: in a 2 s clip, one at 0.5 s occurs
                // at 0.5 and 3.5 of each 4 s period. Markers at either end are met once per turn,
                // so mirroring them would report the same instant twice.
                if (pingPong && markerTime > 0 && markerTime < duration) {
                    consider(cycle * period + period - markerTime, marker, markerTime);
                }
            }
        }
    }
    // Markers need not be stored in time order, and mirrored ones come out of order too. Stable
    // sorting keeps the clip's order for markers at the same instant.
    std::stable_sort(out.begin(), out.end(), [](const AnimationEventCrossing& a, const AnimationEventCrossing& b) {
        return a.elapsed < b.elapsed;
    });
}

std::vector<AnimationEventCrossing> collectAnimationEvents(const AnimationClip& clip, double from, double to,
                                                           bool includeStart) {
    std::vector<AnimationEventCrossing> crossings;
    collectAnimationEvents(clip, from, to, includeStart, crossings);
    return crossings;
}

int countAnimationCompletions(const AnimationClip& clip, double from, double to) {
    const double duration = getAnimationClipDuration(clip);
    if (duration <= 0 || to <= from || !std::isfinite(from) || !std::isfinite(to)) {
        return 0;
    }
    const AnimationPlaybackMode mode = getAnimationPlaybackMode(clip);
    if (mode == AnimationPlaybackMode::Once) {
        // The same tolerance as the timeline's own end, so the frame that stops a clip also reports it.
        const double end = duration - kAnimationTimeTolerance;
        // Only the step that moves across the end counts; later steps start at or past it and
        // return 0.
        return from < end && end <= to ? 1 : 0;
    }
    const double period = mode == AnimationPlaybackMode::PingPong ? 2 * duration : duration;
    // Counts the period boundaries in the step: with a 2 s loop, going from 3.5 to 6 gives 3 - 1 =
    // 2, for the ends at 4 and 6.
    const double count = std::floor(to / period) - std::floor(from / period);
    // Bounded before the cast so that a huge count still fits an int.
    return static_cast<int>(std::clamp(count, 0.0, 1e6));
}

} // namespace zantu
