/*
 * Drives an animation system over a live scene with one entity and checks the pose it writes, the
 * state it reports and the callbacks it makes. Each test calls start first, which builds the scene
 * from JSON and then the system on top of it. An update picks controller transitions, advances the
 * clip by the scaled time step, writes the pose into the scene's components and reports markers
 * and completions. Results are read back from those components, from snapshots, from listeners and
 * from the recorder.
 */
#include "runtime/animation/AnimationSystem.h"

#include "engine/live/LiveScene.h"
#include "shared/types/components/animator.h"
#include "shared/types/components/sprite.h"
#include "shared/types/components/transform.h"
#include "shared/utils/json.h"

#include <gtest/gtest.h>

namespace zantu {
namespace {

// Reads a clip into shared ownership, the form in which the system takes its clips.
AnimationClipPtr clip(const char* json) {
    auto clip = std::make_shared<AnimationClip>();
    readJson(parseJson(json), *clip);
    return clip;
}

AnimatorControllerPtr controller(const char* json) {
    auto controller = std::make_shared<AnimatorController>();
    readJson(parseJson(json), *controller);
    return controller;
}

/// Records what the system reports.
class Recorder final : public AnimationCallbacks {
public:
    std::vector<std::string> events;
    // Optional hook, run after the event is recorded, which lets a test change playback in the
    // middle of delivery.
    std::function<void(const AnimationEvent&)> onEvent;

    void animationEvent(const std::string& entityId, const AnimationEvent& event) override {
        events.push_back(entityId + ":" + event.name);
        if (onEvent) {
            onEvent(event);
        }
    }
};

// Clips: a 4-frame walk (12 fps, 1/3 s, looping), a 1 s property clip moving x from 0 to 100 once, and
// a 1 s looping bob with markers at 0 and 0.5.
const char* kWalk = R"({"id": "walk", "name": "Walk", "type": "sprite", "fps": 12, "playback": "loop", "frames": [
    {"id": "w0", "spriteAssetId": "walk_0"}, {"id": "w1", "spriteAssetId": "walk_1"},
    {"id": "w2", "spriteAssetId": "walk_2"}, {"id": "w3", "spriteAssetId": "walk_3"}]})";
// Its 1 s length and 0 to 100 range make x the percentage played, and "once" lets it hold the end
// pose.
const char* kSlide = R"({"id": "slide", "name": "Slide", "duration": 1, "playback": "once", "tracks": [
    {"id": "t", "property": "transform.position.x", "keyframes": [{"time": 0, "value": 0}, {"time": 1, "value": 100}]}]})";
const char* kBob = R"({"id": "bob", "name": "Bob", "duration": 1, "playback": "loop", "tracks": [
    {"id": "t", "property": "transform.position.y", "keyframes": [{"time": 0, "value": 0}, {"time": 1, "value": 10}]}],
    "events": [{"id": "e0", "name": "top", "time": 0}, {"id": "e1", "name": "middle", "time": 0.5}]})";

// A controller: Idle (bob) → Run (walk) while "speed" > 0.5; Any State → Hurt (slide) on the "hit"
// trigger; Hurt → Idle after one full pass.
const char* kController = R"({"id": "ctrl", "name": "Hero", "defaultStateId": "idle",
    "parameters": [
        {"id": "p_speed", "name": "speed", "type": "float", "defaultValue": 0},
        {"id": "p_hit", "name": "hit", "type": "trigger", "defaultValue": false},
        {"id": "p_ground", "name": "grounded", "type": "bool", "defaultValue": true},
        {"id": "p_lives", "name": "lives", "type": "integer", "defaultValue": 3}],
    "states": [
        {"id": "idle", "name": "Idle", "clipId": "bob", "speed": 1},
        {"id": "run", "name": "Run", "clipId": "walk", "speed": 2},
        {"id": "hurt", "name": "Hurt", "clipId": "slide", "speed": 1}],
    "transitions": [
        {"id": "any_hurt", "fromStateId": null, "toStateId": "hurt", "conditions": [
            {"id": "c1", "parameterId": "p_hit", "operator": "set", "value": true}]},
        {"id": "idle_run", "fromStateId": "idle", "toStateId": "run", "conditions": [
            {"id": "c2", "parameterId": "p_speed", "operator": "greater", "value": 0.5},
            {"id": "c3", "parameterId": "p_ground", "operator": "equals", "value": true}]},
        {"id": "run_idle", "fromStateId": "run", "toStateId": "idle", "conditions": [
            {"id": "c4", "parameterId": "p_speed", "operator": "less-or-equal", "value": 0.5}]},
        {"id": "hurt_idle", "fromStateId": "hurt", "toStateId": "idle", "hasExitTime": true, "exitTime": 1}]})";

/// A live scene with one entity "hero" (Transform, SpriteRenderer, Animator) and the clips above.
class AnimationSystemTest : public ::testing::Test {
protected:
    // Declared before the system so that it is destroyed after it; the system is built on this
    // scene and writes into its components.
    std::unique_ptr<LiveScene> scene;
    std::unique_ptr<AnimationSystem> system;
    Recorder recorder;
    // The "ctrl" controller is there for every test but has an effect only when the animator names
    // it in controllerId.
    std::vector<AnimatorControllerPtr> controllers{controller(kController)};

    // Must run before any other helper, since scene and system are empty until then. The animator
    // JSON becomes the last component of "hero", and extra controllers join the shared list before
    // the system is built. Creating the system already applies the first pose, so "still" is
    // replaced at once when a sprite clip is chosen.
    void start(const char* animatorJson, std::vector<AnimatorControllerPtr> extra = {}) {
        SceneData authored;
        readJson(parseJson(std::string(R"({"id": "s", "name": "S", "rootEntityIds": ["hero"], "entities": [
            {"id": "hero", "name": "Hero", "parentId": null, "children": [], "components": [
                {"type": "Transform", "position": {"x": 7, "y": 8}},
                {"type": "SpriteRenderer", "assetId": "still"},
                )") + animatorJson +
                           "]}]}"),
                 authored);
        scene = std::make_unique<LiveScene>(authored);
        for (auto& c : extra) {
            controllers.push_back(c);
        }
        system = std::make_unique<AnimationSystem>(
            *scene, std::vector<AnimationClipPtr>{clip(kWalk), clip(kSlide), clip(kBob)}, controllers, &recorder);
    }
    // Looks the entity up on each call and returns the live record, so a test can both read what
    // the system wrote and change it as a script would.
    EntityData& hero() { return *scene->find("hero"); }
    TransformComponent& transform() { return *LiveScene::component<TransformComponent>(hero()); }
    SpriteRendererComponent& sprite() { return *LiveScene::component<SpriteRendererComponent>(hero()); }
    AnimatorComponent& animator() { return *LiveScene::component<AnimatorComponent>(hero()); }
    // Needs an entity with playback, because the snapshot is dereferenced. "none" stands for
    // playback without a current state, as when the animator plays a clip directly.
    std::string state() { return system->snapshot("hero")->currentState.value_or("none"); }
    void run(double seconds, double step = 1.0 / 60) {
        // The small tolerance keeps rounding in the summed steps from adding an extra update: 0.9
        // s in steps of 0.1 gives nine.
        for (double t = 0; t < seconds - 1e-9; t += step) {
            system->update(step);
        }
    }
};

TEST_F(AnimationSystemTest, CreationAppliesTheFirstPoseWithoutAutoplay) {
    start(R"({"type": "Animator", "clipIds": ["walk"], "defaultClipId": "walk", "autoplay": false})");
    // The first frame is in place before any update. With autoplay off, the update that follows
    // leaves both the frame and the time at the start.
    EXPECT_EQ(sprite().assetId, std::optional<std::string>("walk_0"));
    EXPECT_FALSE(system->snapshot("hero")->playing);
    system->update(1);
    EXPECT_EQ(sprite().assetId, std::optional<std::string>("walk_0"));
    EXPECT_EQ(system->snapshot("hero")->normalizedTime, 0);
}

TEST_F(AnimationSystemTest, LoopingSpriteClipWrapsAndReportsEveryPass) {
    start(R"({"type": "Animator", "clipIds": ["walk"], "defaultClipId": "walk"})");
    int completions = 0;
    system->onComplete("hero", "Walk", [&] { ++completions; });
    system->update(0.1); // frame 1 (1/12 s each)
    EXPECT_EQ(sprite().assetId, std::optional<std::string>("walk_1"));
    EXPECT_EQ(system->snapshot("hero")->frame, 1);
    // 0.4 s is one pass of 1/3 s plus about 0.067 s, less than the 1/12 s of the first frame.
    system->update(0.3); // 0.4 s: wrapped into frame 0 of the second pass
    EXPECT_EQ(sprite().assetId, std::optional<std::string>("walk_0"));
    EXPECT_EQ(completions, 1);
    // Normalized time counts whole passes as well and is not wrapped to 0..1: 0.4 / (1/3) = 1.2.
    EXPECT_NEAR(system->snapshot("hero")->normalizedTime, 1.2, 1e-9);
    // The total of 1.4 s is 4.2 passes. The three that end inside this step are reported one by
    // one, taking the count from 1 to 4.
    system->update(1.0); // three more passes in one step
    EXPECT_EQ(completions, 4);
    EXPECT_TRUE(system->snapshot("hero")->playing);
}

TEST_F(AnimationSystemTest, OnceClipCompletesExactlyOnceAndStops) {
    start(R"({"type": "Animator", "clipIds": ["slide"], "defaultClipId": "slide"})");
    int byName = 0;
    int byId = 0;
    // A listener can give the clip's name or its id, and both must hear the same completion.
    system->onComplete("hero", "Slide", [&] { ++byName; });
    system->onComplete("hero", "slide", [&] { ++byId; });
    run(0.5);
    EXPECT_NEAR(transform().position.x, 50, 1e-6);
    // Runs on to 1.5 s, past the 1 s end, so x must stay at the last key's value and the
    // completion must not repeat.
    run(1.0);
    EXPECT_DOUBLE_EQ(transform().position.x, 100);
    EXPECT_EQ(byName, 1);
    EXPECT_EQ(byId, 1);
    EXPECT_FALSE(system->snapshot("hero")->playing);
    run(1.0);
    EXPECT_EQ(byName, 1);
}

TEST_F(AnimationSystemTest, PausedClipsKeepTheirPoseAgainstOutsideChanges) {
    start(R"({"type": "Animator", "clipIds": ["slide"], "defaultClipId": "slide"})");
    system->update(0.25);
    system->pause("hero");
    transform().position.x = -999; // a script moved it
    // The pose is written on every update, even while paused, so the outside change is undone and
    // x returns to the 25 of 0.25 s. Time does not move, so 0.25 s after the resume gives 50.
    system->update(0.25);
    EXPECT_DOUBLE_EQ(transform().position.x, 25);
    system->resume("hero");
    system->update(0.25);
    EXPECT_DOUBLE_EQ(transform().position.x, 50);
}

TEST_F(AnimationSystemTest, SpeedsMultiply) {
    start(R"({"type": "Animator", "controllerId": "ctrl", "speed": 0.5})");
    system->setFloat("hero", "speed", 1);
    // A step of zero still evaluates transitions, which changes the state without moving the new
    // clip.
    system->update(0); // Idle → Run (state speed 2)
    ASSERT_EQ(state(), "Run");
    system->update(1.0 / 6); // 1/6 × 0.5 × 1 × 2 = 1/6 s of a 1/3 s clip
    EXPECT_NEAR(system->snapshot("hero")->normalizedTime, 0.5, 1e-9);
    // A negative speed is clamped to 0, and the clamped value is stored in the component as well.
    system->setSpeed("hero", -3);
    EXPECT_EQ(animator().speed, 0);
    EXPECT_EQ(system->getSpeed("hero"), 0);
}

TEST_F(AnimationSystemTest, MarkersFireInOrderIncludingTheStart) {
    start(R"({"type": "Animator", "clipIds": ["bob"], "defaultClipId": "bob"})");
    // The first update includes its start, so the marker at 0 fires although time has moved past
    // it.
    system->update(0.25);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"hero:top"}));
    // Goes from 0.25 to 1.25, crossing "middle" at 0.5 and then "top" at 1, the start of the
    // second pass.
    system->update(1.0);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"hero:top", "hero:middle", "hero:top"}));
    // Playing the clip again does not restart it; stopping rewinds and fires the start again.
    system->play("hero", "Bob");
    system->update(0.01);
    EXPECT_EQ(recorder.events.size(), 3u);
    // Stopping also halts playback, so resume is needed before the next update can advance from 0
    // and fire the start marker.
    system->stop("hero");
    system->resume("hero");
    system->update(0.01);
    EXPECT_EQ(recorder.events.back(), "hero:top");
    EXPECT_EQ(recorder.events.size(), 4u);
}

TEST_F(AnimationSystemTest, ControllerFollowsConditionsTriggersAndExitTime) {
    start(R"({"type": "Animator", "controllerId": "ctrl"})");
    EXPECT_EQ(state(), "Idle");
    system->setFloat("hero", "speed", 0.5);
    system->update(0.1);
    EXPECT_EQ(state(), "Idle"); // greater, not greater-or-equal
    system->setFloat("hero", "speed", 0.9);
    // Speed 0.9 now meets its condition, but every condition of a transition must hold, so the
    // false "grounded" blocks it.
    system->setBool("hero", "grounded", false);
    system->update(0.1);
    EXPECT_EQ(state(), "Idle");
    system->setBool("hero", "grounded", true);
    system->update(0.1);
    EXPECT_EQ(state(), "Run");
    EXPECT_EQ(system->snapshot("hero")->currentAnimation, std::optional<std::string>("Walk"));

    // Any State is listed first, so the trigger wins even from Run; it is disarmed when taken.
    system->setTrigger("hero", "hit");
    system->update(0.1);
    EXPECT_EQ(state(), "Hurt");
    // Snapshot parameters keep the controller's order, so index 1 is "hit".
    EXPECT_FALSE(std::get<bool>(system->snapshot("hero")->parameters[1].second));

    // Hurt → Idle waits for one full pass of the slide (1 s), counted from entering Hurt.
    system->setFloat("hero", "speed", 0);
    // The update that entered Hurt also advanced it by 0.1 s. Transitions are evaluated before
    // time advances, so the ninth step still sees about 0.9 s and stays in Hurt, though it ends
    // near 1. The next run leaves room for rounding around the exit time.
    run(0.9, 0.1);
    EXPECT_EQ(state(), "Hurt");
    run(0.3, 0.1);
    EXPECT_EQ(state(), "Idle");
}

TEST_F(AnimationSystemTest, AnyStateTriggerWithoutTargetChangeStaysArmed) {
    start(R"({"type": "Animator", "controllerId": "ctrl"})");
    // Enters Hurt directly, so the Any State transition to Hurt now points at the current state.
    system->play("hero", "Hurt");
    system->setTrigger("hero", "hit");
    system->update(0.1);
    // Self transition: nothing happens and the trigger stays armed, hiding later transitions.
    EXPECT_EQ(state(), "Hurt");
    EXPECT_TRUE(std::get<bool>(system->snapshot("hero")->parameters[1].second));
    // Two seconds is well past the exit time of 1. Hurt to Idle is still not reached, because the
    // armed Any State transition comes first in the list and ends the search.
    run(2, 0.1);
    EXPECT_EQ(state(), "Hurt");
    // With the trigger disarmed the first transition no longer matches, and the exit time, long
    // reached, lets the next update move on to Idle.
    system->resetTrigger("hero", "hit");
    system->update(0.1);
    EXPECT_EQ(state(), "Idle");
}

TEST_F(AnimationSystemTest, TransitionDurationDelaysTheSwitch) {
    start(R"({"type": "Animator", "controllerId": "fade"})", {controller(R"({"id": "fade", "defaultStateId": "a",
        "parameters": [{"id": "go", "name": "go", "type": "trigger", "defaultValue": false}],
        "states": [{"id": "a", "name": "A", "clipId": "bob"}, {"id": "b", "name": "B", "clipId": "walk"}],
        "transitions": [
            {"id": "self", "fromStateId": "a", "toStateId": "a", "duration": 0.3, "conditions": [
                {"id": "c0", "parameterId": "go", "operator": "set", "value": true}]},
            {"id": "ab", "fromStateId": "a", "toStateId": "b", "duration": 0.2}]})")});
    // The first transition is a pending self transition: its trigger is disarmed when the wait starts,
    // the wait ends after its duration without a change, then later transitions are evaluated again.
    system->setTrigger("hero", "go");
    // This update only selects the transition. Waiting is counted from the next one, so the 0.3 s
    // are complete on the fourth update.
    system->update(0.1);
    auto snapshot = system->snapshot("hero");
    EXPECT_EQ(snapshot->activeTransitionId, std::optional<std::string>("self"));
    EXPECT_FALSE(std::get<bool>(snapshot->parameters[0].second));
    system->update(0.1);
    system->update(0.1);
    EXPECT_EQ(system->snapshot("hero")->activeTransitionId, std::optional<std::string>("self"));
    system->update(0.1); // 0.3 s waited
    EXPECT_EQ(state(), "A");
    // The update that ends the wait does not also pick the next transition, so none is active
    // until the following update.
    EXPECT_FALSE(system->snapshot("hero")->activeTransitionId);
    const double bobTime = system->snapshot("hero")->normalizedTime;
    // Four updates of 0.1 s on a 1 s clip give 0.4. The self transition did not rewind it.
    EXPECT_NEAR(bobTime, 0.4, 1e-9); // the clip kept playing through the wait

    // "ab" has no conditions and no exit time, so it is taken as soon as the search gets to it.
    // The trigger, already disarmed, no longer puts "self" ahead.
    system->update(0.1); // A → B selected, waits 0.2 s
    EXPECT_EQ(system->snapshot("hero")->activeTransitionId, std::optional<std::string>("ab"));
    system->update(0.1);
    EXPECT_EQ(state(), "A");
    system->update(0.1);
    EXPECT_EQ(state(), "B");
    // One step of 0.1 s over the 1/3 s walk is 0.3.
    EXPECT_NEAR(system->snapshot("hero")->normalizedTime, 0.3, 1e-9); // entered at 0, advanced this frame
}

TEST_F(AnimationSystemTest, ParametersMatchByTypeAndNameOrId) {
    start(R"({"type": "Animator", "controllerId": "ctrl"})");
    // An unknown parameter reads as 0 or false, and so does any parameter of an unknown entity.
    EXPECT_EQ(system->getFloat("hero", "missing"), 0);
    EXPECT_FALSE(system->getBool("hero", "missing"));
    EXPECT_TRUE(system->getBool("hero", "grounded"));
    EXPECT_EQ(system->getInteger("hero", "lives"), 3);
    // Set here by id and read back by name. The fraction is cut off toward zero, so -2.7 becomes
    // -2 and not -3.
    system->setInteger("hero", "p_lives", -2.7);
    EXPECT_EQ(system->getInteger("hero", "lives"), -2);
    system->setBool("hero", "speed", true); // "speed" is a float parameter: ignored
    EXPECT_EQ(system->getFloat("hero", "speed"), 0);
    // A getter must match the parameter's type too, so asking for a bool does not convert the
    // float.
    EXPECT_FALSE(system->getBool("hero", "speed"));
    EXPECT_EQ(system->getFloat("nobody", "speed"), 0);
}

TEST_F(AnimationSystemTest, PlayChoosesStatesAndClipsAndNeverRestartsARunningClip) {
    start(R"({"type": "Animator", "controllerId": "ctrl", "clipIds": ["slide"]})");
    system->setFloat("hero", "speed", 1); // keeps Run from returning to Idle
    system->play("hero", "Run");
    EXPECT_EQ(state(), "Run");
    system->update(0.1);
    // Run is already playing, so this call leaves its time alone; a restart would put normalized
    // time back to 0.
    system->play("hero", "Run");
    EXPECT_GT(system->snapshot("hero")->normalizedTime, 0);
    system->play("hero", "Slide"); // a clip by name: the state that uses it becomes current
    EXPECT_EQ(state(), "Hurt");
    // A name that matches no state or clip is ignored, and the current state stays.
    system->play("hero", "nothing");
    EXPECT_EQ(state(), "Hurt");
    // States are found by id as well as by name: "run" here, "Run" in the calls to play.
    EXPECT_TRUE(system->hasState("hero", "run"));
    EXPECT_TRUE(system->hasAnimation("hero", "Slide"));
    // The walk is not in clipIds; it belongs to this animator through the controller's Run state.
    EXPECT_TRUE(system->hasAnimation("hero", "walk"));
    EXPECT_FALSE(system->hasState("hero", "Fly"));
}

TEST_F(AnimationSystemTest, ClipsOutsideTheAnimatorArePlayedOnlyById) {
    start(R"({"type": "Animator", "clipIds": ["walk"], "defaultClipId": "walk"})");
    // The system holds the slide, but this animator does not list it, so its name means nothing
    // here.
    EXPECT_FALSE(system->hasAnimation("hero", "Slide"));
    // The unknown name leaves the walk playing. The id, used next, is looked up among all clips
    // given to the system.
    system->play("hero", "Slide");
    EXPECT_EQ(system->snapshot("hero")->currentAnimation, std::optional<std::string>("Walk"));
    system->play("hero", "slide");
    EXPECT_EQ(system->snapshot("hero")->currentAnimation, std::optional<std::string>("Slide"));
}

TEST_F(AnimationSystemTest, DisablingTheAnimatorDropsItsStateAndReenablingStartsOver) {
    start(R"({"type": "Animator", "controllerId": "ctrl"})");
    // Leaves the default state first, so that a later return to Idle shows a fresh start and not a
    // kept state.
    system->play("hero", "Run");
    animator().enabled = false;
    // The flag is noticed during an update, which drops the playback; snapshots then have nothing
    // to report for this entity.
    system->update(0.1);
    EXPECT_FALSE(system->hasPlayback("hero"));
    EXPECT_FALSE(system->snapshot("hero"));
    EXPECT_TRUE(system->snapshots().empty());
    animator().enabled = true;
    system->update(0.1);
    EXPECT_EQ(state(), "Idle");
}

TEST_F(AnimationSystemTest, ListenersCanBeRemovedByHandleOrOwner) {
    start(R"({"type": "Animator", "clipIds": ["bob"], "defaultClipId": "bob"})");
    int kept = 0;
    int unsubscribed = 0;
    int owned = 0;
    system->onComplete("hero", "Bob", [&] { ++kept; });
    auto unsubscribe = system->onComplete("hero", "Bob", [&] { ++unsubscribed; });
    // The last argument names an owner, so everything it registered can be removed together
    // without keeping the handles.
    system->onComplete(
        "hero", "Bob", [&] { ++owned; }, "script_1");
    // One full second completes the 1 s bob once, and all three listeners count it. After the two
    // removals, the second full pass reaches only the first.
    system->update(1.0);
    unsubscribe();
    system->removeOwner("script_1");
    system->update(1.0);
    EXPECT_EQ(kept, 2);
    EXPECT_EQ(unsubscribed, 1);
    EXPECT_EQ(owned, 1);
    system.reset();
    unsubscribe(); // the system is gone: nothing to do, nothing to break
}

TEST_F(AnimationSystemTest, CallbacksMayChangePlaybackWhileItIsDelivered) {
    start(R"({"type": "Animator", "controllerId": "ctrl"})");
    std::function<void()> unsubscribe;
    int calls = 0;
    // The lambda captures the handle by reference. It is assigned when onComplete returns, before
    // any update can call the listener.
    unsubscribe = system->onComplete("hero", "Idle", [&] {
        ++calls;
        unsubscribe(); // removes the running listener
        system->play("hero", "Run");
        // Stopping keeps Run as the current state and only ends its playback, which is what the
        // last two checks expect.
        system->stop("hero");
    });
    recorder.onEvent = [&](const AnimationEvent&) { system->play("hero", "Hurt"); };
    // Three passes end within this step, but the listener removes itself on the first, so it runs
    // once. The marker hook asks for Hurt, yet the state ends as Run: the completion's choice is
    // the one that lasts.
    system->update(3.0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(state(), "Run");
    EXPECT_FALSE(system->snapshot("hero")->playing);
}

TEST_F(AnimationSystemTest, SnapshotDescribesPlayback) {
    start(R"({"type": "Animator", "controllerId": "ctrl", "speed": 2})");
    system->update(0.25);
    // Set after the update, so no transition has used it up and the snapshot still shows it armed.
    system->setTrigger("hero", "hit");
    const AnimatorSnapshot snapshot = *system->snapshot("hero");
    EXPECT_EQ(snapshot.currentStateId, std::optional<std::string>("idle"));
    EXPECT_EQ(snapshot.currentState, std::optional<std::string>("Idle"));
    EXPECT_EQ(snapshot.currentAnimation, std::optional<std::string>("Bob"));
    // 0.25 s at the animator's speed of 2 is half of the 1 s bob.
    EXPECT_DOUBLE_EQ(snapshot.normalizedTime, 0.5);
    // A clip without sprite frames shows frame 0 here.
    EXPECT_EQ(snapshot.frame, 0);
    EXPECT_TRUE(snapshot.playing);
    EXPECT_EQ(snapshot.speed, 2);
    // Values are listed in the controller's order. An integer is held as a double, and a trigger
    // as a bool that is true while armed.
    const std::vector<std::pair<std::string, AnimatorValue>> parameters = {
        {"speed", 0.0}, {"hit", true}, {"grounded", true}, {"lives", 3.0}};
    EXPECT_EQ(snapshot.parameters, parameters);

    // The view is bound to one entity and works on the system's playback, so callers need not pass
    // the id. The snapshot above is a separate value and keeps what it held.
    RuntimeAnimator view(*system, "hero");
    EXPECT_EQ(view.currentState(), std::optional<std::string>("Idle"));
    EXPECT_TRUE(view.isPlaying());
    view.setSpeed(3);
    EXPECT_EQ(view.speed(), 3);
    view.pause();
    EXPECT_FALSE(view.isPlaying());
}

} // namespace
} // namespace zantu
