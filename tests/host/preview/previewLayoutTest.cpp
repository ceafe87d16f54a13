/*
 * Builds small project documents in memory and checks the window size and title that the preview
 * derives from them. The helpers nest: a camera goes into an entity, entities go into the main
 * scene, and the scene goes into a project. The size starts from the project settings, the first
 * usable primary camera of the chosen scene can replace each axis, and the result stays between
 * 480 x 320 and 1600 x 1000.
 */
#include "lib/preview/previewLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zantu::host {
namespace {

// A null `enabled` leaves the key out altogether, so the default covers a record without the
// field. The parameter is Json rather than bool so that a test can also store a value of the wrong
// type.
Json camera(Json viewport, bool primary = true, Json enabled = Json()) {
    Json component{{"type", "Camera2D"}, {"primary", primary}, {"viewport", std::move(viewport)}};
    if (!enabled.is_null()) {
        component["enabled"] = std::move(enabled);
    }
    return component;
}

Json entity(std::vector<Json> components, Json enabled = Json()) {
    Json record{{"id", "e"}, {"components", components}};
    if (!enabled.is_null()) {
        record["enabled"] = std::move(enabled);
    }
    return record;
}

// The main scene goes in first and no active scene id is set, so it is the one chosen unless a
// test adds an id.
Json project(Json settings, std::vector<Json> entities, Json extraScenes = Json::array()) {
    Json scenes = Json::array({Json{{"id", "scene_main"}, {"entities", entities}}});
    for (Json& scene : extraScenes) {
        scenes.push_back(std::move(scene));
    }
    return Json{{"name", "Demo"}, {"settings", std::move(settings)}, {"scenes", std::move(scenes)}};
}

const Json kHd{{"width", 1280}, {"height", 720}};

TEST(PreviewWindowSize, FollowsSettingsAndThePrimaryCameraWithinLimits) {
    struct Case {
        const char* name;
        Json project;
        WindowSize expected;
    };
    // Limits work on each axis alone: 3840 x 2160 becomes 1600 x 1000, not a scaled 16:9 size.
    // They hold for camera values too, so 320 x 180 becomes 480 x 320. Only a real `false`
    // disables an entity or camera; the values 0 and "no" do not. In the last case the zero width
    // falls back to the setting's 1280 while the camera's height of 500 is still used.
    const std::vector<Case> cases = {
        {"settings without a camera", project(kHd, {}), {1280, 720}},
        {"small camera is raised to the minimum",
         project(kHd, {entity({camera({{"x", 320}, {"y", 180}})})}),
         {480, 320}},
        {"huge settings are capped", project({{"width", 3840}, {"height", 2160}}, {}), {1600, 1000}},
        {"settings that are not numbers", project({{"width", "wide"}}, {}), {1280, 720}},
        {"no settings at all", Json{{"scenes", Json::array()}}, {1280, 720}},
        {"camera on a disabled entity is ignored",
         project(kHd, {entity({camera({{"x", 800}, {"y", 600}})}, false)}),
         {1280, 720}},
        {"disabled camera is ignored",
         project(kHd, {entity({camera({{"x", 800}, {"y", 600}}, true, false)})}),
         {1280, 720}},
        {"camera that is not primary is ignored",
         project(kHd, {entity({camera({{"x", 800}, {"y", 600}}, false)})}),
         {1280, 720}},
        {"enabled that is not a boolean counts as enabled",
         project(kHd, {entity({camera({{"x", 800}, {"y", 600}}, true, "no")}, 0)}),
         {800, 600}},
        {"first primary camera decides",
         project(kHd, {entity({camera({{"x", 800}, {"y", 600}})}), entity({camera({{"x", 1000}, {"y", 900}})})}),
         {800, 600}},
        {"zero or missing viewport axis keeps the setting",
         project(kHd, {entity({camera({{"x", 0}, {"y", 500}})})}),
         {1280, 500}},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(previewWindowSize(test.project), test.expected) << test.name;
    }
}

TEST(PreviewWindowSize, UsesTheActiveSceneElseTheFirst) {
    // The two scenes carry cameras of different sizes, so the size alone shows which scene was
    // read. Both an absent id and an id that matches no scene must lead to the first scene.
    Json document =
        project(kHd, {entity({camera({{"x", 800}, {"y", 600}})})},
                Json::array({Json{{"id", "scene_two"},
                                  {"entities", Json::array({entity({camera({{"x", 1000}, {"y", 900}})})})}}}));
    EXPECT_EQ(previewWindowSize(document), (WindowSize{800, 600}));
    document["activeSceneId"] = "scene_two";
    EXPECT_EQ(previewWindowSize(document), (WindowSize{1000, 900}));
    document["activeSceneId"] = "missing";
    EXPECT_EQ(previewWindowSize(document), (WindowSize{800, 600}));
}

// A name that is not a string, such as 12, must be treated like a missing one and not be converted
// to text.
TEST(PreviewWindowTitle, NamesTheProjectOrTheGame) {
    EXPECT_EQ(previewWindowTitle(Json{{"name", "Space Cats"}}), "Space Cats — Game Preview");
    EXPECT_EQ(previewWindowTitle(Json{{"name", 12}}), "Game — Game Preview");
    EXPECT_EQ(previewWindowTitle(Json::object()), "Game — Game Preview");
}

} // namespace
} // namespace zantu::host
