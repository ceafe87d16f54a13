/*
 * Checks the functions that turn a clip and an elapsed time into what is shown: frame durations,
 * clip length, playback mode, marker times, the position in the clip and the visible frame. Clips
 * are written as short JSON texts and read with the project's own reader, so a row can leave
 * fields out and see the defaults at work. The functions build on one another: frame durations add
 * up to the clip length, the length and the mode map the elapsed time to a position, and that
 * position picks the frame.
 */
#include "engine/animation/spriteAnimation.h"

#include "shared/utils/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zantu {
namespace {

// Fields missing from the text keep what the reader and a new clip give them, which the rows on
// absent values depend on.
AnimationClip clipFromJson(const char* text) {
    AnimationClip clip;
    readJson(parseJson(text), clip);
    return clip;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(SpriteFrameDuration, UsesTheFrameOrTheClipRateWithinLimits) {
    struct Case {
        const char* clip;
        std::optional<double> frameDuration;
        double expected;
    };
    // A missing rate or a rate of 0 means 12 fps; other rates are held between 1 and 240, so 0.5
    // and -3 both give one second per frame and 1000 gives 1/240. A frame's own duration wins over
    // the rate but is never shorter than 1/240. NaN counts as no duration, so the clip's 24 fps
    // applies.
    const std::vector<Case> cases = {
        {R"({"type": "sprite"})", std::nullopt, 1.0 / 12},
        {R"({"type": "sprite", "fps": 0})", std::nullopt, 1.0 / 12},
        {R"({"type": "sprite", "fps": 24})", std::nullopt, 1.0 / 24},
        {R"({"type": "sprite", "fps": 0.5})", std::nullopt, 1.0},
        {R"({"type": "sprite", "fps": -3})", std::nullopt, 1.0},
        {R"({"type": "sprite", "fps": 1000})", std::nullopt, 1.0 / 240},
        {R"({"type": "sprite", "fps": 24})", 0.5, 0.5},
        {R"({"type": "sprite"})", 0.001, 1.0 / 240},
        {R"({"type": "sprite"})", 0.0, 1.0 / 240},
        {R"({"type": "sprite"})", -1.0, 1.0 / 240},
        {R"({"type": "sprite", "fps": 24})", kNaN, 1.0 / 24},
    };
    for (const auto& c : cases) {
        SpriteAnimationFrame frame;
        frame.duration = c.frameDuration;
        EXPECT_DOUBLE_EQ(getSpriteFrameDuration(clipFromJson(c.clip), frame), c.expected)
            << c.clip << " frame " << c.frameDuration.value_or(-99);
    }
}

TEST(AnimationClipDuration, SumsSpriteFramesElseUsesTheStoredLength) {
    struct Case {
        const char* clip;
        double expected;
    };
    // For sprite clips the stored duration matters only while there are no frames: 3 stays 3 with
    // an empty list, but 9 gives way to 3 / 12 = 0.25 once there are three. In the four-frame row
    // the sum is 3 / 12 + 0.5 = 0.75. A negative stored length counts as 0.
    const std::vector<Case> cases = {
        {R"({"type": "property", "duration": 2.5})", 2.5},
        {R"({"type": "property", "duration": -1})", 0},
        {R"({"duration": 0.8})", 0.8},
        {R"({"type": "sprite", "duration": 3, "frames": []})", 3},
        {R"({"type": "sprite", "duration": 3})", 3},
        {R"({"type": "sprite", "fps": 12, "duration": 9, "frames": [{"id": "a"}, {"id": "b"}, {"id": "c"}]})", 0.25},
        // Four frames at 12 fps, one of them held for half a second.
        {R"({"type": "sprite", "fps": 12, "frames": [{"id": "a"}, {"id": "b", "duration": 0.5}, {"id": "c"},
            {"id": "d"}]})",
         0.75},
        // A clip without a type but with frames is a sprite clip, as loading would make it.
        {R"({"duration": 5, "frames": [{"id": "a", "duration": 0.2}]})", 0.2},
        // An explicit property clip ignores stray frames.
        {R"({"type": "property", "duration": 5, "frames": [{"id": "a", "duration": 0.2}]})", 5},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(getAnimationClipDuration(clipFromJson(c.clip)), c.expected) << c.clip;
    }
}

TEST(AnimationPlaybackMode, PrefersPlaybackThenFollowsLoop) {
    struct Case {
        const char* clip;
        AnimationPlaybackMode expected;
    };
    // A valid playback value wins even when the loop flag contradicts it. An unknown one such as
    // "bounce" is ignored and the flag decides, and a clip with neither plays once.
    const std::vector<Case> cases = {
        {R"({"playback": "ping-pong", "loop": false})", AnimationPlaybackMode::PingPong},
        {R"({"playback": "once", "loop": true})", AnimationPlaybackMode::Once},
        {R"({"loop": true})", AnimationPlaybackMode::Loop},
        {R"({"loop": false})", AnimationPlaybackMode::Once},
        {R"({})", AnimationPlaybackMode::Once},
        {R"({"playback": "bounce", "loop": true})", AnimationPlaybackMode::Loop},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getAnimationPlaybackMode(clipFromJson(c.clip)), c.expected) << c.clip;
    }
}

TEST(AnimationEventTime, FollowsTheFrameElseClampsTheStoredTime) {
    // The frames start at 0, 0.1 and 0.4, since f2 lasts 0.3 seconds, and the clip ends at 0.5.
    const char* sprite = R"({"type": "sprite", "fps": 10, "frames": [{"id": "f1"}, {"id": "f2", "duration": 0.3},
                            {"id": "f3"}]})";
    struct Case {
        const char* clip;
        const char* marker;
        double expected;
    };
    // A marker on a known frame takes that frame's start whatever time it stores. If the frame is
    // gone, or the clip is a property clip, the stored time is used, held between 0 and the clip's
    // length.
    const std::vector<Case> cases = {
        {sprite, R"({"time": 0.05, "frameId": "f3"})", 0.4},
        {sprite, R"({"time": 0.9, "frameId": "f1"})", 0},
        {sprite, R"({"time": 0.2, "frameId": "gone"})", 0.2},
        {sprite, R"({"time": 7})", 0.5},
        {sprite, R"({"time": -2})", 0},
        {R"({"type": "property", "duration": 2, "frames": [{"id": "f1"}]})", R"({"time": 1.5, "frameId": "f1"})", 1.5},
        {R"({"type": "property", "duration": 2})", R"({"time": 3})", 2},
    };
    for (const auto& c : cases) {
        AnimationEventMarker marker;
        readJson(parseJson(c.marker), marker);
        EXPECT_DOUBLE_EQ(getAnimationEventTime(clipFromJson(c.clip), marker), c.expected) << c.marker;
    }
}

TEST(ResolveAnimationTime, MapsElapsedTimeByPlaybackMode) {
    struct Case {
        const char* clip;
        double elapsed;
        double time;
        bool completed;
        bool reversed;
    };
    const char* once = R"({"duration": 1, "playback": "once"})";
    const char* loop = R"({"duration": 1, "playback": "loop"})";
    const char* pingPong = R"({"duration": 1, "playback": "ping-pong"})";
    // A once clip is complete at its end or within a tiny distance of it, so 1 - 1e-12 counts as
    // finished but 0.999 does not. A ping-pong clip of one second repeats every two: 1.25 is on
    // the way back at 2 - 1.25 = 0.75, and 2.25 is going forward again at 0.25. A clip of no
    // length is complete at once, even in loop mode, and a NaN time counts as the start.
    const std::vector<Case> cases = {
        {once, 0.4, 0.4, false, false},
        {once, 1, 1, true, false},
        {once, 2, 1, true, false},
        {once, -3, 0, false, false},
        {once, 1 - 1e-12, 1, true, false},
        {once, 0.999, 0.999, false, false},
        {loop, 2.25, 0.25, false, false},
        {loop, 1, 0, false, false},
        {pingPong, 0.5, 0.5, false, false},
        {pingPong, 1, 1, false, false},
        {pingPong, 1.25, 0.75, false, true},
        {pingPong, 2.25, 0.25, false, false},
        {R"({"duration": 0, "playback": "loop"})", 5, 0, true, false},
        {loop, kNaN, 0, false, false},
    };
    for (const auto& c : cases) {
        const AnimationTimePosition position = resolveAnimationTime(clipFromJson(c.clip), c.elapsed);
        EXPECT_NEAR(position.time, c.time, 1e-12) << c.clip << " at " << c.elapsed;
        EXPECT_EQ(position.completed, c.completed) << c.clip << " at " << c.elapsed;
        EXPECT_EQ(position.reversed, c.reversed) << c.clip << " at " << c.elapsed;
    }
}

TEST(SampleSpriteAnimation, ShowsTheFrameWhoseSpanHoldsTheTime) {
    // 12 fps, frame b held for half a second: a [0, 1/12), b [1/12, 7/12), c [7/12, 8/12), d [8/12, 0.75).
    const AnimationClip clip = clipFromJson(R"({"type": "sprite", "fps": 12, "playback": "once",
        "frames": [{"id": "a"}, {"id": "b", "duration": 0.5}, {"id": "c"}, {"id": "d"}]})");
    struct Case {
        double elapsed;
        std::size_t index;
        double start;
    };
    // A span includes its start but not its end, so exactly 1/12 already shows frame b.
    const std::vector<Case> cases = {
        {0, 0, 0},
        {0.05, 0, 0},
        {1.0 / 12, 1, 1.0 / 12},
        {0.5, 1, 1.0 / 12},
        {0.6, 2, 7.0 / 12},
        {0.7, 3, 8.0 / 12},
        // The end of a once clip (and anything after it) shows the last frame.
        {0.75, 3, 8.0 / 12},
        {4, 3, 8.0 / 12},
    };
    for (const auto& c : cases) {
        const auto sample = sampleSpriteAnimation(clip, c.elapsed);
        ASSERT_TRUE(sample) << c.elapsed;
        EXPECT_EQ(sample->index, c.index) << c.elapsed;
        // The sample points at the clip's own frame and not at a copy, so the clip has to outlive
        // it.
        EXPECT_EQ(sample->frame, &(*clip.frames)[c.index]) << c.elapsed;
        EXPECT_NEAR(sample->startTime, c.start, 1e-12) << c.elapsed;
        EXPECT_NEAR(sample->endTime, c.start + getSpriteFrameDuration(clip, (*clip.frames)[c.index]), 1e-12);
    }
    EXPECT_TRUE(resolveAnimationTime(clip, 0.75).completed);
}

TEST(SampleSpriteAnimation, LoopsAndBouncesThroughFrames) {
    const AnimationClip loop = clipFromJson(R"({"type": "sprite", "fps": 10, "playback": "loop",
        "frames": [{"id": "a"}, {"id": "b"}]})");
    // The loop lasts 0.2 seconds: 0.25 wraps to 0.05 in the first frame and 0.35 to 0.15 in the
    // second.
    EXPECT_EQ(sampleSpriteAnimation(loop, 0.25)->index, 0u);
    EXPECT_EQ(sampleSpriteAnimation(loop, 0.35)->index, 1u);
    const AnimationClip bounce = clipFromJson(R"({"type": "sprite", "fps": 10, "playback": "ping-pong",
        "frames": [{"id": "a"}, {"id": "b"}]})");
    EXPECT_EQ(sampleSpriteAnimation(bounce, 0.15)->index, 1u);
    // There and back takes 0.4 seconds, so 0.35 is on the way back at 0.4 - 0.35 = 0.05, in the
    // first frame; a plain loop shows the second one at that time.
    EXPECT_EQ(sampleSpriteAnimation(bounce, 0.35)->index, 0u);
}

TEST(SampleSpriteAnimation, GivesNothingWithoutSpriteFrames) {
    EXPECT_FALSE(sampleSpriteAnimation(clipFromJson(R"({"type": "sprite", "frames": []})"), 0));
    EXPECT_FALSE(sampleSpriteAnimation(clipFromJson(R"({"type": "property", "duration": 1})"), 0));
    // The explicit property type wins over the frame list, so there is no frame to show.
    EXPECT_FALSE(sampleSpriteAnimation(clipFromJson(R"({"type": "property", "frames": [{"id": "a"}]})"), 0));
}

TEST(SyncAnimationEventTimes, DerivesAttachedTimesAndSortsStably) {
    // The events are out of order on purpose. The marker onF3 stores 0 but belongs at 0.2, where
    // f3 starts, and lost names a frame that does not exist, so it keeps its 0.05.
    AnimationClip clip = clipFromJson(R"({"type": "sprite", "fps": 10,
        "frames": [{"id": "f1"}, {"id": "f2"}, {"id": "f3"}],
        "events": [{"id": "late", "time": 0.25}, {"id": "onF3", "time": 0, "frameId": "f3"},
                   {"id": "first", "time": 0.1}, {"id": "tie", "time": 0.1}, {"id": "lost", "time": 0.05,
                   "frameId": "gone"}]})");
    syncAnimationEventTimes(clip);
    std::vector<std::string> order;
    for (const auto& marker : *clip.events) {
        order.push_back(marker.id);
    }
    // Attached times must be derived before sorting, or onF3 would come first with its stored 0.
    // The markers first and tie share 0.1 and keep the order they had in the input.
    EXPECT_EQ(order, (std::vector<std::string>{"lost", "first", "tie", "onF3", "late"}));
    EXPECT_NEAR((*clip.events)[3].time, 0.2, 1e-12);
}

} // namespace
} // namespace zantu
