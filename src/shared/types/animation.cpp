/*
 * Maps animation clips and their parts to and from JSON, and translates playback modes to and from
 * their stored words. The codec for keyframe values comes first because a template specialisation
 * must be declared before anything instantiates it, and the keyframe record has a field of that
 * type. The record definitions then pair each stored key with a member and give some fields
 * limits, steps or word lists. The name functions keep no state and can be called in any order.
 */
#include "shared/types/animation.h"

#include "shared/types/record_io.h"

#include <algorithm>

namespace zantu {

namespace detail {

/// A keyframe value is a number, a string or null; any other stored value reads as null.
template <>
struct Codec<AnimationValue> {
    static constexpr FieldKind kind = FieldKind::Any;
    static bool read(const Json& json, AnimationValue& value) {
        if (json.is_null()) {
            // Null is a valid value here, so it replaces whatever the variant held and counts as a
            // successful read.
            value = std::monostate{};
        } else if (json.is_number()) {
            value = json.get<double>();
        } else if (json.is_string()) {
            value = json.get<std::string>();
        } else {
            // The variant is left untouched. A new keyframe starts out holding monostate, which is
            // how a stored true or an array ends up as null.
            return false;
        }
        return true;
    }
    static Json write(const AnimationValue& value) {
        if (const double* number = std::get_if<double>(&value)) {
            return numberToJson(*number);
        }
        if (const std::string* text = std::get_if<std::string>(&value)) {
            return *text;
        }
        // Only monostate is left at this point, so "no sprite" is written as an explicit null and
        // reads back as monostate.
        return nullptr;
    }
};

} // namespace detail

bool isAnimationProperty(std::string_view property) {
    // The match is exact and case-sensitive: "transform.rotation" is found, while
    // "transform.position" without its axis is not.
    return std::find(kAnimationProperties.begin(), kAnimationProperties.end(), property) !=
           kAnimationProperties.end();
}

std::string_view animationPlaybackModeName(AnimationPlaybackMode mode) {
    switch (mode) {
    case AnimationPlaybackMode::Once:
        return "once";
    case AnimationPlaybackMode::Loop:
        return "loop";
    case AnimationPlaybackMode::PingPong:
        return "ping-pong";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer. There is
    // no default case, so compilers can warn when a new mode lacks a word.
    return "loop";
}

// Inverse of animationPlaybackModeName for the three modes. Unknown words give nothing instead of
// a default, so the caller chooses the fallback.
std::optional<AnimationPlaybackMode> parseAnimationPlaybackMode(std::string_view name) {
    if (name == "once") {
        return AnimationPlaybackMode::Once;
    }
    if (name == "loop") {
        return AnimationPlaybackMode::Loop;
    }
    if (name == "ping-pong") {
        return AnimationPlaybackMode::PingPong;
    }
    return std::nullopt;
}

// The quoted keys are the stored format: a member can be renamed freely, but changing its key
// stops existing documents from matching it. Track properties take their options from
// kAnimationProperties, so an addition there reaches this list by itself. The playback words of
// AnimationClip are spelled out again and have to stay equal to those of the two functions above.
ZANTU_DEFINE_RECORD(AnimationKeyframe, "AnimationKeyframe",
                    field("id", &AnimationKeyframe::id),
                    field("time", &AnimationKeyframe::time, {.step = 0.01}),
                    field("value", &AnimationKeyframe::value),
                    field("interpolation", &AnimationKeyframe::interpolation, {.options = {"linear", "step"}}))

ZANTU_DEFINE_RECORD(AnimationTrack, "AnimationTrack",
                    field("id", &AnimationTrack::id),
                    field("property", &AnimationTrack::property,
                          {.options = {kAnimationProperties.begin(), kAnimationProperties.end()}}),
                    field("keyframes", &AnimationTrack::keyframes))

ZANTU_DEFINE_RECORD(SpriteAnimationFrame, "SpriteAnimationFrame",
                    field("id", &SpriteAnimationFrame::id),
                    field("spriteAssetId", &SpriteAnimationFrame::spriteAssetId),
                    field("duration", &SpriteAnimationFrame::duration, {.min = 0, .step = 0.01}))

ZANTU_DEFINE_RECORD(AnimationEventMarker, "AnimationEventMarker",
                    field("id", &AnimationEventMarker::id),
                    field("name", &AnimationEventMarker::name),
                    field("time", &AnimationEventMarker::time, {.min = 0, .step = 0.01}),
                    field("frameId", &AnimationEventMarker::frameId),
                    field("stringValue", &AnimationEventMarker::stringValue),
                    field("numberValue", &AnimationEventMarker::numberValue),
                    field("booleanValue", &AnimationEventMarker::booleanValue))

ZANTU_DEFINE_RECORD(AnimationClip, "AnimationClip",
                    field("id", &AnimationClip::id),
                    field("name", &AnimationClip::name),
                    field("duration", &AnimationClip::duration, {.min = 0, .step = 0.1}),
                    field("loop", &AnimationClip::loop),
                    field("speed", &AnimationClip::speed, {.step = 0.1}),
                    field("tracks", &AnimationClip::tracks),
                    field("type", &AnimationClip::type, {.options = {kPropertyClip, kSpriteClip}}),
                    field("fps", &AnimationClip::fps, {.min = 1, .offeredMax = 240, .step = 1}),
                    field("playback", &AnimationClip::playback, {.options = {"once", "loop", "ping-pong"}}),
                    field("frames", &AnimationClip::frames),
                    field("events", &AnimationClip::events))

} // namespace zantu
