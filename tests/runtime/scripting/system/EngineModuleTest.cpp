/*
 * Runs small script modules inside a real game and checks what they log, covering the engine
 * module's physics hooks, timers, events, transforms and animation markers. Each test builds
 * entities and script assets, wraps them in a ScriptGame, calls start() and then usually advances
 * a number of frames. Script output and script errors arrive in the same list of lines, prefixed
 * with their level, so an exact match on that list also proves that no unexpected error was
 * reported. A frame lasts 1/60 s, which is what ties the timer delays to the frame numbers
 * expected here.
 */
#include "scriptFixtures.h"

#include "shared/types/components/animator.h"
#include "shared/types/components/colliders.h"
#include "shared/types/components/rigidbody.h"
#include "shared/types/components/tilemap.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zantu::runtime::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The fixture was type-checked against the declarations when it was compiled; here every member it touches
// must exist and behave at run time.
TEST(EngineModule, EveryDeclaredMemberIsBound) {
    // The hero is also a (small) tilemap, so the navigation calls have a map to work on.
    auto hero =
        makeEntity("hero", "Hero", {}, std::nullopt, {createTilemap(4, 4), scriptOf("script_hero", "asset_every")});
    hero->tags = std::vector<std::string>{"Player"};
    auto child = makeEntity("child", "Child", {10, 0}, std::string("hero"));
    auto wall = makeEntity("wall", "Wall", {300, 0}, std::nullopt,
                           {createRigidbody2D("static"), createBoxCollider2D({40, 40})});
    ScriptGame game(scriptProject(
        {hero, child, wall},
        {scriptAsset("asset_every", "scripts/EveryMember.ts", fixtureText("EveryMember.js"),
                     {{"speed", "number"}, {"label", "string"}}, Json::parse(fixtureText("EveryMember.js.map")))}));
    game.start();
    game.frames(2);
    // The three lines come from the fixture's own log, warn and error calls. A member that failed
    // at run time would add an error line or suppress the first one, and the exact match would
    // fail.
    EXPECT_THAT(game.scriptLines(),
                ElementsAre("info every member reached ok", "warning warn works", "error error works"));
}

TEST(EngineModule, CollisionHooksReceiveEventsWithBothColliders) {
    const std::string listener = scriptModule(R"(
    onCollisionEnter(c) { runtime_1.Debug.log("enter " + c.otherEntity.name + " self " + c.selfCollider.entity.name +
        " other " + c.otherCollider.id + " name " + c.name + " contacts " + c.contacts.length); }
    onTriggerEnter(t) { runtime_1.Debug.log("trigger " + t.otherEntity.name + " " + (t.contacts === undefined)); })");
    // The ball starts inside the sensor's zone and falls towards the floor, whose top edge is at y
    // = 60 - 10 = 50. One run therefore produces a trigger event first and a solid collision
    // later.
    auto ball =
        makeEntity("ball", "Ball", {0, 0}, std::nullopt,
                   {createRigidbody2D(), createCircleCollider2D(10), scriptOf("script_ball", "asset_listener")});
    auto floor = makeEntity("floor", "Floor", {0, 60}, std::nullopt,
                            {createRigidbody2D("static"), createBoxCollider2D({200, 20})});
    auto zone = createBoxCollider2D({40, 40});
    zone->isTrigger = true;
    zone->id = "zone_collider";
    auto sensor = makeEntity("sensor", "Sensor", {0, 20}, std::nullopt, {createRigidbody2D("static"), zone});
    // The component list holds pointers to const, so the id is set through a cast. The collider
    // sits at index 2 because makeEntity puts one component ahead of the rigidbody and collider
    // passed to it. The id must be in place before the game is built from these records.
    std::const_pointer_cast<Component>(std::static_pointer_cast<const Component>(floor->components[2]))->id =
        "floor_collider";
    ScriptGame game(
        scriptProject({ball, floor, sensor}, {scriptAsset("asset_listener", "scripts/Listener.ts", listener)}));
    game.start();
    game.frames(120);
    // The trailing "true" means that a trigger event has no contacts property, unlike a collision
    // event, whose contacts.length is read by the other hook.
    EXPECT_THAT(game.scriptLines(), Contains("info trigger Sensor true"));
    // The match stops at the word "name", so the event's own name and the number of contacts are
    // left open. The script still has to read both without throwing for the line to appear.
    EXPECT_THAT(game.scriptLines(), Contains(HasSubstr("info enter Floor self Ball other floor_collider name")));
}

// A listener added to a body already resting in a trigger zone hears the pair from then on: stays (no enter,
// which happened before it existed), then the exit when it leaves. Scripts without hooks hear nothing.
TEST(EngineModule, AListenerAddedDuringAContactGetsItsStaysAndExit) {
    const std::string listener = scriptModule(R"(
    onTriggerEnter(t) { runtime_1.Debug.log("enter " + t.otherEntity.name); }
    onTriggerStay(t) {
        this.stays = (this.stays || 0) + 1;
        runtime_1.Debug.log("stay " + t.otherEntity.name + " " + this.stays);
        if (this.stays === 3) { this.entity.setVelocity(0, 100); }
    }
    onTriggerExit(t) { runtime_1.Debug.log("exit " + t.otherEntity.name); })");
    const std::string idle = scriptModule("update() {}", "Idle");
    auto rigidbody = createRigidbody2D();
    // Without gravity the ball stays in the middle of the zone, so the contact lasts until the
    // listener itself sets a velocity on its third stay.
    rigidbody->gravityScale = 0;
    auto ball = makeEntity("ball", "Ball", {0, 0}, std::nullopt,
                           {rigidbody, createCircleCollider2D(10), scriptOf("script_idle", "asset_idle")});
    auto zone = createBoxCollider2D({40, 40});
    zone->isTrigger = true;
    auto sensor = makeEntity("sensor", "Sensor", {0, 0}, std::nullopt, {createRigidbody2D("static"), zone});
    ScriptGame game(scriptProject({ball, sensor}, {scriptAsset("asset_listener", "scripts/Listener.ts", listener),
                                                   scriptAsset("asset_idle", "scripts/Idle.ts", idle)}));
    game.start();
    // These frames let the contact begin while the ball carries just the hookless script. The
    // empty list then shows that delivering events to such a script causes no error.
    game.frames(10);
    EXPECT_THAT(game.scriptLines(), IsEmpty());

    LiveScene& scene = game.scene();
    // The listener arrives with the contact already under way, so its first event has to be a
    // stay. The ball parts from the zone once its centre is more than 20 + 10 = 30 units away
    // along y.
    scene.addComponent(*scene.find("ball"), *scriptOf("script_listener", "asset_listener"));
    // Ten frames are more than the five events need, so the exact list also shows that nothing
    // follows the exit.
    game.frames(10);
    // The step that carries it away still finds the shapes touching; the parting is seen on the next one.
    EXPECT_THAT(game.scriptLines(), ElementsAre("info stay Sensor 1", "info stay Sensor 2", "info stay Sensor 3",
                                                "info stay Sensor 4", "info exit Sensor"));
}

// The hook is a property set on the instance, not a method of the class. Looking for hooks on the
// class, or on the instance before awake() has run, would miss it.
TEST(EngineModule, AHookAssignedInAwakeHearsItsContacts) {
    const std::string late = scriptModule(R"(
    awake() { this.onTriggerEnter = (t) => runtime_1.Debug.log("enter " + t.otherEntity.name); })");
    auto rigidbody = createRigidbody2D();
    rigidbody->gravityScale = 0;
    auto ball = makeEntity("ball", "Ball", {0, 0}, std::nullopt,
                           {rigidbody, createCircleCollider2D(10), scriptOf("script_late", "asset_late")});
    auto zone = createBoxCollider2D({40, 40});
    zone->isTrigger = true;
    auto sensor = makeEntity("sensor", "Sensor", {0, 0}, std::nullopt, {createRigidbody2D("static"), zone});
    ScriptGame game(scriptProject({ball, sensor}, {scriptAsset("asset_late", "scripts/Late.ts", late)}));
    game.start();
    game.frames(3);
    // The bodies overlap for all three frames, but the script has no stay hook, so the single
    // enter is the whole output.
    EXPECT_THAT(game.scriptLines(), ElementsAre("info enter Sensor"));
}

// The 0.05 s timer comes due every third frame: 3, 6, 9 and 12. Its second tick, at frame 6,
// throws after the increment, so the failed tick still counts. Timers advance before the update
// hooks, which is why the ping sent from update() at frame 12 already sees four ticks.
TEST(EngineModule, TimersEventsAndTheirCleanupFollowTheScript) {
    const std::string timed = scriptModule(R"(
    start() {
        this.ticks = 0;
        this.timer.every(0.05, () => { this.ticks++; if (this.ticks === 2) throw new Error("tick failed"); });
        this.events.on("ping", () => runtime_1.Debug.log("pong " + this.ticks));
    }
    update() { if (runtime_1.Time.frameCount === 12) this.events.emit("ping"); })");
    // The ping follows destroy() within the same update, so the listener has to be gone at once
    // and not at the end of the frame. A surviving listener would add a second pong line.
    const std::string remover = scriptModule(R"(
    update() { if (runtime_1.Time.frameCount === 20) { runtime_1.Scene.findByName("A").destroy(); runtime_1.Events.emit("ping"); } })");
    auto a = makeEntity("a", "A", {}, std::nullopt, {scriptOf("script_a", "asset_timed")});
    auto b = makeEntity("b", "B", {}, std::nullopt, {scriptOf("script_b", "asset_remover")});
    ScriptGame game(scriptProject({a, b}, {scriptAsset("asset_timed", "scripts/Timed.ts", timed),
                                           scriptAsset("asset_remover", "scripts/Remover.ts", remover)}));
    game.start();
    game.frames(40);
    // The repeating timer survives its own exception (0.2 s have passed when frame 12 updates: four ticks);
    // its listener and timer go with the entity, so the later ping finds nobody.
    EXPECT_THAT(game.scriptLines(), ElementsAre("error A.timer(): tick failed", "info pong 4"));
}

TEST(EngineModule, ATimerSetAfterEveryEarlierTimerRanStillRuns) {
    // Timer advances are skipped while no timer is pending; each timer here starts from that state.
    const std::string timed = scriptModule(R"(
    start() { runtime_1.Timer.after(0.05, () => runtime_1.Debug.log("first at " + runtime_1.Time.frameCount)); }
    update() {
        if (runtime_1.Time.frameCount === 10) {
            this.timer.after(0.05, () => {
                runtime_1.Debug.log("second at " + runtime_1.Time.frameCount);
                this.timer.after(0, () => runtime_1.Debug.log("third at " + runtime_1.Time.frameCount));
            });
        }
    })");
    // The delay of 0.05 s is three frames, so the timer set in start() runs at frame 3 and the one
    // set in frame 10's update at frame 13. The last has no delay but is set from inside a timer
    // callback: it waits for the next advance, at frame 14, and does not run within the current
    // one.
    auto a = makeEntity("a", "A", {}, std::nullopt, {scriptOf("script_a", "asset_timed")});
    ScriptGame game(scriptProject({a}, {scriptAsset("asset_timed", "scripts/Timed.ts", timed)}));
    game.start();
    game.frames(20);
    EXPECT_THAT(game.scriptLines(), ElementsAre("info first at 3", "info second at 13", "info third at 14"));
}

TEST(EngineModule, UIEventsReachTheEntityBus) {
    const std::string button = scriptModule(R"(
    start() { this.entity.events.on("click", () => runtime_1.Debug.log("clicked")); })");
    auto a = makeEntity("a", "A", {}, std::nullopt, {scriptOf("script_a", "asset_button")});
    ScriptGame game(scriptProject({a}, {scriptAsset("asset_button", "scripts/Button.ts", button)}));
    game.start();
    // No frame is run between the dispatch and the check, so the listener must be called during
    // dispatchUIEvent() itself. The "focus" event has no listener and must pass without a line or
    // an error.
    game.runtime->dispatchUIEvent("a", "click");
    game.runtime->dispatchUIEvent("a", "focus");
    EXPECT_THAT(game.scriptLines(), ElementsAre("info clicked"));
}

// Everything happens inside start(), with no frame afterwards, so each read must see the write
// just before it. The child sits at local x 5 under a parent moved to 100, giving 105. Its world y
// of 7 is stored as local 7, and doubling the parent's scale then turns it into 7 * 2 = 14.
TEST(EngineModule, TransformWritesReachChildrenAndPhysicsAtOnce) {
    const std::string mover = scriptModule(R"(
    start() {
        this.transform.position.x = 100;
        const child = this.entity.children[0];
        runtime_1.Debug.log("child at " + child.transform.position.x);
        child.transform.position.y = 7;
        runtime_1.Debug.log("child local " + child.transform.localPosition.y);
        this.transform.scale = { x: 2, y: 2 };
        runtime_1.Debug.log("child world y " + child.transform.position.y);
    })");
    auto parent = makeEntity("p", "Parent", {}, std::nullopt, {scriptOf("script_p", "asset_mover")});
    auto child = makeEntity("c", "Child", {5, 0}, std::string("p"));
    ScriptGame game(scriptProject({parent, child}, {scriptAsset("asset_mover", "scripts/Mover.ts", mover)}));
    game.start();
    EXPECT_THAT(game.scriptLines(), ElementsAre("info child at 105", "info child local 7", "info child world y 14"));
    EXPECT_THAT(game.linesWith("error"), IsEmpty());
}

TEST(EngineModule, EveryTransformWriteIsKeptAlsoPastAHookThatRunsAway) {
    // More movers than fit any short list of changed entities, and after them in the pass a script whose
    // first update never ends, so the movers' first writes are written back by the stop.
    const std::string mover = scriptModule(R"(
    update() { this.transform.position.x += 1; this.transform.rotation += 2; })");
    // The counter is raised before the loop is entered, so the stopped update leaves n at 1 and
    // the later updates return at once. If that write were lost, each frame would run into the
    // limit again.
    const std::string looper = scriptModule(R"(
    update() { this.n = (this.n || 0) + 1; if (this.n === 1) { for (;;) {} } })");
    constexpr int kMovers = 40;
    std::vector<std::shared_ptr<EntityData>> entities;
    for (int i = 0; i < kMovers; ++i) {
        const std::string id = "m" + std::to_string(i);
        // Each mover gets its own y, so a position written back to the wrong entity shows up in
        // the checks below. They share one name, which is why they are looked up by id.
        entities.push_back(makeEntity(id, "Mover", {0, static_cast<double>(i)}, std::nullopt,
                                      {scriptOf("script_" + id, "asset_mover")}));
    }
    // The looper goes last, so in the first frame the movers have already written their transforms
    // when the stop arrives.
    entities.push_back(makeEntity("z", "Looper", {}, std::nullopt, {scriptOf("script_z", "asset_looper")}));
    ScriptSystemOptions options;
    // A short limit keeps the test quick, since the first frame has to wait for it to run out.
    options.timeLimit = std::chrono::milliseconds(100);
    ScriptGame game(scriptProject(entities, {scriptAsset("asset_mover", "scripts/Mover.ts", mover),
                                             scriptAsset("asset_looper", "scripts/Looper.ts", looper)}),
                    options);
    game.start();
    game.frames(3);
    // One error across three frames shows that the looper was stopped once and ran normally
    // afterwards.
    EXPECT_THAT(game.linesWith("error"), ElementsAre(HasSubstr("Looper.update()")));
    for (int i = 0; i < kMovers; ++i) {
        const auto* transform = game.scene().find("m" + std::to_string(i))->transform();
        // Three updates add 1 to x and 2 to the rotation each time, giving 3 and 6. A lost first
        // frame would leave 2 and 4.
        EXPECT_EQ(transform->position.x, 3) << "mover " << i;
        EXPECT_EQ(transform->position.y, i) << "mover " << i;
        EXPECT_EQ(transform->rotation, 6) << "mover " << i;
    }
}

TEST(EngineModule, MovingAnEntityMovesItsColliderWhileTheColliderIsEnabled) {
    // Each check waits a frame, so the physics world has been rebuilt before it is asked. The collider is
    // switched off before the first move and on again in place, with no component added or removed.
    const std::string mover = scriptModule(R"(
    update() {
        this.f = (this.f || 0) + 1;
        const hits = (x) => runtime_1.Physics2D.overlapPoint({ x, y: 0 }).length;
        if (this.f === 1) {
            this.box = runtime_1.Physics2D.overlapPoint({ x: 0, y: 0 })[0];
            this.box.enabled = false;
            this.transform.position.x = 500;
        }
        if (this.f === 2) { runtime_1.Debug.log("off: " + hits(500)); this.box.enabled = true; }
        if (this.f === 3) { runtime_1.Debug.log("on: " + hits(500)); this.transform.position.x = 900; }
        if (this.f === 4) { runtime_1.Debug.log("moved: " + hits(900) + ", left behind: " + hits(500)); }
    })");
    // The box reaches 10 units to each side of its entity, so the points at 0, 500 and 900 can't
    // hit the same placement twice. A hit therefore tells exactly where the collider is.
    auto box = makeEntity("box", "Box", {}, std::nullopt,
                          {createBoxCollider2D({20, 20}), scriptOf("script_box", "asset_mover")});
    ScriptGame game(scriptProject({box}, {scriptAsset("asset_mover", "scripts/Mover.ts", mover)}));
    game.start();
    game.frames(4);
    // The first number shows that the disabled collider is not found, the second that it comes
    // back at 500, where the entity went while it was off. The last two show that the next move
    // takes it along and leaves nothing at the old place.
    EXPECT_THAT(game.scriptLines(), ElementsAre("info off: 0", "info on: 1", "info moved: 1, left behind: 0"));
}

TEST(EngineModule, AnimationEventMarkersReachOnAnimationEvent) {
    const std::string listener = scriptModule(R"(
    onAnimationEvent(e) { runtime_1.Debug.log(e.name + " frame " + e.frame + " at " + e.normalizedTime +
        " text " + e.stringValue + " has number " + ("numberValue" in e)); })");
    // The marker lies at 0.5 s of a one-second looping clip. The 45 frames cover 0.75 s, so it is
    // passed once; the next pass would come at 1.5 s.
    auto clip = std::make_shared<AnimationClip>();
    readJson(parseJson(R"({"id": "bob", "name": "Bob", "duration": 1, "playback": "loop", "tracks": [
        {"id": "t", "property": "transform.position.y", "keyframes": [{"time": 0, "value": 0}, {"time": 1, "value": 10}]}],
        "events": [{"id": "e1", "name": "middle", "time": 0.5, "stringValue": "half"}]})"),
             *clip);
    auto animator = createAnimator();
    // The animator refers to the clip by id, and the clip itself goes into the project's
    // animations. Both must be set before the game is built.
    animator->clipIds = {"bob"};
    animator->defaultClipId = "bob";
    auto hero = makeEntity("hero", "Hero", {0, 0}, std::nullopt, {animator, scriptOf("script_hero", "asset_listener")});
    ProjectData project = scriptProject({hero}, {scriptAsset("asset_listener", "scripts/Listener.ts", listener)});
    project.animations = {clip};
    ScriptGame game(project);
    game.start();
    game.frames(45);
    // The marker has no number, and the script tests for the key with "in", so the property must
    // be absent and not merely undefined. The frame reads -1 for this keyframed clip.
    EXPECT_THAT(game.scriptLines(), ElementsAre("info middle frame -1 at 0.5 text half has number false"));
}

} // namespace
} // namespace zantu::runtime::testing
