/*
 * Takes animation clips and animator controllers from stored JSON into typed records with
 * readJson, writes them back with toJson and compares both ends. The texts at the top are used
 * first as single records and later as entries of a whole project that passes through readProject
 * and writeProject. Further tests read short texts with missing keys or values of the wrong kind,
 * to fix which defaults apply. The last test looks at the field descriptions behind the records
 * instead of at data.
 */
#include "shared/types/project.h"
#include "shared/utils/json.h"

#include <gtest/gtest.h>

namespace zantu {
namespace {

// Clips and controllers as stored, with keys this program does not know at every level.
const char* kSpriteClip = R"({
  "id": "animation_walk", "name": "Walk", "duration": 0.25, "loop": true, "speed": 1, "tracks": [],
  "type": "sprite", "fps": 12, "playback": "ping-pong", "authorNote": "keep me",
  "frames": [{"id": "animation_frame_1", "spriteAssetId": "asset_a", "tint": "#fff"},
             {"id": "animation_frame_2", "spriteAssetId": "asset_b", "duration": 0.5}],
  "events": [{"id": "animation_event_1", "name": "step", "time": 0, "frameId": "animation_frame_1",
              "stringValue": "left", "numberValue": 2, "booleanValue": false, "color": "red"}]
})";

// The keyframe values are numbers, a string and a null, so one clip covers three kinds of value.
// It has no type, fps, frames or events, and the typed-field test counts on type and frames being
// absent.
const char* kPropertyClip = R"({
  "id": "animation_bob", "name": "Bob", "duration": 0.8, "loop": false, "speed": 1.5,
  "tracks": [{"id": "track_1", "property": "transform.scale.y", "muted": true, "keyframes": [
      {"id": "key_1", "time": 0, "value": 1, "interpolation": "linear", "ease": "in"},
      {"id": "key_2", "time": 0.4, "value": 0.96, "interpolation": "step"}]},
    {"id": "track_2", "property": "sprite.assetId", "keyframes": [
      {"id": "key_3", "time": 0, "value": "asset_a", "interpolation": "step"},
      {"id": "key_4", "time": 0.5, "value": null, "interpolation": "step"}]}]
})";

// The null clipId and null fromStateId have to come back as null keys, because dropping them when
// empty would break the round-trip comparison. Another test reads parameters, states and
// transitions by index, so their order matters.
const char* kController = R"({
  "id": "animator_controller_1", "name": "Hero", "defaultStateId": "animation_state_idle", "layout": "grid",
  "parameters": [{"id": "animator_parameter_1", "name": "grounded", "type": "bool", "defaultValue": true, "x": 1},
                 {"id": "animator_parameter_2", "name": "speed", "type": "float", "defaultValue": 0.5}],
  "states": [{"id": "animation_state_idle", "name": "Idle", "clipId": "animation_bob", "speed": 1,
              "position": {"x": 220, "y": 120}, "color": "blue"},
             {"id": "animation_state_walk", "name": "Walk", "clipId": null, "speed": 0.5,
              "position": {"x": 400.5, "y": 120}}],
  "transitions": [{"id": "animator_transition_1", "fromStateId": null, "toStateId": "animation_state_walk",
                   "hasExitTime": true, "exitTime": 0.75, "duration": 0.2, "offset": 3,
                   "conditions": [{"id": "animator_condition_1", "parameterId": "animator_parameter_2",
                                   "operator": "greater", "value": 0.1, "weight": 1}]}]
})";

// The whole JSON is compared, so the test fails on a lost unknown key and also on an added one.
// The first sprite frame, for example, has no duration and must not gain one.
TEST(AnimationRecords, RoundTripsKeepEveryKey) {
    for (const char* text : {kSpriteClip, kPropertyClip}) {
        const Json stored = parseJson(text);
        AnimationClip clip;
        readJson(stored, clip);
        EXPECT_EQ(toJson(clip), stored);
    }
    const Json stored = parseJson(kController);
    AnimatorController controller;
    readJson(stored, controller);
    EXPECT_EQ(toJson(controller), stored);
}

TEST(AnimationRecords, TypedFieldsHoldTheStoredValues) {
    AnimationClip clip;
    readJson(parseJson(kPropertyClip), clip);
    ASSERT_EQ(clip.tracks.size(), 2u);
    EXPECT_EQ(clip.tracks[0].keyframes[1].value, AnimationValue(0.96));
    EXPECT_EQ(clip.tracks[1].keyframes[0].value, AnimationValue(std::string("asset_a")));
    // A stored null reads as the default-constructed value, and the round trip above needs it to
    // be written as null again.
    EXPECT_EQ(clip.tracks[1].keyframes[1].value, AnimationValue());
    // Neither key is in this clip. The optional stays empty, which keeps a missing frames key
    // apart from an empty frame list.
    EXPECT_FALSE(clip.type);
    EXPECT_FALSE(clip.frames);

    AnimatorController controller;
    readJson(parseJson(kController), controller);
    EXPECT_EQ(controller.parameters[0].defaultValue, AnimatorValue(true));
    EXPECT_EQ(controller.parameters[1].defaultValue, AnimatorValue(0.5));
    EXPECT_FALSE(controller.states[1].clipId);
    EXPECT_FALSE(controller.transitions[0].fromStateId);
    // The JSON key is operator, a C++ keyword, so the member is called op.
    EXPECT_EQ(controller.transitions[0].conditions[0].op, "greater");
}

TEST(AnimationRecords, MissingKeysTakeTheLoadingDefaults) {
    AnimationState state;
    readJson(parseJson(R"({"id": "s", "name": "S"})"), state);
    // A state loaded without a position lands at y 120, whereas createAnimationState puts index 0
    // at y 100. The two defaults differ and are tested separately.
    EXPECT_EQ(state.position, (Vector2{220, 120}));
    EXPECT_EQ(state.speed, 1);
    EXPECT_FALSE(state.clipId);

    AnimatorTransition transition;
    readJson(parseJson(R"({"id": "t", "toStateId": "s"})"), transition);
    EXPECT_EQ(transition.exitTime, 1);
    EXPECT_EQ(transition.duration, 0);

    AnimationEventMarker marker;
    readJson(parseJson(R"({"id": "e"})"), marker);
    EXPECT_EQ(marker.name, "animationEvent");
    EXPECT_FALSE(marker.frameId);

    // Optional keys stay absent, so a clip written back has only the keys it was read with (and the
    // always-present ones).
    AnimationClip clip;
    readJson(parseJson(R"({"id": "c", "name": "C", "duration": 1, "loop": true, "speed": 1, "tracks": []})"), clip);
    EXPECT_EQ(toJson(clip), parseJson(R"({"id": "c", "name": "C", "duration": 1, "loop": true, "speed": 1,
                                          "tracks": []})"));
}

TEST(AnimationRecords, ValuesOfTheWrongKindKeepTheDefault) {
    AnimationKeyframe key;
    readJson(parseJson(R"({"id": "k", "time": 1, "value": {"x": 1}})"), key);
    EXPECT_EQ(key.value, AnimationValue());
    AnimatorParameter parameter;
    // The result is false even though the type is float: the fallback on loading is not derived
    // from the type, unlike in createAnimatorParameter, which gives 0.0 for a float.
    readJson(parseJson(R"({"id": "p", "type": "float", "defaultValue": "fast"})"), parameter);
    EXPECT_EQ(parameter.defaultValue, AnimatorValue(false));
}

TEST(AnimationRecords, ProjectsCarryClipsAndControllers) {
    Json stored = parseJson(R"({"schemaVersion": 1, "id": "project_1", "name": "P", "activeSceneId": "s",
                                "scenes": [], "assets": [], "prefabs": []})");
    // The sprite clip goes in first, and the frames check on animations[0] depends on that order.
    stored["animations"] = Json::array({parseJson(kSpriteClip), parseJson(kPropertyClip)});
    stored["animatorControllers"] = Json::array({parseJson(kController)});
    const ProjectPtr project = readProject(stored);
    ASSERT_EQ(project->animations.size(), 2u);
    ASSERT_EQ(project->animatorControllers.size(), 1u);
    EXPECT_EQ(project->animations[0]->frames->size(), 2u);
    const Json written = writeProject(*project);
    // Only these two keys are compared, so other keys the writer may put into the project do not
    // matter here.
    EXPECT_EQ(written["animations"], stored["animations"]);
    EXPECT_EQ(written["animatorControllers"], stored["animatorControllers"]);
}

TEST(AnimationRecords, ReflectionOffersTheEnumerations) {
    // A name without a field gives an empty list, so a renamed key shows up as a failed comparison
    // and not as a null dereference. Lookup goes by the stored key, hence operator below and not
    // op.
    const auto options = [](const RecordInfo& info, const char* name) {
        const FieldInfo* field = info.find(name);
        return field ? field->meta.options : std::vector<std::string_view>{};
    };
    EXPECT_EQ(options(recordInfoOf<AnimationClip>(), "playback"),
              (std::vector<std::string_view>{"once", "loop", "ping-pong"}));
    // The count is checked against the shared table, so the number of properties is not repeated
    // here.
    EXPECT_EQ(options(recordInfoOf<AnimationTrack>(), "property").size(), kAnimationProperties.size());
    EXPECT_EQ(options(recordInfoOf<AnimatorParameter>(), "type"),
              (std::vector<std::string_view>{"bool", "float", "integer", "trigger"}));
    // Seven is the six comparisons for numbers plus set for triggers; bool uses two of the six.
    EXPECT_EQ(options(recordInfoOf<AnimatorTransitionCondition>(), "operator").size(), 7u);
}

} // namespace
} // namespace zantu
