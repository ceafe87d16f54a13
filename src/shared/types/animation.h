#pragma once

#include "shared/types/animator.h" // controllers travel with clips in every document
#include "shared/types/record.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zantu {

/// The value of a keyframe: a number (Transform and opacity tracks), an asset id (`sprite.assetId` tracks)
/// or null (no sprite). Stored as JSON number, string or null.
using AnimationValue = std::variant<std::monostate, double, std::string>;

/// The clip kinds: `property` clips key entity properties over time, `sprite` clips show a frame sequence.
inline constexpr std::string_view kPropertyClip = "property";
inline constexpr std::string_view kSpriteClip = "sprite";

/// The properties a track can animate, in the order the timeline offers them.
inline constexpr std::array<std::string_view, 7> kAnimationProperties = {
    "transform.position.x", "transform.position.y", "transform.rotation", "transform.scale.x",
    "transform.scale.y",    "sprite.alpha",         "sprite.assetId",
};

/// Whether a name is one of kAnimationProperties.
bool isAnimationProperty(std::string_view property);

/// How playback time is mapped onto a clip's timeline once it passes the end.
enum class AnimationPlaybackMode { Once, Loop, PingPong };

/// The stored word of a playback mode: `once`, `loop` or `ping-pong`.
std::string_view animationPlaybackModeName(AnimationPlaybackMode mode);
/// The playback mode a stored word names, or nothing for any other word.
std::optional<AnimationPlaybackMode> parseAnimationPlaybackMode(std::string_view name);

/// One key of a property track. Its interpolation governs the segment from this key to the next.
struct AnimationKeyframe : RecordBase {
    std::string id;
    double time = 0;
    AnimationValue value;
    /// `linear` or `step`; a segment whose two values are not both numbers behaves as `step`.
    std::string interpolation = "linear";
};
ZANTU_DECLARE_RECORD(AnimationKeyframe);

/// The keys of one property of a clip, sorted by time. A clip has at most one track per property.
struct AnimationTrack : RecordBase {
    std::string id;
    /// One of kAnimationProperties.
    std::string property;
    std::vector<AnimationKeyframe> keyframes;
};
ZANTU_DECLARE_RECORD(AnimationTrack);

/// One frame of a sprite clip.
struct SpriteAnimationFrame : RecordBase {
    std::string id;
    /// A `sprite-frame` or `image` asset.
    std::string spriteAssetId;
    /// Seconds on screen; absent means one frame at the clip's frame rate.
    std::optional<double> duration;
};
ZANTU_DECLARE_RECORD(SpriteAnimationFrame);

/// A named marker on a clip's timeline that scripts receive when playback crosses it.
struct AnimationEventMarker : RecordBase {
    std::string id;
    std::string name = "animationEvent";
    /// Local clip time in seconds. For a marker attached to a frame of a sprite clip it is derived from
    /// the frame's start time; read it through getAnimationEventTime.
    double time = 0;
    /// The sprite frame the marker follows when frames are reordered or retimed.
    std::optional<std::string> frameId;
    std::optional<std::string> stringValue;
    std::optional<double> numberValue;
    std::optional<bool> booleanValue;
};
ZANTU_DECLARE_RECORD(AnimationEventMarker);

/// A sprite or property animation clip. Optional keys stay absent in documents that predate them (and in
/// template clips); project loading fills them, and the timing functions accept their absence.
struct AnimationClip : RecordBase {
    std::string id;
    std::string name;
    /// Seconds: the authored length of a property clip; for a sprite clip the sum of its frame durations.
    double duration = 0;
    /// Older form of the playback mode, kept equal to (playback is not `once`).
    bool loop = false;
    /// Playback speed multiplier.
    double speed = 1;
    /// Property tracks (empty for sprite clips).
    std::vector<AnimationTrack> tracks;
    /// `property` or `sprite`; when absent a clip with frames is a sprite clip.
    std::optional<std::string> type;
    /// Frame rate of a sprite clip (12 when absent, at least 1).
    std::optional<double> fps;
    /// `once`, `loop` or `ping-pong`; when absent it follows `loop`.
    std::optional<std::string> playback;
    std::optional<std::vector<SpriteAnimationFrame>> frames;
    /// Sorted by time.
    std::optional<std::vector<AnimationEventMarker>> events;
};
ZANTU_DECLARE_RECORD(AnimationClip);
using AnimationClipPtr = std::shared_ptr<const AnimationClip>;

} // namespace zantu
