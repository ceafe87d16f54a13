/*
 * Plays small projects from start to finish, through playHeadless and through the Game facade, and
 * checks the scene that results and the exact log lines. Where step counts matter, recording
 * systems stand in for physics and scripts; elsewhere the default systems run, so real bodies fall
 * and collide. The facade test shows the order of calls: a project must be loaded before start, a
 * scene may be chosen before or after it, and stop ends the run.
 */
#include "runtime/core/headlessPlay.h"

#include "runtime/core/Game.h"
#include "runtimeFixtures.h"
#include "shared/types/components/colliders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zantu::runtime {
namespace {

using namespace testing;
using ::testing::ElementsAre;

// The first scene is the active one, so a run without a sceneId plays the box; the empty menu
// scene is there to be asked for by id.
ProjectData fallingBoxProject() {
    auto box = makeEntity("box", "Box", {0, 0}, std::nullopt, {createRigidbody2D(), createBoxCollider2D()});
    return makeProject({makeScene("scene_main", "Main Scene", {box}), makeScene("scene_menu", "Menu", {})});
}

struct Collected {
    std::vector<std::string> lines;
    // The returned callback keeps a pointer to this object, so a Collected must stay in place and
    // outlive the run that logs to it.
    RuntimeLog sink() {
        return [this](RuntimeLogLevel level, const std::string& message, const std::optional<ScriptSourceLocation>&) {
            lines.push_back(std::string(logLevelName(level)) + " " + message);
        };
    }
};

TEST(HeadlessPlay, RunsTheRequestedFramesAtSixtyHertz) {
    SystemLog systems;
    // Moving 1 unit per step makes the final x equal the number of steps, 30, which also shows
    // that the returned scene holds the played state.
    systems.stepVelocityX = 1;
    HeadlessPlayOptions options;
    options.frames = 30;
    options.systems = recordingSystems(systems);
    Collected log;
    const ScenePtr final = playHeadless(fallingBoxProject(), options, log.sink());
    // Every frame at 60 Hz is exactly one fixed step, even with rounding in the time stamps.
    EXPECT_EQ(systems.steps, 30);
    EXPECT_EQ(systems.updates.size(), 30u);
    EXPECT_DOUBLE_EQ(final->findEntity("box")->transform()->position.x, 30);
    EXPECT_THAT(log.lines,
                ElementsAre("info Scene Main Scene loaded", "info Play Mode stopped. Editor scene restored"));
}

TEST(HeadlessPlay, RealPhysicsPlaysTheSameWayEveryTime) {
    // Y grows downwards, so the floor at y = 200 lies below both bodies, and falling means a
    // larger y.
    auto floor = makeEntity("floor", "Floor", {0, 200}, std::nullopt,
                            {createRigidbody2D("static"), createBoxCollider2D({400, 20})});
    auto first = makeEntity("first", "First", {0, 0}, std::nullopt, {createRigidbody2D(), createBoxCollider2D()});
    auto second =
        makeEntity("second", "Second", {20, -80}, std::nullopt, {createRigidbody2D(), createCircleCollider2D()});
    const ProjectData project = makeProject({makeScene("scene_main", "Main Scene", {floor, first, second})});
    HeadlessPlayOptions options;
    options.frames = 90;
    Collected log;
    const ScenePtr a = playHeadless(project, options, log.sink());
    // Both runs start from the same project. If the first run wrote its results back into it, the
    // second would start from fallen bodies and end elsewhere.
    const ScenePtr b = playHeadless(project, options, log.sink());
    for (const char* id : {"first", "second"}) {
        const auto* ta = a->findEntity(id)->transform();
        const auto* tb = b->findEntity(id)->transform();
        // The comparison has no tolerance: a repeated run must give identical numbers, not merely
        // close ones.
        EXPECT_EQ(ta->position, tb->position) << id;
        EXPECT_EQ(ta->rotation, tb->rotation) << id;
        EXPECT_GT(ta->position.y, project.scenes[0]->findEntity(id)->transform()->position.y) << id << " fell";
        EXPECT_LT(ta->position.y, 200) << id << " rests on the floor";
    }
}

TEST(HeadlessPlay, StartsOnTheGivenSceneOrRefusesAnUnknownOne) {
    Collected log;
    HeadlessPlayOptions options;
    options.frames = 1;
    options.sceneId = "scene_menu";
    EXPECT_EQ(playHeadless(fallingBoxProject(), options, log.sink())->name, "Menu");
    options.sceneId = "scene_nope";
    EXPECT_THROW(playHeadless(fallingBoxProject(), options, log.sink()), RuntimeError);
    EXPECT_THROW(playHeadless(makeProject({}), {}, log.sink()), RuntimeError);
}

TEST(HeadlessPlay, TheReturnedSceneIsACopy) {
    Collected log;
    const ProjectData project = fallingBoxProject();
    const ScenePtr final = playHeadless(project, {}, log.sink());
    // These compare addresses, not values: sharing a record with the project would let play change
    // the edited scene.
    EXPECT_NE(final->findEntity("box"), project.scenes.front()->findEntity("box"));
    EXPECT_NE(final->findEntity("box")->transform(), project.scenes.front()->findEntity("box")->transform());
}

TEST(GameFacade, LoadsAProjectFromTextAndStartsOnANamedScene) {
    const std::string text = R"({
        "id": "p", "name": "P", "activeSceneId": "s1",
        "scenes": [
            {"id": "s1", "name": "First", "entities": [], "rootEntityIds": []},
            {"id": "s2", "name": "Second", "entities": [], "rootEntityIds": []}
        ]
    })";
    Collected log;
    GameOptions options;
    options.width = 320;
    options.height = 180;
    options.callbacks.onLog = log.sink();
    Game game(options);
    EXPECT_THROW(game.start(), RuntimeError) << "no project yet";
    game.loadProject(text);
    // Chosen by name before start, this scene wins over the project's activeSceneId, so "First" is
    // not loaded at the beginning.
    game.loadScene("Second");
    GameRuntime& runtime = game.start();
    EXPECT_EQ(runtime.getScene().id, "s2");
    EXPECT_EQ(&game.start(), &runtime) << "starting twice returns the running game";
    // The game's size is the runtime's viewport: the centre of 320 x 180 is the world origin.
    EXPECT_EQ(runtime.mouseToWorld({160, 90}), (zantu::Vector2{0, 0}));
    game.loadScene("First");
    runtime.frame(1e12);
    EXPECT_EQ(runtime.getScene().id, "s1");
    game.stop();
    // The reference is used after stop, so stopping must leave the runtime object alive.
    EXPECT_FALSE(runtime.running());
    EXPECT_THAT(log.lines, ElementsAre("info Scene Second loaded", "info Scene First loaded",
                                       "info Play Mode stopped. Editor scene restored"));
}

} // namespace
} // namespace zantu::runtime
