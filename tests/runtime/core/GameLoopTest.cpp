/*
 * Drives GameRuntime one frame at a time from a clock the test sets, with systems that record what
 * the loop asks of them. The tests follow a frame through its parts: a pending scene switch or
 * rebuild at its start, then updates, fixed steps and timers, then the draw. They also cover what
 * pausing, stopping and changes made in the middle of a frame do to that order. The last group
 * checks how a pointer position is turned into world coordinates by the camera.
 */
#include "runtime/core/GameRuntime.h"

#include "runtimeFixtures.h"
#include "shared/types/components/animator.h"
#include "shared/types/components/camera.h"
#include "shared/types/components/colliders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zantu::runtime {
namespace {

using namespace testing;
using ::testing::ElementsAre;

// The clock counts milliseconds, while the runtime's own times are in seconds; that is why
// expected values are divided by 1000.
constexpr double kFrame = 1000.0 / 60.0;

/// A main scene with a falling box (dynamic body and collider), a static floor and a decoration without
/// colliders; a second scene to switch to.
ProjectData platformProject() {
    auto box = makeEntity("box", "Box", {100, 50}, std::nullopt, {createRigidbody2D("dynamic"), createBoxCollider2D()});
    auto floor =
        makeEntity("floor", "Floor", {0, 400}, std::nullopt, {createRigidbody2D("static"), createBoxCollider2D()});
    auto cloud = makeEntity("cloud", "Cloud", {300, 20});
    auto hero = makeEntity("hero", "Hero", {5, 5});
    return makeProject(
        {makeScene("scene_main", "Main Scene", {box, floor, cloud}), makeScene("scene_two", "Level Two", {hero})});
}

// Records what the runtime reports through its callbacks and systems. `play` has to run before
// anything that uses `runtime`, and values meant to affect the start, such as
// `systems.stepVelocityX`, are set before it.
class GameLoopTest : public ::testing::Test {
protected:
    void play(const ProjectData& project, const std::string& sceneId = "scene_main") {
        GameRuntimeCallbacks callbacks;
        callbacks.onFrame = [this](const SceneData& scene, double delta) {
            deltas.push_back(delta);
            // Only the address is kept, to tell whether the live scene or another one was drawn.
            // It is compared, not read through.
            lastFrameScene = &scene;
            if (const EntityData* box = scene.findEntity("box")) {
                // Copied during the callback, so each draw keeps the position it was really given.
                drawnBoxX.push_back(box->transform()->position.x);
            }
        };
        callbacks.onSceneLoaded = [this](const SceneData& scene) { loadedScenes.push_back(scene.name); };
        callbacks.onLog = [this](RuntimeLogLevel level, const std::string& message,
                                 const std::optional<ScriptSourceLocation>&) {
            logLines.push_back(std::string(logLevelName(level)) + " " + message);
        };
        GameRuntimeOptions options;
        options.clock = [this] { return clock; };
        options.systems = recordingSystems(systems);
        runtime = std::make_unique<GameRuntime>(project, sceneId, std::move(callbacks), std::move(options));
        // Starting already loads the scene and draws once with a delta of 0, so `deltas` holds one
        // entry before the first `advance`.
        runtime->start();
    }

    /// Runs one frame `milliseconds` after the previous one.
    void advance(double milliseconds = kFrame) {
        clock += milliseconds;
        runtime->frame(clock);
    }

    double boxX() { return runtime->getScene().findEntity("box")->transform()->position.x; }

    // Frame lengths are differences between readings, so this starting value must not show up in
    // the first delta.
    double clock = 1000;
    SystemLog systems;
    std::vector<double> deltas;
    std::vector<double> drawnBoxX;
    std::vector<std::string> loadedScenes;
    std::vector<std::string> logLines;
    const SceneData* lastFrameScene = nullptr;
    // Declared last and so destroyed first, while the members its callbacks write to still exist.
    std::unique_ptr<GameRuntime> runtime;
};

TEST_F(GameLoopTest, ConstructingWithAnUnknownSceneThrows) {
    // The inner catch checks the message and throws again, so that EXPECT_THROW can still check
    // the type.
    EXPECT_THROW(
        {
            try {
                play(platformProject(), "scene_missing");
            } catch (const RuntimeError& error) {
                EXPECT_STREQ(error.what(), "Runtime scene scene_missing was not found");
                throw;
            }
        },
        RuntimeError);
}

TEST_F(GameLoopTest, StartLoadsTheSceneThenDrawsItOnceAndRequestsAFrame) {
    play(platformProject());
    EXPECT_THAT(loadedScenes, ElementsAre("Main Scene"));
    EXPECT_THAT(deltas, ElementsAre(0.0));
    EXPECT_THAT(logLines, ElementsAre("info Scene Main Scene loaded"));
    EXPECT_EQ(systems.scriptStarts, 1);
    EXPECT_EQ(systems.rebuilds, 1);
    EXPECT_TRUE(runtime->frameRequested());
    // The draw made by `start` does not count as a frame.
    EXPECT_EQ(runtime->time().frameCount(), 0u);
}

// One frame and what it should lead to. The gap is in milliseconds; the delta is in unscaled
// seconds, after clamping; the carry is the scaled time, in seconds, left over for later steps.
struct StepCase {
    const char* name;
    double timeScale;
    double gapMs;
    double expectedDelta;
    int expectedSteps;
    double expectedCarry;
};

class FrameStepTest : public GameLoopTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(FrameStepTest, FrameLengthIsClampedAndFixedStepsFollowScaledTime) {
    const StepCase& c = GetParam();
    play(platformProject());
    // Set after the start, so it applies to the one frame measured here.
    runtime->time().setTimeScale(c.timeScale);
    advance(c.gapMs);
    EXPECT_NEAR(runtime->time().unscaledDeltaTime(), c.expectedDelta, 1e-9);
    EXPECT_NEAR(runtime->time().deltaTime(), c.expectedDelta * c.timeScale, 1e-9);
    EXPECT_EQ(systems.steps, c.expectedSteps);
    EXPECT_EQ(systems.fixedUpdates, c.expectedSteps);
    EXPECT_NEAR(runtime->fixedAccumulator(), c.expectedCarry, 1e-6);
    if (c.expectedSteps > 0) {
        // Whatever the time scale, a fixed step is 1/60 s for scripts and physics alike.
        EXPECT_DOUBLE_EQ(systems.lastFixedDelta, 1.0 / 60.0);
        EXPECT_NEAR(systems.lastStepMilliseconds, 1000.0 / 60.0, 1e-9);
    }
}

// The long stall counts as 0.033333 s: one step takes 0.016667 and the remaining 0.016666 is just
// too short for a second. Half speed adds only 0.008333 s, so no step runs and all of it is
// carried. Fast forward makes 0.33333 s, nearly twenty steps' worth, but four run and the rest is
// dropped, leaving a carry of 0.
INSTANTIATE_TEST_SUITE_P(Frames, FrameStepTest,
                         ::testing::Values(StepCase{"OneDisplayFrame", 1, kFrame, kFrame / 1000, 1, 0},
                                           StepCase{"LongStallCountsAs33ms", 1, 200, 0.033333, 1, 0.033333 - 1.0 / 60},
                                           StepCase{"ClockGoingBackwardsCountsAsZero", 1, -50, 0, 0, 0},
                                           StepCase{"HalfSpeedNeedsTwoFrames", 0.5, kFrame, kFrame / 1000, 0,
                                                    kFrame / 2000},
                                           StepCase{"FastForwardIsCappedAtFourSteps", 10, 33.333, 0.033333, 4, 0},
                                           StepCase{"TimeScaleZeroStopsPhysics", 0, kFrame, kFrame / 1000, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameLoopTest, NoFrameRunsMoreThanFourStepsWhateverTheTimeScale) {
    play(platformProject());
    runtime->time().setTimeScale(1000);
    for (int frame = 0; frame < 10; ++frame) {
        const int before = systems.steps;
        advance(500);
        EXPECT_LE(systems.steps - before, 4);
    }
    // Each frame makes about 33 s of scaled time, so each one hits the limit: 10 * 4 = 40.
    EXPECT_EQ(systems.steps, 40);
}

TEST_F(GameLoopTest, TimeScaleZeroKeepsDrawingAndUnscaledTimersRunning) {
    play(platformProject());
    runtime->time().setTimeScale(0);
    advance();
    advance();
    EXPECT_THAT(systems.updates, ElementsAre(0.0, 0.0));
    // One draw from the start and one for each frame, all with a scaled delta of 0.
    EXPECT_THAT(deltas, ElementsAre(0.0, 0.0, 0.0));
    EXPECT_EQ(systems.steps, 0);
    EXPECT_DOUBLE_EQ(systems.scaledTimers, 0);
    EXPECT_NEAR(systems.unscaledTimers, 2 * kFrame / 1000, 1e-12);
}

TEST_F(GameLoopTest, PausedGameAdvancesOnlyTheClockAndUnscaledTimers) {
    play(platformProject());
    advance();
    runtime->pause();
    // Taken after the pause, so any later draw would show as a difference.
    const std::size_t framesDrawn = deltas.size();
    advance();
    advance();
    EXPECT_EQ(deltas.size(), framesDrawn) << "a paused game is not drawn again";
    EXPECT_EQ(systems.updates.size(), 1u);
    EXPECT_EQ(systems.steps, 1);
    EXPECT_EQ(runtime->time().frameCount(), 3u);
    // Elapsed time keeps counting through the pause: three frames make 0.05 s, while the scaled
    // timers stay at the single frame that ran before it.
    EXPECT_NEAR(runtime->time().elapsed(), 3 * kFrame / 1000, 1e-12);
    EXPECT_NEAR(systems.unscaledTimers, 3 * kFrame / 1000, 1e-12);
    EXPECT_NEAR(systems.scaledTimers, kFrame / 1000, 1e-12);
    EXPECT_TRUE(runtime->frameRequested());
}

TEST_F(GameLoopTest, ResumingDoesNotCountThePausedInterval) {
    play(platformProject());
    advance();
    runtime->pause();
    clock += 10'000;
    // Resuming makes the current clock reading the new starting point. Without that, the next
    // frame would see a gap of more than 10 s and report the 0.033333 s limit instead of 0.010.
    runtime->resume();
    advance(10);
    EXPECT_NEAR(runtime->time().unscaledDeltaTime(), 0.010, 1e-12);
}

TEST_F(GameLoopTest, StructureChangesCostOneRebuildAtTheNextFrame) {
    play(platformProject());
    ASSERT_EQ(systems.rebuilds, 1);
    auto box = runtime->entity("box");
    // Ten moves of an entity with a live collider and one removal make eleven changes, all covered
    // by a single rebuild.
    for (int i = 0; i < 10; ++i) {
        box.transform().setPosition({100.0 + i, 50});
    }
    runtime->entity("cloud").destroy();
    EXPECT_EQ(systems.rebuilds, 1) << "changes are only recorded during the frame";
    advance();
    EXPECT_EQ(systems.rebuilds, 2);
    // A second frame without changes shows that the rebuild cleared the dirty state.
    advance();
    EXPECT_EQ(systems.rebuilds, 2);
}

TEST_F(GameLoopTest, MovingEntitiesWithoutLiveCollidersNeverRebuilds) {
    auto project = platformProject();
    play(project);
    runtime->entity("cloud").transform().setPosition({10, 10});
    runtime->entity("cloud").transform().translate({5, 5});
    // A collider under a disabled body makes no body either.
    auto& box = runtime->liveScene().find("box")->components;
    for (auto& component : box) {
        if (component->type() == "Rigidbody2D") {
            // Only the body is disabled. The collider component stays enabled, and moving the box
            // must still not ask for a rebuild.
            LiveScene::mutableComponent(component).enabled = false;
        }
    }
    runtime->entity("box").transform().setPosition({0, 0});
    advance();
    EXPECT_EQ(systems.rebuilds, 1);
    EXPECT_FALSE(runtime->structureDirty());
}

TEST_F(GameLoopTest, MovingAParentOfALiveColliderRebuilds) {
    auto holder = makeEntity("holder", "Holder");
    auto box = makeEntity("box", "Box", {}, "holder", {createBoxCollider2D()});
    play(makeProject({makeScene("scene_main", "Main Scene", {holder, box})}));
    // The holder has no collider of its own, but turning it moves its child's, so the check has to
    // look down the hierarchy.
    runtime->entity("holder").transform().setRotation(45);
    EXPECT_TRUE(runtime->structureDirty());
}

TEST_F(GameLoopTest, ReloadSceneRestoresTheAuthoredSceneAndKeepsTheClock) {
    play(platformProject());
    advance();
    runtime->entity("cloud").transform().setPosition({-500, -500});
    runtime->entity("floor").destroy();
    runtime->reloadScene();
    // Until the next frame the live scene still shows the changes made in play.
    EXPECT_EQ(runtime->getScene().findEntity("floor"), nullptr) << "the switch waits for the next frame";
    advance();
    const SceneData& scene = runtime->getScene();
    EXPECT_EQ(scene.findEntity("cloud")->transform()->position, (zantu::Vector2{300, 20}));
    EXPECT_NE(scene.findEntity("floor"), nullptr);
    // Frames are counted across the reload, which replaces the scene and restarts the scripts but
    // not the clock.
    EXPECT_EQ(runtime->time().frameCount(), 2u);
    EXPECT_THAT(loadedScenes, ElementsAre("Main Scene", "Main Scene"));
    EXPECT_EQ(systems.scriptDestroys, 1);
    EXPECT_EQ(systems.scriptStarts, 2);
}

TEST_F(GameLoopTest, LoadSceneSwitchesByNameOrIdAtTheStartOfTheNextFrame) {
    play(platformProject());
    // Once by name and once by id below; both only record the request, and the running scene stays
    // in place until the next frame.
    runtime->loadScene("Level Two");
    EXPECT_EQ(runtime->getScene().id, "scene_main");
    advance();
    EXPECT_EQ(runtime->getScene().id, "scene_two");
    runtime->loadScene("scene_main");
    advance();
    EXPECT_EQ(runtime->getScene().id, "scene_main");
    EXPECT_THAT(logLines, ElementsAre("info Scene Main Scene loaded", "info Scene Level Two loaded",
                                      "info Scene Main Scene loaded"));
}

TEST_F(GameLoopTest, LoadingAnUnknownSceneLogsAndKeepsPlaying) {
    play(platformProject());
    runtime->loadScene("Nowhere");
    advance();
    EXPECT_EQ(logLines.back(), "error Scene Nowhere was not found");
    EXPECT_EQ(runtime->getScene().id, "scene_main");
    // The running scene is not torn down for a target that does not exist, so its scripts are
    // never destroyed and updates go on.
    EXPECT_EQ(systems.scriptDestroys, 0);
    advance();
    EXPECT_EQ(systems.updates.size(), 2u);
}

TEST_F(GameLoopTest, StopEndsPlayAndLaterFramesAreIgnored) {
    play(platformProject());
    advance();
    runtime->stop();
    EXPECT_EQ(logLines.back(), "info Play Mode stopped. Editor scene restored");
    EXPECT_FALSE(runtime->frameRequested());
    EXPECT_EQ(systems.scriptDestroys, 1);
    const auto frames = runtime->time().frameCount();
    advance();
    // Stopping is final: `start` does not bring the runtime back, and the frame count stays where
    // it was.
    runtime->start();
    advance();
    EXPECT_EQ(runtime->time().frameCount(), frames);
    EXPECT_FALSE(runtime->running());
}

TEST_F(GameLoopTest, AScriptStoppingTheGameEndsTheFrameAtOnce) {
    play(platformProject());
    // Updates run before the fixed steps. A frame of this length would normally take one step, so
    // zero steps shows that the stop is noticed right after the update.
    systems.duringUpdate = [this] { runtime->stop(); };
    advance();
    EXPECT_EQ(systems.steps, 0);
    EXPECT_THAT(deltas, ElementsAre(0.0)) << "nothing is drawn after the stop";
    EXPECT_FALSE(runtime->frameRequested());
}

TEST_F(GameLoopTest, AScriptChangingTheStructureMidFrameRebuildsAtTheNextOne) {
    play(platformProject());
    systems.duringUpdate = [this] {
        if (runtime->getScene().findEntity("box") != nullptr) {
            runtime->entity("box").clone();
        }
    };
    advance();
    // Still the one from the start: the clone is made after this frame's chance to rebuild, so the
    // structure stays dirty until the next.
    EXPECT_EQ(systems.rebuilds, 1);
    EXPECT_TRUE(runtime->structureDirty());
    // Cleared so that the next frame does not clone the box again.
    systems.duringUpdate = nullptr;
    advance();
    EXPECT_EQ(systems.rebuilds, 2);
}

TEST_F(GameLoopTest, AnimatorViewsNeedAnAnimatorComponent) {
    auto animated = makeEntity("animated", "Animated", {}, std::nullopt, {createAnimator()});
    play(makeProject({makeScene("scene_main", "Main Scene", {animated, makeEntity("plain", "Plain")})}));
    const auto animator = runtime->entity("animated").animator();
    // `animator` returns an optional, which has to be checked before use; it is empty for an
    // entity without the component.
    ASSERT_TRUE(animator.has_value());
    EXPECT_EQ(animator->entityId(), "animated");
    EXPECT_FALSE(runtime->entity("plain").animator().has_value());
}

TEST_F(GameLoopTest, BodiesAreDrawnBetweenTheirLastTwoSteps) {
    // Moves the box by 10 in each step, from 100 to 110 in the one that runs below.
    systems.stepVelocityX = 10;
    play(platformProject());
    // 1.5 steps of time: one step runs and half a step is carried, so the box is drawn halfway between
    // where it was before that step and where it is now.
    advance(25);
    EXPECT_DOUBLE_EQ(boxX(), 110);
    ASSERT_EQ(drawnBoxX.size(), 2u);
    // Half a step is carried, so the draw gets 100 + 0.5 * 10 = 105.
    EXPECT_NEAR(drawnBoxX.back(), 105, 1e-9);
    // The blended position goes into a separate scene, which keeps scripts and physics from ever
    // reading it.
    EXPECT_NE(lastFrameScene, &runtime->getScene());
    EXPECT_DOUBLE_EQ(boxX(), 110) << "the live scene is never blended";
}

TEST_F(GameLoopTest, TheLiveSceneIsDrawnWhenNothingMoved) {
    play(platformProject());
    advance(25);
    // Half a step is carried here too, but with no movement there is nothing to blend and the live
    // scene itself is handed over.
    EXPECT_EQ(lastFrameScene, &runtime->getScene());
}

struct MouseCase {
    const char* name;
    std::vector<ComponentPtr> cameraComponents;
    zantu::Vector2 cameraPosition;
    zantu::Vector2 pointer;
    zantu::Vector2 expected;
};

std::shared_ptr<Camera2DComponent> camera(double zoom, bool primary = true, std::optional<std::string> follow = {}) {
    auto component = createCamera2D();
    component->zoom = zoom;
    component->primary = primary;
    // Without a target the component keeps its default, and the camera stays at its entity's own
    // position.
    if (follow) {
        component->followTargetId = *follow;
    }
    return component;
}

class MouseToWorldTest : public GameLoopTest, public ::testing::WithParamInterface<MouseCase> {};

TEST_P(MouseToWorldTest, PointerGoesThroughThePrimaryCamera) {
    const MouseCase& c = GetParam();
    // Far from each camera position in the cases, so a result of (1000, 2000) can only come from
    // following it.
    auto target = makeEntity("target", "Target", {1000, 2000});
    auto cam = makeEntity("camera", "Camera", c.cameraPosition, std::nullopt, c.cameraComponents);
    play(makeProject({makeScene("scene_main", "Main Scene", {target, cam})}));
    // The project's 800 x 600 is the viewport without an options viewport or a surface size.
    const zantu::Vector2 world = runtime->mouseToWorld(c.pointer);
    EXPECT_NEAR(world.x, c.expected.x, 1e-9);
    EXPECT_NEAR(world.y, c.expected.y, 1e-9);
}

// The result is the camera position plus the pointer's distance from the viewport centre (400,
// 300), divided by the zoom. For the zoomed camera that is 50 + (600 - 400) / 2 = 150. A zoom of 0
// is raised to 0.0001, so a pointer 0.0001 off centre lands at 1. Without a primary camera the
// view is centred on the origin, and a follow target that does not exist leaves the camera at its
// own position.
INSTANTIATE_TEST_SUITE_P(
    Cameras, MouseToWorldTest,
    ::testing::Values(MouseCase{"NoCamera", {}, {50, 50}, {400, 300}, {0, 0}},
                      MouseCase{"CameraCentre", {camera(1)}, {50, 60}, {400, 300}, {50, 60}},
                      MouseCase{"ZoomedCamera", {camera(2)}, {50, 60}, {600, 300}, {150, 60}},
                      MouseCase{"ZoomNeverZero", {camera(0)}, {0, 0}, {400.0001, 300}, {1, 0}},
                      MouseCase{"NonPrimaryIgnored", {camera(1, false)}, {50, 60}, {400, 300}, {0, 0}},
                      MouseCase{"FollowTarget", {camera(1, true, "target")}, {50, 60}, {400, 300}, {1000, 2000}},
                      MouseCase{"MissingTarget", {camera(1, true, "gone")}, {50, 60}, {400, 300}, {50, 60}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zantu::runtime
