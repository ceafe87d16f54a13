/*
 * Derives all clip timing from the clip itself on each call and keeps no playback state. Frame
 * durations add up to the clip length, resolveAnimationTime() folds unbounded elapsed time into
 * that length by playback mode, and sampleSpriteAnimation() walks the frames to find the one
 * covering the result. Event markers take their times from the same running sums, so they line up
 * with the frames shown. syncAnimationEventTimes() is the only function here that changes a clip.
 */
#include "engine/animation/spriteAnimation.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace zantu {

namespace {

const std::vector<SpriteAnimationFrame>& framesOf(const AnimationClip& clip) {
    // The static empty list lets callers hold a reference even when the clip stores no frames.
    static const std::vector<SpriteAnimationFrame> none;
    return clip.frames ? *clip.frames : none;
}

double finiteOr(double value, double fallback) {
    return std::isfinite(value) ? value : fallback;
}

} // namespace

std::string_view getAnimationClipType(const AnimationClip& clip) {
    // A stored type wins over the contents: a clip marked as a property clip is not a sprite clip
    // even if it has frames.
    if (clip.type) {
        return *clip.type;
    }
    return framesOf(clip).empty() ? kPropertyClip : kSpriteClip;
}

bool isSpriteAnimationClip(const AnimationClip& clip) {
    return getAnimationClipType(clip) == kSpriteClip;
}

double getSpriteFrameDuration(const AnimationClip& clip, const SpriteAnimationFrame& frame) {
    // A finite duration of 0 or less is raised to the minimum, not treated as missing; only a
    // non-finite one falls through to the frame rate.
    if (frame.duration && std::isfinite(*frame.duration)) {
        return std::max(kMinSpriteFrameDuration, *frame.duration);
    }
    // A stored rate of 0 (or one that is not a number) means "not set", as an absent one does.
    double fps = clip.fps ? finiteOr(*clip.fps, 0) : 0;
    if (fps == 0) {
        fps = kDefaultSpriteFps;
    }
    // A rate of -5 is raised to 1 and gives 1 s, while 1000 gives 0.001 s, which is raised to
    // 1/240 s.
    return std::max(kMinSpriteFrameDuration, 1.0 / std::max(1.0, fps));
}

double getAnimationClipDuration(const AnimationClip& clip) {
    const auto& frames = framesOf(clip);
    if (!frames.empty() && isSpriteAnimationClip(clip)) {
        double total = 0;
        for (const auto& frame : frames) {
            total += getSpriteFrameDuration(clip, frame);
        }
        return total;
    }
    return std::max(0.0, finiteOr(clip.duration, 0));
}

AnimationPlaybackMode getAnimationPlaybackMode(const AnimationClip& clip) {
    if (clip.playback) {
        // An unrecognised mode name is no error; the loop flag decides instead.
        if (const auto mode = parseAnimationPlaybackMode(*clip.playback)) {
            return *mode;
        }
    }
    return clip.loop ? AnimationPlaybackMode::Loop : AnimationPlaybackMode::Once;
}

std::optional<double> getSpriteFrameStartTime(const AnimationClip& clip, std::string_view frameId) {
    if (!isSpriteAnimationClip(clip)) {
        return std::nullopt;
    }
    // Sums the frames ahead of the match: at 12 fps the third frame starts at 2/12 s. With
    // duplicate ids the first frame counts.
    double start = 0;
    for (const auto& frame : framesOf(clip)) {
        if (frame.id == frameId) {
            return start;
        }
        start += getSpriteFrameDuration(clip, frame);
    }
    return std::nullopt;
}

double getAnimationEventTime(const AnimationClip& clip, const AnimationEventMarker& marker) {
    if (marker.frameId) {
        if (const auto start = getSpriteFrameStartTime(clip, *marker.frameId)) {
            return *start;
        }
    }
    // Also reached when the marker names a frame that no longer exists. The clip duration is never
    // negative, so the clamp bounds are in order.
    return std::clamp(finiteOr(marker.time, 0), 0.0, getAnimationClipDuration(clip));
}

AnimationTimePosition resolveAnimationTime(const AnimationClip& clip, double elapsed) {
    const double duration = getAnimationClipDuration(clip);
    const double t = std::isfinite(elapsed) ? std::max(0.0, elapsed) : 0.0;
    // Returning here keeps a zero length out of the fmod calls below, which would yield NaN.
    if (duration <= 0) {
        return {0, true, false};
    }
    switch (getAnimationPlaybackMode(clip)) {
    case AnimationPlaybackMode::Once:
        // Summed frame durations carry rounding error (three frames at 12 fps and one of 0.5 s add up to
        // just over 0.75): a time that close to the end has reached it.
        if (t >= duration - kAnimationTimeTolerance) {
            return {duration, true, false};
        }
        return {t, false, false};
    case AnimationPlaybackMode::Loop:
        // On a 1 s clip, 2.5 s lands at 0.5, and exactly 1 s is already back at 0.
        return {std::fmod(t, duration), false, false};
    case AnimationPlaybackMode::PingPong: {
        // One full cycle is there and back. On a 1 s clip, 1.25 s gives 0.75 reversed, while
        // exactly 1 s still counts as forward.
        const double u = std::fmod(t, 2 * duration);
        const bool reversed = u > duration;
        return {reversed ? 2 * duration - u : u, false, reversed};
    }
    }
    return {0, false, false};
}

std::optional<SpriteAnimationSample> sampleSpriteAnimation(const AnimationClip& clip, double elapsed) {
    const auto& frames = framesOf(clip);
    if (frames.empty() || !isSpriteAnimationClip(clip)) {
        return std::nullopt;
    }
    const double duration = getAnimationClipDuration(clip);
    double time = resolveAnimationTime(clip, elapsed).time;
    if (time >= duration) {
        // Just short of the end, so the last instant of the clip still shows its last frame.
        time = std::max(0.0, duration - std::ldexp(1.0, -52));
    }
    double start = 0;
    for (std::size_t index = 0; index < frames.size(); ++index) {
        const double end = start + getSpriteFrameDuration(clip, frames[index]);
        // A frame's end is exclusive, so a time equal to it belongs to the next frame. The
        // last-index test is still needed: on clips of 4 s or more the tiny subtraction above
        // rounds away and time equals the final end.
        if (end > time || index + 1 == frames.size()) {
            return SpriteAnimationSample{&frames[index], index, start, end};
        }
        start = end;
    }
    return std::nullopt;
}

void syncAnimationEventTimes(AnimationClip& clip) {
    if (!clip.events || clip.events->empty()) {
        return;
    }
    if (isSpriteAnimationClip(clip) && clip.frames) {
        std::unordered_map<std::string_view, double> starts;
        double start = 0;
        for (const auto& frame : *clip.frames) {
            // emplace keeps the first start for a repeated id, matching getSpriteFrameStartTime().
            // The keys view the frames' own id strings, so the frames must not change while the
            // map is in use.
            starts.emplace(frame.id, start);
            start += getSpriteFrameDuration(clip, frame);
        }
        for (auto& marker : *clip.events) {
            if (marker.frameId) {
                // A marker whose frame is not found keeps its stored time.
                if (const auto found = starts.find(*marker.frameId); found != starts.end()) {
                    marker.time = found->second;
                }
            }
        }
    }
    std::stable_sort(clip.events->begin(), clip.events->end(),
                     [](const AnimationEventMarker& a, const AnimationEventMarker& b) {
                         // Non-finite times sort as 0; comparing NaN directly would break the
                         // strict ordering that stable_sort requires.
                         return finiteOr(a.time, 0) < finiteOr(b.time, 0);
                     });
}

} // namespace zantu
