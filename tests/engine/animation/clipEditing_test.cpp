/*
 * Checks the commands that edit existing clips: their fields, sprite frames, event markers and
 * keyframes. Table rows each start from a new fixture project, so no edit leaks into the next row;
 * tests of a sequence pass the returned project on to the next call instead. The numbers rest on
 * two fixture clips: animation_flap has three frames of 0.1 seconds, with event_free at 0.05 and
 * event_on_c attached to the third frame at 0.2, and animation_idle is a property clip of 0.8
 * seconds. Values that cannot be stored raise AnimationError, while an edit with no valid target
 * returns the same project pointer.
 */
#include "engine/animation/animationCommands.h"

#include "animationFixture.h"
#include "engine/animation/spriteAnimation.h"

#include <gtest/gtest.h>

#include <limits>

namespace zantu {
namespace {

using namespace animation_test;

// NaN compares false with every number, so a plain range check does not catch it; the tests below
// pass it to see that it is handled on its own.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(UpdateAnimationClip, CopiesFieldsAndKeepsDerivedValuesInStep) {
    struct Case {
        const char* clip;
        const char* changes;
        const char* expected; // the keys to compare, as they must stand afterwards
    };
    // The flap rows follow from three frames without durations of their own: 3 / 10 = 0.3 at the
    // fixture's rate and 3 / 20 = 0.15 at 20 fps. A rate of 0 is raised to 1 before it is stored,
    // which gives 3 seconds; left as 0, the duration function would read it as the default of 12.
    // In the last row null clears the optional fields and the loop flag stays.
    const std::vector<Case> cases = {
        {"animation_idle", R"({"name": "Rest", "speed": 0.5})", R"({"name": "Rest", "speed": 0.5})"},
        {"animation_idle", R"({"playback": "once"})", R"({"playback": "once", "loop": false})"},
        {"animation_idle", R"({"playback": "ping-pong", "loop": false})", R"({"playback": "ping-pong", "loop": true})"},
        // Without a stored playback mode, `loop` alone is the mode.
        {"animation_idle", R"({"loop": false})", R"({"loop": false})"},
        // A stored mode follows a new `loop`.
        {"animation_flap", R"({"loop": false})", R"({"loop": false, "playback": "once"})"},
        {"animation_idle", R"({"duration": -4})", R"({"duration": 0})"},
        // A sprite clip's duration is always the sum of its frames, which follow a new frame rate.
        {"animation_flap", R"({"duration": 9})", R"({"duration": 0.3})"},
        {"animation_flap", R"({"fps": 20})", R"({"duration": 0.15, "fps": 20})"},
        {"animation_flap", R"({"fps": 0})", R"({"duration": 3, "fps": 1})"},
        // Ids are what references hold, so they never change; unknown keys are kept.
        {"animation_idle", R"({"id": "animation_other", "editorColor": "teal"})",
         R"({"id": "animation_idle", "editorColor": "teal"})"},
        {"animation_idle", R"({"fps": null, "playback": null})", R"({"loop": true})"},
    };
    for (const auto& c : cases) {
        const ProjectPtr before = fixtureProject();
        const Json original = snapshot(before);
        const AnimationCommandResult result = updateAnimationClip(before, c.clip, parseJson(c.changes));
        // The key names the clip but not the field, so edits of different fields of one clip share
        // a key.
        EXPECT_EQ(result.historyKey, std::string("animation:update:") + c.clip);
        // Comparing the serialized clip lets one loop check the known fields and also keys such as
        // editorColor that the clip merely carries along.
        const Json written = toJson(*clipOf(result.project, c.clip));
        const Json expected = parseJson(c.expected);
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            // A missing key ends the test here with its name, before the lines below index the
            // object with it.
            ASSERT_TRUE(written.contains(it.key())) << c.changes << " lost " << it.key();
            // Sums of frame times are not exact in binary: 0.1 + 0.1 + 0.1 is slightly more than
            // 0.3. Numbers therefore need a tolerance, while other values must match exactly.
            if (it.value().is_number()) {
                EXPECT_NEAR(written[it.key()].get<double>(), it.value().get<double>(), 1e-12) << c.changes;
            } else {
                EXPECT_EQ(written[it.key()], it.value()) << c.changes;
            }
        }
        EXPECT_EQ(snapshot(before), original) << c.changes;
    }
}

TEST(UpdateAnimationClip, RenamesTheCompanionAsset) {
    const AnimationCommandResult result =
        updateAnimationClip(fixtureProject(), "animation_flap", parseJson(R"({"name": "Glide"})"));
    EXPECT_EQ(assetOf(result.project, "asset_flap")->name, "Glide.anim");
    // The sheet is one of the clip's frames but not its companion, so the rename must not reach
    // it.
    EXPECT_EQ(assetOf(result.project, "asset_sheet")->name, "hero.png");
}

TEST(UpdateAnimationClip, RefusesValuesAFieldCannotTake) {
    struct Case {
        const char* changes;
        const char* message;
    };
    // Each row breaks one rule, and the message must name the field and what it accepts. The last
    // row is a JSON array, which is refused as a whole because it has no fields to look at.
    const std::vector<Case> cases = {
        {R"({"playback": "bounce"})", "AnimationClip field playback must be one of once, loop, ping-pong"},
        {R"({"type": "skeletal"})", "AnimationClip field type must be one of property, sprite"},
        {R"({"speed": "fast"})", "AnimationClip field speed must be a finite number"},
        {R"({"name": null})", "AnimationClip field name must be a string"},
        {R"({"frames": 3})", "AnimationClip field frames must be a list"},
        {R"(["name"])", "Changes to AnimationClip must be given as an object of fields"},
    };
    for (const auto& c : cases) {
        const ProjectPtr before = fixtureProject();
        const Json original = snapshot(before);
        // The wording of the message is part of the check, so the exception is caught by hand; a
        // plain throw check would only see its type.
        try {
            updateAnimationClip(before, "animation_idle", parseJson(c.changes));
            // Reached only when nothing was thrown. It records the failure without leaving the
            // loop, so the remaining rows still run.
            ADD_FAILURE() << c.changes << " was accepted";
        } catch (const AnimationError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        // A refused change must leave no trace, not even in part.
        EXPECT_EQ(snapshot(before), original);
    }
}

TEST(UpdateAnimationClip, UnknownClipChangesNothing) {
    const ProjectPtr before = fixtureProject();
    EXPECT_EQ(updateAnimationClip(before, "animation_ghost", parseJson(R"({"name": "X"})")).project, before);
}

TEST(SpriteFrames, AddInsertsAtAClampedIndex) {
    struct Case {
        // Signed, so that a negative position can be passed and clamped; without a value the frame
        // goes at the end.
        std::optional<std::ptrdiff_t> index;
        std::vector<std::string> frames;
    };
    // With three frames the valid positions are 0 to 3, where 3 appends. So 99 becomes 3 and -5
    // becomes 0, and two of the expected lists appear twice.
    const std::vector<Case> cases = {
        {std::nullopt, {"asset_walk_0", "asset_walk_1", "asset_sheet", "asset_run_1"}},
        {0, {"asset_run_1", "asset_walk_0", "asset_walk_1", "asset_sheet"}},
        {2, {"asset_walk_0", "asset_walk_1", "asset_run_1", "asset_sheet"}},
        {99, {"asset_walk_0", "asset_walk_1", "asset_sheet", "asset_run_1"}},
        {-5, {"asset_run_1", "asset_walk_0", "asset_walk_1", "asset_sheet"}},
    };
    for (const auto& c : cases) {
        const AnimationCommandResult result =
            addSpriteAnimationFrame(fixtureProject(), "animation_flap", "asset_run_1", c.index);
        const AnimationClip& clip = *clipOf(result.project, "animation_flap");
        EXPECT_EQ(frameAssets(clip), c.frames) << c.index.value_or(-1);
        // Four frames of 0.1 seconds give 0.4 wherever the new one is inserted.
        EXPECT_NEAR(clip.duration, 0.4, 1e-12);
        EXPECT_EQ(result.historyKey, "animation:add-frame:animation_flap");
        ASSERT_TRUE(result.id);
        // The id reported here is that of the new frame, not of the clip that was edited.
        EXPECT_TRUE(result.id->starts_with("animation_frame_"));
    }
    // A marker attached to a frame keeps following it when a frame is inserted before it.
    const AnimationCommandResult front = addSpriteAnimationFrame(fixtureProject(), "animation_flap", "asset_run_1", 0);
    // Frame c now has three frames of 0.1 seconds before it instead of two, so its marker goes
    // from 0.2 to 0.3.
    EXPECT_NEAR(eventOf(*clipOf(front.project, "animation_flap"), "event_on_c")->time, 0.3, 1e-12);
}

TEST(SpriteFrames, AddIgnoresPropertyClipsAndAssetsThatAreNotFrames) {
    const ProjectPtr before = fixtureProject();
    // The four calls fail for different reasons: a clip that is not a sprite clip, an asset that
    // cannot be a frame, an unknown asset and an unknown clip. None of them is an error; the same
    // pointer comes back.
    EXPECT_EQ(addSpriteAnimationFrame(before, "animation_idle", "asset_run_1").project, before);
    EXPECT_EQ(addSpriteAnimationFrame(before, "animation_flap", "asset_song_1").project, before);
    EXPECT_EQ(addSpriteAnimationFrame(before, "animation_flap", "asset_ghost").project, before);
    EXPECT_EQ(addSpriteAnimationFrame(before, "animation_ghost", "asset_run_1").project, before);
}

TEST(SpriteFrames, TheFirstFrameGivesAnEmptyClipItsDuration) {
    const AnimationCommandResult empty = createSpriteAnimationClip(fixtureProject(), {});
    EXPECT_EQ(clipOf(empty.project, *empty.id)->duration, 0);
    const AnimationCommandResult added = addSpriteAnimationFrame(empty.project, *empty.id, "asset_run_1");
    // The clip was created at 12 frames per second, so its stored length goes from 0 to that of
    // one frame, 1/12 second.
    EXPECT_DOUBLE_EQ(clipOf(added.project, *empty.id)->duration, 1.0 / 12);
}

TEST(SpriteFrames, UpdateSetsOrClearsAFrameDuration) {
    struct Case {
        std::optional<double> duration;
        std::optional<double> stored;
        double clipDuration;
        double markerTime; // the marker on the third frame
    };
    // Frame b sits between two frames of 0.1 seconds. Set to 0.5, it makes the clip 0.1 + 0.5 +
    // 0.1 = 0.7 long and starts frame c at 0.6. The value 0.001 is stored as given but counts as
    // the shortest frame time, 1/240. Zero, negative and NaN values clear the duration, just as
    // passing none does, which brings back 0.3 and 0.2.
    const std::vector<Case> cases = {
        {0.5, 0.5, 0.7, 0.6},           {0.001, 0.001, 0.2 + 1.0 / 240, 0.1 + 1.0 / 240},
        {0.0, std::nullopt, 0.3, 0.2},  {-1.0, std::nullopt, 0.3, 0.2},
        {kNaN, std::nullopt, 0.3, 0.2}, {std::nullopt, std::nullopt, 0.3, 0.2},
    };
    for (const auto& c : cases) {
        const AnimationCommandResult result =
            updateSpriteAnimationFrame(fixtureProject(), "animation_flap", "frame_b", c.duration);
        const AnimationClip& clip = *clipOf(result.project, "animation_flap");
        EXPECT_EQ((*clip.frames)[1].duration, c.stored);
        EXPECT_NEAR(clip.duration, c.clipDuration, 1e-12);
        EXPECT_NEAR(eventOf(clip, "event_on_c")->time, c.markerTime, 1e-12);
        // Unlike the key for adding a frame, this one includes the frame, so duration edits of two
        // frames have different keys.
        EXPECT_EQ(result.historyKey, "animation:frame-duration:animation_flap:frame_b");
    }
    // Clearing a custom duration returns the frame to the clip's rate.
    const auto custom = updateSpriteAnimationFrame(fixtureProject(), "animation_flap", "frame_b", 0.5);
    // This call must start from the project of the first one; a new fixture has no custom duration
    // to clear.
    const auto cleared = updateSpriteAnimationFrame(custom.project, "animation_flap", "frame_b", std::nullopt);
    EXPECT_NEAR(clipOf(cleared.project, "animation_flap")->duration, 0.3, 1e-12);
}

TEST(SpriteFrames, MoveCarriesAttachedMarkers) {
    struct Case {
        std::ptrdiff_t from;
        std::ptrdiff_t to;
        std::vector<std::string> frames;
        double markerTime;
    };
    // The destination is clamped to the list, so 99 means the last place, 2, and -3 means 0. The
    // marker time is the start of frame c at its new place: 0 when it is first, 0.1 when it is
    // second.
    const std::vector<Case> cases = {
        {2, 0, {"asset_sheet", "asset_walk_0", "asset_walk_1"}, 0},
        {0, 2, {"asset_walk_1", "asset_sheet", "asset_walk_0"}, 0.1},
        {0, 99, {"asset_walk_1", "asset_sheet", "asset_walk_0"}, 0.1},
        {2, -3, {"asset_sheet", "asset_walk_0", "asset_walk_1"}, 0},
    };
    for (const auto& c : cases) {
        const AnimationCommandResult result =
            moveSpriteAnimationFrame(fixtureProject(), "animation_flap", c.from, c.to);
        const AnimationClip& clip = *clipOf(result.project, "animation_flap");
        EXPECT_EQ(frameAssets(clip), c.frames) << c.from << " to " << c.to;
        const AnimationEventMarker* marker = eventOf(clip, "event_on_c");
        // The link to the frame is by id, not by position, so a move changes the marker's time and
        // leaves the link alone.
        EXPECT_EQ(marker->frameId, std::optional<std::string>("frame_c"));
        EXPECT_NEAR(marker->time, c.markerTime, 1e-12);
        EXPECT_EQ(result.historyKey, "animation:move-frame:animation_flap");
    }
    // Markers stay sorted by time: the moved frame's marker now comes first.
    const auto moved = moveSpriteAnimationFrame(fixtureProject(), "animation_flap", 2, 0);
    EXPECT_EQ(eventIds(*clipOf(moved.project, "animation_flap")),
              (std::vector<std::string>{"event_on_c", "event_free"}));

    const ProjectPtr before = fixtureProject();
    // Unlike the destination, the source index is not clamped: 3 is one past the last frame and -1
    // lies before the first, and both change nothing. The same holds for a move onto its own place
    // and for a clip without sprite frames.
    EXPECT_EQ(moveSpriteAnimationFrame(before, "animation_flap", 1, 1).project, before);
    EXPECT_EQ(moveSpriteAnimationFrame(before, "animation_flap", 3, 0).project, before);
    EXPECT_EQ(moveSpriteAnimationFrame(before, "animation_flap", -1, 0).project, before);
    EXPECT_EQ(moveSpriteAnimationFrame(before, "animation_idle", 0, 1).project, before);
}

TEST(SpriteFrames, RemoveDetachesMarkersAtTheFrameStart) {
    const AnimationCommandResult result = removeSpriteAnimationFrame(fixtureProject(), "animation_flap", "frame_c");
    const AnimationClip& clip = *clipOf(result.project, "animation_flap");
    EXPECT_EQ(frameAssets(clip), (std::vector<std::string>{"asset_walk_0", "asset_walk_1"}));
    EXPECT_NEAR(clip.duration, 0.2, 1e-12);
    const AnimationEventMarker* marker = eventOf(clip, "event_on_c");
    // The frame is gone, so the link is cleared and the marker survives as a free one. Its time
    // stays at 0.2, where frame c began, which is also the end of the shortened clip and so still
    // within it.
    EXPECT_FALSE(marker->frameId);
    EXPECT_NEAR(marker->time, 0.2, 1e-12);
    EXPECT_EQ(result.historyKey, "animation:remove-frame:animation_flap:frame_c");

    // Removing an earlier frame shifts the markers of later frames with them.
    const auto first = removeSpriteAnimationFrame(fixtureProject(), "animation_flap", "frame_a");
    // With frame a removed, only frame b comes before frame c, so the start moves from 0.2 to 0.1.
    EXPECT_NEAR(eventOf(*clipOf(first.project, "animation_flap"), "event_on_c")->time, 0.1, 1e-12);

    const ProjectPtr before = fixtureProject();
    EXPECT_EQ(removeSpriteAnimationFrame(before, "animation_flap", "frame_ghost").project, before);
}

TEST(AnimationEvents, AddClampsTheTimeAndKeepsMarkersSorted) {
    struct Case {
        const char* clip;
        double time;
        std::optional<std::string> frame;
        double stored;
        std::vector<std::string> orderWithNew; // "new" marks the added marker
    };
    // Free times are held between 0 and the clip's length, so -1 becomes 0 and 5 becomes 0.3. The
    // order follows from the stored time: at 0.1 the new marker falls between event_free at 0.05
    // and event_on_c at 0.2. In the frame_b row the passed 0.25 is ignored in favour of that
    // frame's start.
    const std::vector<Case> cases = {
        {"animation_flap", 0.1, std::nullopt, 0.1, {"event_free", "new", "event_on_c"}},
        {"animation_flap", -1, std::nullopt, 0, {"new", "event_free", "event_on_c"}},
        {"animation_flap", 5, std::nullopt, 0.3, {"event_free", "event_on_c", "new"}},
        // Attached to a frame, the marker sits at the frame's start.
        {"animation_flap", 0.25, "frame_b", 0.1, {"event_free", "new", "event_on_c"}},
        {"animation_idle", 0.5, std::nullopt, 0.5, {"new"}},
    };
    for (const auto& c : cases) {
        const AnimationCommandResult result = addAnimationEvent(fixtureProject(), c.clip, c.time, c.frame);
        ASSERT_TRUE(result.id);
        EXPECT_TRUE(result.id->starts_with("animation_event_"));
        const AnimationClip& clip = *clipOf(result.project, c.clip);
        const AnimationEventMarker* marker = eventOf(clip, *result.id);
        EXPECT_EQ(marker->name, "animationEvent");
        EXPECT_NEAR(marker->time, c.stored, 1e-12) << c.time;
        EXPECT_EQ(marker->frameId, c.frame);
        std::vector<std::string> order;
        for (const auto& id : c.orderWithNew) {
            // The marker's id is generated by the command, so the placeholder can only be filled
            // in here.
            order.push_back(id == "new" ? *result.id : id);
        }
        EXPECT_EQ(eventIds(clip), order) << c.time;
        EXPECT_EQ(result.historyKey, std::string("animation:add-event:") + c.clip);
    }
    const ProjectPtr before = fixtureProject();
    const AnimationCommandResult missing = addAnimationEvent(before, "animation_ghost", 0);
    // Without a clip no marker is made, so there is no id to report.
    EXPECT_FALSE(missing.id);
    EXPECT_EQ(missing.project, before);
    // Out-of-range times have a nearest valid time to clamp to, but NaN has none, so it is
    // refused.
    EXPECT_THROW(addAnimationEvent(before, "animation_flap", kNaN), AnimationError);
}

TEST(AnimationEvents, UpdateTrimsNamesClampsTimesAndResorts) {
    struct Case {
        const char* changes;
        const char* expected;
        std::vector<std::string> order;
    };
    // Expected values list only the keys worth comparing. At time 99 the marker is clamped to 0.3
    // and passes event_on_c, so the order flips. Attached to frame_c, both markers stand at 0.2,
    // and the tie keeps the order they already had.
    const std::vector<Case> cases = {
        {R"({"name": "  step  "})", R"({"name": "step", "time": 0.05})", {"event_free", "event_on_c"}},
        {R"({"time": 99})", R"({"time": 0.3})", {"event_on_c", "event_free"}},
        {R"({"time": -1, "numberValue": 4, "booleanValue": true})",
         R"({"time": 0, "numberValue": 4, "booleanValue": true})",
         {"event_free", "event_on_c"}},
        // Attaching to a frame moves the marker to the frame's start.
        {R"({"frameId": "frame_c"})", R"({"frameId": "frame_c", "time": 0.2})", {"event_free", "event_on_c"}},
        {R"({"stringValue": "left", "stringValue2": 1})",
         R"({"stringValue": "left", "stringValue2": 1})",
         {"event_free", "event_on_c"}},
    };
    for (const auto& c : cases) {
        const AnimationCommandResult result =
            updateAnimationEvent(fixtureProject(), "animation_flap", "event_free", parseJson(c.changes));
        const AnimationClip& clip = *clipOf(result.project, "animation_flap");
        const Json written = toJson(*eventOf(clip, "event_free"));
        const Json expected = parseJson(c.expected);
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            if (it.value().is_number()) {
                EXPECT_NEAR(written[it.key()].get<double>(), it.value().get<double>(), 1e-12) << c.changes;
            } else {
                EXPECT_EQ(written[it.key()], it.value()) << c.changes;
            }
        }
        EXPECT_EQ(eventIds(clip), c.order) << c.changes;
        EXPECT_EQ(result.historyKey, "animation:update-event:animation_flap:event_free");
    }
    // Detaching keeps the time the marker had on its frame.
    const AnimationCommandResult detached =
        updateAnimationEvent(fixtureProject(), "animation_flap", "event_on_c", parseJson(R"({"frameId": null})"));
    const AnimationEventMarker* marker = eventOf(*clipOf(detached.project, "animation_flap"), "event_on_c");
    EXPECT_FALSE(marker->frameId);
    EXPECT_NEAR(marker->time, 0.2, 1e-12);
    EXPECT_THROW(
        updateAnimationEvent(fixtureProject(), "animation_flap", "event_free", parseJson(R"({"time": "soon"})")),
        AnimationError);
}

TEST(AnimationEvents, RemoveDropsOnlyThatMarker) {
    const AnimationCommandResult result = removeAnimationEvent(fixtureProject(), "animation_flap", "event_free");
    EXPECT_EQ(eventIds(*clipOf(result.project, "animation_flap")), std::vector<std::string>{"event_on_c"});
    EXPECT_EQ(result.historyKey, "animation:remove-event:animation_flap:event_free");
    const ProjectPtr before = fixtureProject();
    EXPECT_EQ(removeAnimationEvent(before, "animation_flap", "event_ghost").project, before);
}

TEST(Keyframes, AddReplacesNearbyKeysAndKeepsKeysSorted) {
    // Replaced by the result after each added key, so that the keys build up in one clip; calls on
    // the fixture itself would each see an empty one.
    ProjectPtr project = fixtureProject();
    const auto add = [&](const char* property, double time, AnimationValue value) {
        const AnimationCommandResult result = addAnimationKeyframe(project, "animation_idle", property, time, value);
        EXPECT_EQ(result.historyKey, "");
        project = result.project;
        return *result.id;
    };
    const std::string first = add("transform.scale.y", 0.5, 1.0);
    // Added after the key at 0.5 but earlier in time, so it lands first only if the keys are
    // sorted.
    add("transform.scale.y", 0.0, 0.9);
    // This is only 0.0005 seconds from the existing key, close enough to count as the same one.
    // The key keeps its id and its time of 0.5 and takes the new value 1.2.
    const std::string replaced = add("transform.scale.y", 0.5005, 1.2);
    EXPECT_EQ(replaced, first);
    add("sprite.assetId", 0.2, std::string("asset_sheet"));
    // An empty value is a valid key for this property, so it must be stored and not skipped.
    add("sprite.assetId", 0.4, AnimationValue());

    const AnimationClip& clip = *clipOf(project, "animation_idle");
    // Five calls on two properties make two tracks: a property's first key creates its track and
    // later keys join it.
    ASSERT_EQ(clip.tracks.size(), 2u);
    const AnimationTrack& scale = clip.tracks[0];
    EXPECT_EQ(scale.property, "transform.scale.y");
    EXPECT_TRUE(scale.id.starts_with("track_"));
    ASSERT_EQ(scale.keyframes.size(), 2u);
    EXPECT_EQ(scale.keyframes[0].time, 0);
    EXPECT_EQ(scale.keyframes[1].time, 0.5);
    EXPECT_EQ(scale.keyframes[1].value, AnimationValue(1.2));
    EXPECT_EQ(scale.keyframes[1].interpolation, "linear");
    EXPECT_TRUE(scale.keyframes[1].id.starts_with("key_"));
    const AnimationTrack& sprite = clip.tracks[1];
    // There is nothing between two asset ids to blend, so these keys hold their value until the
    // next one, while the number track above defaults to linear.
    EXPECT_EQ(sprite.keyframes[0].interpolation, "step");
    EXPECT_EQ(sprite.keyframes[1].value, AnimationValue());
    // Keys past the end do not stretch the clip.
    const auto late = addAnimationKeyframe(project, "animation_idle", "transform.rotation", 3, 90.0);
    EXPECT_EQ(clipOf(late.project, "animation_idle")->duration, 0.8);
}

TEST(Keyframes, AddRefusesWhatNoTrackCanHold) {
    const ProjectPtr before = fixtureProject();
    // The first call names a property that cannot be animated; the next two pass NaN as the time
    // and as the value. All three throw, whereas the unknown clip below just returns the project.
    EXPECT_THROW(addAnimationKeyframe(before, "animation_idle", "transform.skew", 0, 1.0), AnimationError);
    EXPECT_THROW(addAnimationKeyframe(before, "animation_idle", "transform.rotation", kNaN, 1.0), AnimationError);
    EXPECT_THROW(addAnimationKeyframe(before, "animation_idle", "transform.rotation", 0, kNaN), AnimationError);
    EXPECT_EQ(addAnimationKeyframe(before, "animation_ghost", "transform.rotation", 0, 1.0).project, before);
}

TEST(Keyframes, DeleteLeavesAnEmptyTrack) {
    const auto added = addAnimationKeyframe(fixtureProject(), "animation_idle", "sprite.alpha", 0, 0.5);
    // This reference points into the project held by added, which stays alive to the end of the
    // test, so the track id can still be used after the deletion.
    const AnimationTrack& track = clipOf(added.project, "animation_idle")->tracks[0];
    const AnimationCommandResult removed =
        deleteAnimationKeyframe(added.project, "animation_idle", track.id, *added.id);
    ASSERT_EQ(clipOf(removed.project, "animation_idle")->tracks.size(), 1u);
    // The track remains without keys, so its id stays valid for later edits.
    EXPECT_TRUE(clipOf(removed.project, "animation_idle")->tracks[0].keyframes.empty());
    // Deleting the same key again finds nothing and returns the same project; the call after it
    // does so for an unknown track.
    EXPECT_EQ(deleteAnimationKeyframe(removed.project, "animation_idle", track.id, *added.id).project, removed.project);
    EXPECT_EQ(deleteAnimationKeyframe(added.project, "animation_idle", "track_ghost", *added.id).project,
              added.project);
}

} // namespace
} // namespace zantu
