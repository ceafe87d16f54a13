/*
 * Checks the stateless side of animation, where a clip and an elapsed time decide the result.
 * Clips and tracks are read from JSON, then sampled, scanned for event markers, counted for
 * completed passes or applied to an entity. Time spans are open at the start and closed at the
 * end, so back-to-back frames neither repeat nor lose a marker; includeStart adds the first
 * instant when playback begins.
 */
#include "runtime/animation/animationPlayback.h"

#include "shared/types/components/sprite.h"
#include "shared/types/components/transform.h"
#include "shared/types/scene.h"
#include "shared/utils/json.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zantu {
namespace {

AnimationClip clipFrom(const char* json) {
    AnimationClip clip;
    readJson(parseJson(json), clip);
    return clip;
}

AnimationTrack trackFrom(const char* json) {
    AnimationTrack track;
    readJson(parseJson(json), track);
    return track;
}

// Keeps just the elapsed time of each crossing, in the order reported, so a test can compare a
// whole span with one list.
std::vector<double> crossingTimes(const AnimationClip& clip, double from, double to, bool includeStart) {
    std::vector<double> times;
    for (const AnimationEventCrossing& crossing : collectAnimationEvents(clip, from, to, includeStart)) {
        times.push_back(crossing.elapsed);
    }
    return times;
}

// Gives nullopt both when the track has no sample and when the sample is not a number, so
// comparing with an optional double also checks the kind of the value.
std::optional<double> numberAt(const AnimationTrack& track, double time) {
    const auto value = sampleAnimationTrack(track, time);
    if (!value || !std::holds_alternative<double>(*value)) {
        return std::nullopt;
    }
    return std::get<double>(*value);
}

TEST(AnimationTrackSampling, StepAndLinearSegments) {
    const AnimationTrack step = trackFrom(R"({"property": "transform.position.x", "keyframes": [
        {"time": 0, "value": 0, "interpolation": "step"}, {"time": 1, "value": 10}]})");
    const AnimationTrack linear = trackFrom(R"({"property": "transform.position.x", "keyframes": [
        {"time": 0.5, "value": 0}, {"time": 1.5, "value": 10}, {"time": 2, "value": 20, "interpolation": "step"}]})");
    struct Case {
        const AnimationTrack* track;
        double time;
        double value;
    };
    // Interpolation belongs to the key that starts a segment. On the linear track, time 1 is
    // halfway from 0.5 to 1.5 and gives 5, and 1.75 is halfway from 1.5 to 2 and gives 15. The
    // "step" on its last key has no segment to act on. Times outside the keys take the nearest
    // key's value.
    const Case cases[] = {
        {&step, 0, 0},   {&step, 0.99, 0},   {&step, 1, 10},      {&step, 5, 10},   {&linear, 0, 0}, {&linear, 0.5, 0},
        {&linear, 1, 5}, {&linear, 1.5, 10}, {&linear, 1.75, 15}, {&linear, 3, 20}, {&step, -1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(numberAt(*c.track, c.time), std::optional<double>(c.value)) << c.time;
    }
    // No keys means no sample at all, which differs from a key whose value is null.
    EXPECT_FALSE(sampleAnimationTrack(trackFrom(R"({"property": "sprite.alpha", "keyframes": []})"), 0));
}

TEST(AnimationTrackSampling, KeysOutOfOrderAreSortedFirst) {
    const AnimationTrack track = trackFrom(R"({"property": "transform.rotation", "keyframes": [
        {"time": 2, "value": 20}, {"time": 0, "value": 0}]})");
    // Once sorted, the keys run from 0 at time 0 to 20 at time 2, so time 1 gives 10.
    EXPECT_EQ(numberAt(track, 1), std::optional<double>(10));
}

TEST(AnimationTrackSampling, SegmentsWithoutTwoNumbersStep) {
    const AnimationTrack track = trackFrom(R"({"property": "sprite.assetId", "keyframes": [
        {"time": 0, "value": "walk_0"}, {"time": 1, "value": null}, {"time": 2, "value": 5}]})");
    // A blend needs a number at both ends. Text to null and null to 5 both hold the earlier value
    // until the next key is reached.
    EXPECT_EQ(sampleAnimationTrack(track, 0.5), std::optional<AnimationValue>(std::string("walk_0")));
    // A null key is a real sample, held as monostate, so the optional is filled.
    EXPECT_EQ(sampleAnimationTrack(track, 1), std::optional<AnimationValue>(std::monostate{}));
    EXPECT_EQ(sampleAnimationTrack(track, 1.9), std::optional<AnimationValue>(std::monostate{}));
    EXPECT_EQ(sampleAnimationTrack(track, 2), std::optional<AnimationValue>(5.0));
}

TEST(AnimationEventCrossings, PingPongFiresOnBothPassesAndOnceAtTurningPoints) {
    const AnimationClip clip = clipFrom(R"({"id": "c", "duration": 1, "playback": "ping-pong", "events": [
        {"id": "e", "name": "step", "time": 0.25}]})");
    // A there-and-back cycle lasts 2 s. The marker at 0.25 is met going out at 0.25 and coming
    // back at 2 - 0.25 = 1.75, then again 2 s later at 2.25 and 3.75.
    EXPECT_EQ(crossingTimes(clip, 0, 4, true), (std::vector<double>{0.25, 1.75, 2.25, 3.75}));
    // Split into frames, the same crossings come out once each.
    std::vector<double> stepped;
    for (double t = 0; t < 4; t += 0.1) {
        // Only the first frame includes its start. Each later frame begins at the sum that ended
        // the one before, so a marker on that boundary has already been reported.
        for (double time : crossingTimes(clip, t, t + 0.1, t == 0)) {
            stepped.push_back(time);
        }
    }
    // If rounding lets the loop take one step past 4, the count still holds, because the next
    // crossing would be at 4.25.
    ASSERT_EQ(stepped.size(), 4u);

    const AnimationClip start = clipFrom(R"({"id": "c", "duration": 1, "playback": "ping-pong", "events": [
        {"id": "e", "name": "turn", "time": 0}, {"id": "f", "name": "end", "time": 1}]})");
    // At a turning point the outward and return passes meet, yet the marker there is reported
    // once: "end" at 1 and 3, "turn" at 0, 2 and 4.
    EXPECT_EQ(crossingTimes(start, 0, 4, true), (std::vector<double>{0, 1, 2, 3, 4}));
    EXPECT_EQ(crossingTimes(start, 0, 4, false), (std::vector<double>{1, 2, 3, 4}));
}

TEST(AnimationEventCrossings, LoopsFireEveryPassAndOnceClipsOnce) {
    struct Case {
        const char* playback;
        double from;
        double to;
        bool includeStart;
        std::vector<double> times;
    };
    // A looping marker at 0 fires again at 1 and 2, where a new pass begins. An empty span at 0
    // still reports the start when includeStart is set, while a span that runs backwards reports
    // nothing.
    const Case cases[] = {
        {"loop", 0, 2.5, true, {0, 0.5, 1, 1.5, 2, 2.5}},
        {"loop", 0.5, 1.5, false, {1, 1.5}},
        {"loop", 0, 0, true, {0}},
        {"loop", 1, 0.5, true, {}},
        {"once", 0, 5, true, {0, 0.5}},
        {"once", 0.6, 5, false, {}},
    };
    for (const Case& c : cases) {
        AnimationClip clip = clipFrom(R"({"id": "c", "duration": 1, "events": [
            {"id": "a", "name": "start", "time": 0}, {"id": "b", "name": "half", "time": 0.5}]})");
        // The JSON names no playback mode, so the mode under test is set here after reading.
        clip.playback = c.playback;
        EXPECT_EQ(crossingTimes(clip, c.from, c.to, c.includeStart), c.times)
            << c.playback << " (" << c.from << ", " << c.to << "]";
    }
}

TEST(AnimationEventCrossings, EventsCarryTheirMarker) {
    // The marker's frameId takes precedence over its time. Four frames at 10 fps last 0.4 s and f2
    // begins at 0.2 s, so the normalized time is 0.2 / 0.4 = 0.5. Taken at its written time of 0,
    // the marker would fall on the excluded start.
    const AnimationClip sprite = clipFrom(R"({"id": "c", "type": "sprite", "fps": 10, "playback": "once",
        "frames": [{"id": "f0", "spriteAssetId": "a0"}, {"id": "f1", "spriteAssetId": "a1"},
                   {"id": "f2", "spriteAssetId": "a2"}, {"id": "f3", "spriteAssetId": "a3"}],
        "events": [{"id": "e", "name": "hit", "time": 0, "frameId": "f2", "stringValue": "sword",
                    "numberValue": 3, "booleanValue": true}]})");
    const auto crossings = collectAnimationEvents(sprite, 0, 1, false);
    ASSERT_EQ(crossings.size(), 1u);
    EXPECT_NEAR(crossings[0].elapsed, 0.2, 1e-12);
    const AnimationEvent& event = crossings[0].event;
    EXPECT_EQ(event.name, "hit");
    EXPECT_EQ(event.frame, 2);
    EXPECT_NEAR(event.normalizedTime, 0.5, 1e-12);
    EXPECT_EQ(event.stringValue, std::optional<std::string>("sword"));
    EXPECT_EQ(event.numberValue, std::optional<double>(3));
    EXPECT_EQ(event.booleanValue, std::optional<bool>(true));

    // A clip without sprite frames reports frame -1, and its normalized time is 0.5 / 2 = 0.25.
    const AnimationClip property = clipFrom(R"({"id": "p", "duration": 2, "loop": false,
        "events": [{"id": "e", "name": "mark", "time": 0.5}]})");
    const auto propertyCrossings = collectAnimationEvents(property, 0, 1, false);
    ASSERT_EQ(propertyCrossings.size(), 1u);
    EXPECT_EQ(propertyCrossings[0].event.frame, -1);
    EXPECT_EQ(propertyCrossings[0].event.normalizedTime, 0.25);
    EXPECT_FALSE(propertyCrossings[0].event.stringValue);
}

TEST(AnimationEventCrossings, AClipOfAlmostNoLengthDoesNotStall) {
    // One second holds a billion passes of this clip, so the scan has to be bounded: some
    // crossings come back, but no more than 5000.
    const AnimationClip clip = clipFrom(R"({"id": "c", "duration": 1e-9, "loop": true,
        "events": [{"id": "e", "name": "tick", "time": 0}]})");
    const auto crossings = collectAnimationEvents(clip, 0, 1, true);
    EXPECT_LE(crossings.size(), 5000u);
    EXPECT_FALSE(crossings.empty());
}

TEST(AnimationCompletions, CountedPerPlaybackMode) {
    struct Case {
        const char* playback;
        double from;
        double to;
        int completions;
    };
    // A pass counts when its end lies after from and no later than to. From 0.5 to 3.2 a loop ends
    // at 1, 2 and 3. A once clip already at 1 does not finish again. A ping-pong pass ends only on
    // the return to the start, every 2 s.
    const Case cases[] = {
        {"once", 0, 0.99, 0},   {"once", 0.5, 1, 1},   {"once", 1, 2, 0},        {"loop", 0, 0.99, 0},
        {"loop", 0.5, 1, 1},    {"loop", 0.5, 3.2, 3}, {"ping-pong", 0, 1.5, 0}, {"ping-pong", 1.5, 2, 1},
        {"ping-pong", 0, 4, 2}, {"loop", 2, 1, 0},
    };
    for (const Case& c : cases) {
        AnimationClip clip = clipFrom(R"({"id": "c", "duration": 1})");
        clip.playback = c.playback;
        EXPECT_EQ(countAnimationCompletions(clip, c.from, c.to), c.completions)
            << c.playback << " (" << c.from << ", " << c.to << "]";
    }
    // A looping clip of zero length has no pass to count, so it reports 0 rather than dividing by
    // its duration.
    EXPECT_EQ(countAnimationCompletions(clipFrom(R"({"id": "c", "duration": 0, "loop": true})"), 0, 5), 0);
}

/// An entity with a Transform and a SpriteRenderer, as a live scene holds it.
EntityData spriteEntity() {
    EntityData entity;
    entity.id = "hero";
    // The position, the scale left at its default and the "idle" asset show in later checks which
    // fields were left alone.
    entity.components = {createTransform({5, 6}), createSpriteRenderer(std::string("idle"))};
    return entity;
}

// Dereferences without a check, so the entity must have the component. The reference points into
// the entity and shows what was last written to it.
const TransformComponent& transformOf(const EntityData& entity) {
    return *entity.component<TransformComponent>();
}

const SpriteRendererComponent& spriteOf(const EntityData& entity) {
    return *entity.component<SpriteRendererComponent>();
}

TEST(ApplyAnimationClip, WritesTracksIntoTheLiveRecords) {
    const AnimationClip clip = clipFrom(R"({"id": "c", "duration": 2, "loop": true, "tracks": [
        {"id": "t1", "property": "transform.position.x", "keyframes": [{"time": 0, "value": 0}, {"time": 2, "value": 100}]},
        {"id": "t2", "property": "transform.scale.y", "keyframes": [{"time": 0, "value": 2}]},
        {"id": "t3", "property": "transform.rotation", "keyframes": [{"time": 0, "value": 0}, {"time": 2, "value": 90}]},
        {"id": "t4", "property": "sprite.alpha", "keyframes": [{"time": 0, "value": 1}, {"time": 2, "value": 0}]},
        {"id": "t5", "property": "transform.position.y", "keyframes": [{"time": 0, "value": "not a number"}]},
        {"id": "t6", "property": "sprite.assetId", "keyframes": [{"time": 1, "value": "blink"}]}]})");
    EntityData entity = spriteEntity();
    applyAnimationClip(entity, clip, 2.5); // loops to 0.5
    // The 0.5 s reached is a quarter of the way from key 0 to key 2: x is 25 of 100, rotation 22.5
    // of 90, and alpha has fallen from 1 to 0.75.
    EXPECT_DOUBLE_EQ(transformOf(entity).position.x, 25);
    EXPECT_DOUBLE_EQ(transformOf(entity).position.y, 6); // wrong kind ignored
    EXPECT_DOUBLE_EQ(transformOf(entity).scale.y, 2);
    EXPECT_DOUBLE_EQ(transformOf(entity).scale.x, 1);
    EXPECT_DOUBLE_EQ(transformOf(entity).rotation, 22.5);
    EXPECT_DOUBLE_EQ(spriteOf(entity).alpha, 0.75);
    // The only key is at time 1, but a time before the first key takes that key's value, so
    // "blink" is already set at 0.5.
    EXPECT_EQ(spriteOf(entity).assetId, std::optional<std::string>("blink"));
}

TEST(ApplyAnimationClip, SpriteFramesSetTheTextureUnlessATrackOverrides) {
    const char* frames = R"({"id": "c", "type": "sprite", "fps": 12, "playback": "once", "frames": [
        {"id": "f0", "spriteAssetId": "walk_0"}, {"id": "f1", "spriteAssetId": "walk_1", "duration": 0.5},
        {"id": "f2", "spriteAssetId": "walk_2"}, {"id": "f3", "spriteAssetId": "walk_3"}]})";
    const AnimationClip clip = clipFrom(frames);
    struct Case {
        double elapsed;
        const char* asset;
    };
    // Frame f1 has its own duration of 0.5 s and the others last 1/12 s, so the frames end near
    // 0.083, 0.583, 0.667 and 0.75. That puts 0.59 in f2, and times from 0.75 on hold the last
    // frame.
    const Case cases[] = {{0, "walk_0"}, {0.1, "walk_1"}, {0.59, "walk_2"}, {0.75, "walk_3"}, {9, "walk_3"}};
    for (const Case& c : cases) {
        EntityData entity = spriteEntity();
        applyAnimationClip(entity, clip, c.elapsed);
        EXPECT_EQ(spriteOf(entity).assetId, std::optional<std::string>(c.asset)) << c.elapsed;
    }

    AnimationClip overridden = clip;
    // At 0.1 s the frames alone would give "walk_1". The track wins over them, and its null clears
    // the asset rather than leaving the field as it was.
    overridden.tracks.push_back(
        trackFrom(R"({"id": "t", "property": "sprite.assetId", "keyframes": [{"time": 0, "value": null}]})"));
    EntityData entity = spriteEntity();
    applyAnimationClip(entity, overridden, 0.1);
    EXPECT_FALSE(spriteOf(entity).assetId);

    EntityData bare;
    bare.components = {createTransform()};
    applyAnimationClip(bare, overridden, 0.1); // no SpriteRenderer: nothing to write, nothing breaks
}

} // namespace
} // namespace zantu
