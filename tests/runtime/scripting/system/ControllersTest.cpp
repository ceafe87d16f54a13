/*
 * Plays whole projects headlessly, feeding in key presses by frame number, and judges the
 * controllers by where the entities end up. The runs go through play(), which takes the project as
 * const and hands back the final scene with its log lines, so a test can compare several runs of
 * one project. Positions are looked up by entity name and measured against the starting scene or
 * an idle run. The y axis points down, so falling raises y and jumping lowers it.
 */
#include "ScriptedInput.h"
#include "scriptFixtures.h"

#include "engine/project/createProject.h"
#include "runtime/core/headlessPlay.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zantu::runtime::testing {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// The first entity with the name wins. The result points into the scene, so the caller must keep
// that scene alive. A missing name throws, which lets positionOf() use the result without a null
// check.
const EntityData& byName(const SceneData& scene, const std::string& name) {
    for (const EntityPtr& entity : scene.entities) {
        if (entity->name == name) {
            return *entity;
        }
    }
    throw std::runtime_error("no entity " + name);
}

zantu::Vector2 positionOf(const SceneData& scene, const std::string& name) {
    return byName(scene, name).transform()->position;
}

struct Played {
    ScenePtr scene;
    std::vector<std::string> lines;
};

Played play(const ProjectData& project, int frames, std::vector<KeyEvent> keys) {
    Played played;
    HeadlessPlayOptions options;
    options.frames = frames;
    options.systems.scripts = makeScriptSystemFactory();
    options.systems.input = scriptedInput(std::move(keys));
    // The callback writes into the local result, so it is valid just for the duration of this
    // call. The script location is dropped, and each line becomes the level name, a space and the
    // message.
    played.scene = playHeadless(
        project, options,
        [&played](RuntimeLogLevel level, const std::string& message, const std::optional<ScriptSourceLocation>&) {
            played.lines.push_back(std::string(logLevelName(level)) + " " + message);
        });
    return played;
}

TEST(BuiltInControllers, PlatformerRunsWhileAKeyIsHeldAndJumpsOnlyFromTheGround) {
    const ProjectPtr project = createStarterProject();
    const zantu::Vector2 start = positionOf(*project->activeScene(), "Player");

    // Sixty idle frames let the player land. The runs below press their first key at frame 61, so
    // they share this settled start and can be measured against it.
    const Played idle = play(*project, 60, {});
    const zantu::Vector2 landed = positionOf(*idle.scene, "Player");
    EXPECT_NEAR(landed.x, start.x, 1e-3) << "no input, no horizontal motion";
    EXPECT_GT(landed.y, start.y) << "fell onto the ground";

    // Right held from frame 61 for 30 frames: 5 units per step, one step per frame.
    const Played running = play(*project, 90, {{61, "ArrowRight"}});
    const zantu::Vector2 ran = positionOf(*running.scene, "Player");
    EXPECT_NEAR(ran.x - landed.x, 30 * 5, 6);
    EXPECT_NEAR(ran.y, landed.y, 1) << "still on the ground";

    // Jump pressed on the ground: the player rises.
    const Played jumping = play(*project, 70, {{61, "Space"}, {62, "Space", false}});
    // Up is smaller y, so this asks for a rise of more than 30 units by frame 70, although the key
    // was released at frame 62.
    EXPECT_LT(positionOf(*jumping.scene, "Player").y, landed.y - 30);

    // Jump pressed in mid-air (before landing): nothing happens.
    const Played early = play(*project, 3, {{2, "Space"}});
    EXPECT_GE(positionOf(*early.scene, "Player").y, start.y);

    for (const Played* run : {&idle, &running, &jumping, &early}) {
        EXPECT_THAT(run->lines, Not(Contains(HasSubstr("error")))) << ::testing::PrintToString(run->lines);
    }
}

TEST(BuiltInControllers, TopDownMovesAtFullSpeedInAnyDirection) {
    const ProjectPtr project = createTopDownProject();
    const zantu::Vector2 start = positionOf(*project->activeScene(), "Player");
    const Played diagonal = play(*project, 30, {{1, "ArrowRight"}, {1, "ArrowDown"}});
    const zantu::Vector2 moved = positionOf(*diagonal.scene, "Player");
    // Each axis gets 5 / sqrt(2), about 3.54 units a frame, or about 106 over 30 frames. Without
    // scaling the diagonal, each axis would cover 150 and miss the tolerance of 4.
    const double step = 5 / std::sqrt(2.0);
    EXPECT_NEAR(moved.x - start.x, 30 * step, 4);
    EXPECT_NEAR(moved.y - start.y, 30 * step, 4);

    const Played up = play(*project, 30, {{1, "ArrowUp"}});
    EXPECT_NEAR(positionOf(*up.scene, "Player").y - start.y, -30 * 5, 6);
    EXPECT_NEAR(positionOf(*up.scene, "Player").x, start.x, 1e-6);
}

TEST(BuiltInControllers, StoredValuesReplaceTheDefaults) {
    ProjectPtr base = createTopDownProject();
    ProjectData project = *base;
    // The player's controller gets a stored moveSpeed of 2.
    auto scene = std::make_shared<SceneData>(*project.activeScene());
    // The scene's records are shared, so the entity and its script component are copied, changed
    // and put back in place. Indexing is needed because set() replaces the entry at a position.
    for (std::size_t i = 0; i < scene->entities.size(); ++i) {
        if (scene->entities[i]->name != "Player") {
            continue;
        }
        auto player = std::make_shared<EntityData>(*scene->entities[i]);
        for (ComponentPtr& component : player->components) {
            if (const auto* script = componentAs<ScriptComponent>(component.get())) {
                auto changed = std::make_shared<ScriptComponent>(*script);
                changed->properties["moveSpeed"] = 2;
                component = changed;
            }
        }
        scene->entities.set(i, player);
    }
    project.scenes = {scene};
    const zantu::Vector2 start = positionOf(*scene, "Player");
    const Played right = play(project, 30, {{1, "ArrowRight"}});
    // Two units a frame for 30 frames makes 60; the default speed of 5 would make 150.
    EXPECT_NEAR(positionOf(*right.scene, "Player").x - start.x, 30 * 2, 3);
}

TEST(EndToEnd, AScriptLogsFromStartAndMovesItsEntityInHeadlessPlay) {
    const std::string mover = scriptModule(R"(
    start() { console.log("mover started at " + this.transform.position.x); }
    update(dt) { this.transform.position.x += 60 * dt; })");
    auto box = makeEntity("box", "Box", {10, 20}, std::nullopt, {scriptOf("script_box", "asset_mover")});
    const ProjectData project = scriptProject({box}, {scriptAsset("asset_mover", "scripts/Mover.ts", mover)});
    const Played played = play(project, 60, {});
    EXPECT_THAT(played.lines, Contains("info mover started at 10"));
    // The 60 frames add up to one second of dt, so 60 units per second carries the box from 10 to
    // 70.
    EXPECT_NEAR(positionOf(*played.scene, "Box").x, 10 + 60, 1e-6);
    EXPECT_DOUBLE_EQ(positionOf(*played.scene, "Box").y, 20);
}

} // namespace
} // namespace zantu::runtime::testing
