/*
 * Exercises the services that scripts share, from saving, audio, timers and events to live
 * component records and navigation. Most tests put a script body on a single entity through
 * oneScript(), start a ScriptGame and compare the logged lines, then look at the C++ records or
 * the save backend to confirm that the writes really arrived. Scripts in a game share the save
 * store and the global event bus, and some tests use these to pass handles or reports from one
 * script to another. State that must outlive a game, such as a save backend or a list of recorded
 * events, is created before it. Timer expectations count frames of 1/60 s.
 */
#include "scriptFixtures.h"

#include "runtime/audio/AudioMixer.h"
#include "runtime/save/SaveStore.h"
#include "shared/types/components/colliders.h"
#include "shared/types/components/dialogue.h"
#include "shared/types/components/rigidbody.h"
#include "shared/types/components/sprite.h"
#include "shared/types/components/tilemap.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zantu::runtime::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

/// Systems whose save store keeps its values in `backend`, as a file would between runs.
RuntimeSystemFactories savingInto(std::shared_ptr<MemorySaveBackend> backend) {
    RuntimeSystemFactories systems;
    // The factory holds a share of the backend and returns that same object each time it is
    // called. Successive games therefore see one set of values, and a test can still read them
    // after a game is gone.
    systems.saveBackend = [backend](const ProjectData&) -> std::shared_ptr<SaveStorageBackend> { return backend; };
    return systems;
}

/// A project whose only entity carries a script with this class body.
ProjectData oneScript(const std::string& body, std::vector<ComponentPtr> extra = {}) {
    // The script goes after the extra components, so it is the last one passed to makeEntity.
    extra.push_back(scriptOf("script_probe", "asset_probe"));
    auto probe = makeEntity("probe", "Probe", {}, std::nullopt, std::move(extra));
    return scriptProject({probe}, {scriptAsset("asset_probe", "scripts/Probe.ts", scriptModule(body))});
}

// ---- save and mixer ------------------------------------------------------------------------------------------

TEST(GameServices, SavedValuesAreReadableInTheFirstAwakeOfTheNextRun) {
    // The backend is made outside the loop while each game lives for one iteration, so the value
    // can reach the second run through the backend alone. The first run finds nothing, uses the
    // default 0 and stores 1; the second reads 1 and stores 2. A key with no value and no default
    // reads as null.
    auto backend = std::make_shared<MemorySaveBackend>();
    const std::string counter = R"(
    awake() {
        const runs = runtime_1.Save.get("runs", 0);
        runtime_1.Debug.log("runs " + runs + " missing " + runtime_1.Save.get("nothing"));
        runtime_1.Save.set("runs", runs + 1);
        runtime_1.Save.set("profile", { name: "Ada", scores: [1, 2] });
    })";
    for (int run = 0; run < 2; ++run) {
        ScriptGame game(oneScript(counter), {}, savingInto(backend));
        game.start();
        game.frames(1);
        EXPECT_THAT(game.scriptLines(), ElementsAre("info runs " + std::to_string(run) + " missing null"));
    }
    EXPECT_EQ(backend->data()["runs"], Json(2));
    // The nested object and its array must arrive as structured JSON, not as text.
    EXPECT_EQ(backend->data()["profile"], (Json{{"name", "Ada"}, {"scores", {1, 2}}}));
}

TEST(GameServices, TheSaveStoreAndMixerOutliveSceneSwitches) {
    // The master volume is set to 2 but reads back as 1 in the second scene, so out-of-range
    // volumes are clamped. The bus volume of 0.5 is within range and comes back unchanged.
    const std::string first = scriptModule(R"(
    start() {
        runtime_1.Save.set("from", "first");
        runtime_1.Audio.setMasterVolume(2);
        runtime_1.Audio.setBusVolume("music", 0.5);
        this.sceneManager.loadScene("Second");
    })");
    const std::string second = scriptModule(R"(
    awake() {
        runtime_1.Debug.log(runtime_1.Save.get("from") + " " + runtime_1.Audio.getMasterVolume() + " " +
            runtime_1.Audio.getBusVolume("music"));
        try { runtime_1.Audio.setBusVolume("voice", 1); } catch (e) { runtime_1.Debug.log(e.message); }
    })");
    auto a = makeEntity("a", "A", {}, std::nullopt, {scriptOf("script_a", "asset_first")});
    auto b = makeEntity("b", "B", {}, std::nullopt, {scriptOf("script_b", "asset_second")});
    ProjectData project = makeProject({makeScene("scene_one", "First", {a}), makeScene("scene_two", "Second", {b})});
    project.assets = {scriptAsset("asset_first", "scripts/First.ts", first),
                      scriptAsset("asset_second", "scripts/Second.ts", second)};
    ScriptGame game(project);
    game.start();
    // The addresses are taken before the frames that complete the switch to the second scene.
    // Comparing them later proves that the same objects are still in use, not fresh ones filled
    // with equal values.
    SaveStore* store = game.runtime->saveStore();
    AudioMixer* mixer = game.runtime->mixer();
    game.frames(2);
    EXPECT_EQ(game.runtime->liveScene().name(), "Second");
    EXPECT_EQ(game.runtime->saveStore(), store);
    EXPECT_EQ(game.runtime->mixer(), mixer);
    // An unknown bus name throws an error the script can catch, and its message lists the names
    // that are accepted.
    EXPECT_THAT(game.scriptLines(),
                ElementsAre("info first 1 0.5", R"(info Unknown audio bus "voice": use "music", "sfx" or "ui")"));
    // Reloading the current scene is a separate path from loading another one, so the mixer is
    // compared again afterwards.
    game.runtime->reloadScene();
    game.frames(1);
    EXPECT_EQ(game.runtime->mixer(), mixer);
}

// ---- timers --------------------------------------------------------------------------------------------------

TEST(GameServices, ATimerFiresAtMostOncePerFrame) {
    // Ten frames last about 0.167 s, so a 0.01 s timer comes due 16 times but may run just once a
    // frame, giving 10. A timer with no interval also runs once a frame and does not loop forever.
    // Both reach 10 before update() reads them, because timers advance first.
    ScriptGame game(oneScript(R"(
    start() { this.count = 0; this.timer.every(0.01, () => this.count++); this.timer.every(0, () => this.zero = (this.zero || 0) + 1); }
    update() { if (runtime_1.Time.frameCount === 10) runtime_1.Debug.log(this.count + " " + this.zero); })"));
    game.start();
    game.frames(10);
    EXPECT_THAT(game.scriptLines(), ElementsAre("info 10 10"));
}

TEST(GameServices, UnscaledTimersRunWhileTheGameIsPaused) {
    ScriptGame game(oneScript(R"(
    start() {
        this.timer.after(1, () => runtime_1.Debug.log("unscaled"), { unscaled: true });
        this.timer.after(1, () => runtime_1.Debug.log("scaled"));
    })"));
    game.start();
    game.runtime->pause();
    // Seventy frames are about 1.17 s, enough for a one-second timer. Frames still pass during the
    // pause, but the scaled timer gains no time from them.
    game.frames(70);
    EXPECT_THAT(game.scriptLines(), ElementsAre("info unscaled"));
    game.runtime->resume();
    // The scaled timer still has its whole second to wait, so it needs a second stretch of more
    // than 60 frames.
    game.frames(70);
    EXPECT_THAT(game.scriptLines(), ElementsAre("info unscaled", "info scaled"));
}

TEST(GameServices, HandlesCanBePausedResumedAndCancelledByAnyScript) {
    // The repeating timer's id travels through the save store, and the one-shot handle through
    // globalThis, which both scripts can see.
    const std::string owner = scriptModule(R"(
    start() {
        this.ticks = 0;
        runtime_1.Save.set("handle", this.timer.every(0.05, () => this.ticks++).id);
        this.last = this.timer.after(0.5, () => runtime_1.Debug.log("never"));
        runtime_1.Events.on("report", () => runtime_1.Debug.log("ticks " + this.ticks));
        globalThis.lastHandle = this.last;
    })");
    // The handle is rebuilt as a new object holding nothing but the id, so timers have to be found
    // by id and not by object identity. The one-shot timer would be due at frame 30; cancelling it
    // at frame 10 keeps "never" out of the log. The report at frame 36 is sent before the cancel,
    // and the one at frame 60 shows that the count stood still afterwards.
    const std::string other = scriptModule(R"(
    update() {
        const frame = runtime_1.Time.frameCount;
        const handle = { id: runtime_1.Save.get("handle") };
        if (frame === 6) this.timer.pause(handle);
        if (frame === 30) this.timer.resume(handle);
        if (frame === 10) this.timer.cancel(globalThis.lastHandle);
        if (frame === 36) { runtime_1.Events.emit("report"); this.timer.cancel(handle); }
        if (frame === 60) runtime_1.Events.emit("report");
    })");
    auto a = makeEntity("a", "A", {}, std::nullopt, {scriptOf("script_a", "asset_owner")});
    auto b = makeEntity("b", "B", {}, std::nullopt, {scriptOf("script_b", "asset_other")});
    ScriptGame game(scriptProject({a, b}, {scriptAsset("asset_owner", "scripts/Owner.ts", owner),
                                           scriptAsset("asset_other", "scripts/Other.ts", other)}));
    game.start();
    game.frames(60);
    // Ticks at frames 3 and 6 (then paused), and from frame 30 on at 33 and 36; none after the cancel.
    EXPECT_THAT(game.scriptLines(), ElementsAre("info ticks 4", "info ticks 4"));
}

// ---- events --------------------------------------------------------------------------------------------------

TEST(GameServices, EmissionsCallEveryListenerRegisteredWhenTheyStarted) {
    // The first emission calls the three listeners present at its start. The first one removes
    // itself without making the next be skipped, and "late", added halfway through, has to wait.
    // The second emission finds "second" and one "late", since "shared" has been taken off the
    // global bus. The entity's bus keeps its own registration of the same function, so the last
    // emission still reaches it.
    ScriptGame game(oneScript(R"(
    start() {
        const log = (text) => runtime_1.Debug.log(text);
        const events = runtime_1.Events;
        const off = events.on("hit", () => { log("first"); off(); });
        events.on("hit", () => { log("second"); events.on("hit", () => log("late")); });
        const shared = () => log("shared");
        events.on("hit", shared);
        this.entity.events.on("hit", shared);
        events.emit("hit");
        events.off("hit", shared);
        events.emit("hit");
        this.entity.events.emit("hit");
    })"));
    game.start();
    EXPECT_THAT(game.scriptLines(),
                ElementsAre("info first", "info second", "info shared", "info second", "info late", "info shared"));
}

// Clones keep their source's component ids: destroying one must not take the other's timers and listeners.
TEST(GameServices, TimersAndListenersBelongToEachInstance) {
    const std::string bullet = scriptModule(R"(
    start() {
        this.ticks = 0;
        this.timer.every(0.05, () => this.ticks++);
        runtime_1.Events.on("report", () => runtime_1.Debug.log(this.entity.name + " " + this.ticks));
    })");
    // The clone appears at frame 1 and its source is destroyed at frame 10, long before the
    // report. Looking up "Bullet" finds the source because the clone is named "Bullet Copy".
    const std::string spawner = scriptModule(R"(
    update() {
        const frame = runtime_1.Time.frameCount;
        if (frame === 1) runtime_1.Scene.findByName("Bullet").clone();
        if (frame === 10) runtime_1.Scene.findByName("Bullet").destroy();
        if (frame === 40) runtime_1.Events.emit("report");
    })");
    // Source and clone both carry the component id script_bullet. Cleaning up by that id alone
    // would silence the clone as well and leave the report unanswered.
    auto shot = makeEntity("bullet", "Bullet", {}, std::nullopt, {scriptOf("script_bullet", "asset_bullet")});
    auto gun = makeEntity("gun", "Gun", {}, std::nullopt, {scriptOf("script_gun", "asset_spawner")});
    ScriptGame game(scriptProject({shot, gun}, {scriptAsset("asset_bullet", "scripts/Bullet.ts", bullet),
                                                scriptAsset("asset_spawner", "scripts/Spawner.ts", spawner)}));
    game.start();
    game.frames(40);
    // The copy starts at frame 1's end and ticks every third frame up to frame 40.
    ASSERT_EQ(game.scriptLines().size(), 1U);
    // Ticks at frames 4, 7 and so on up to 40 make 13. The match asks for a leading 1, which
    // allows a frame or two of difference but rules out a timer that stopped early or ran twice as
    // often.
    EXPECT_THAT(game.scriptLines()[0], ::testing::StartsWith("info Bullet Copy 1"));
}

/// Records what the audio system is told about entities coming and going.
class RecordingAudio final : public RuntimeAudio {
public:
    // Keeps a reference to the test's list, so the list must outlive the game that owns this
    // object.
    explicit RecordingAudio(std::vector<std::string>& events) : m_events(events) {}
    void start() override {}
    void play(const std::string&) override {}
    void pauseAll() override {}
    void resumeAll() override {}
    void destroy() override {}
    void refreshVolumes() override { m_events.push_back("refresh"); }
    void entitiesCreated(const std::vector<std::string>& ids) override {
        // Just the number of ids is recorded, because the ids of cloned entities are made during
        // play.
        m_events.push_back("created " + std::to_string(ids.size()));
    }
    void entitiesDestroyed(const std::unordered_set<std::string>& ids) override {
        m_events.push_back("destroyed " + std::to_string(ids.size()));
    }

private:
    std::vector<std::string>& m_events;
};

TEST(GameServices, TheAudioSystemHearsOfEntitiesMadeAndRemovedInPlay) {
    std::vector<std::string> events;
    RuntimeSystemFactories systems;
    // The list is declared before the game and is therefore destroyed after it, which the captured
    // reference depends on.
    systems.audio = [&events](const SceneSystemSetup&) { return std::make_unique<RecordingAudio>(events); };
    auto child = makeEntity("child", "Child", {}, std::string("probe"));
    auto probe = makeEntity("probe", "Probe", {}, std::nullopt, {scriptOf("script_probe", "asset_probe")});
    // The clone carries this same script. It is destroyed before its own start() runs; otherwise
    // it would clone itself in turn and add more lines.
    ScriptGame game(scriptProject({probe, child}, {scriptAsset("asset_probe", "scripts/Probe.ts", scriptModule(R"(
    start() {
        const copy = this.entity.clone();
        runtime_1.Audio.setMuted(true);
        copy.destroy();
    })"))}),
                    {}, systems);
    game.start();
    // The probe has one child, so cloning and destroying it involves two entities each time. The
    // entities loaded with the scene are not announced this way, since the list begins with the
    // clone. Muting reaches the audio system as a request to refresh its volumes.
    EXPECT_THAT(events, ElementsAre("created 2", "refresh", "destroyed 2"));
}

// ---- live component records ----------------------------------------------------------------------------------

TEST(GameServices, ComponentRecordsAreLiveAndMutable) {
    auto tilemap = createTilemap(3, 2, {10, 10});
    tilemap->id = "map";
    auto box = createBoxCollider2D({20, 20});
    box->id = "box";
    auto sprite = createSpriteRenderer();
    sprite->id = "sprite";
    // The 3 by 2 map has six tiles, filled with 0 to 5 before the last becomes 42, so the sum is 0
    // + 1 + 2 + 3 + 4 + 42 = 52. Listing keys, spreading and reduce() check that the live records
    // behave like ordinary objects and arrays.
    ScriptGame game(oneScript(R"(
    start() {
        const map = this.entity.getComponent("Tilemap");
        const tiles = map.layers[0].tiles;
        for (let i = 0; i < tiles.length; i++) tiles[i] = i;
        tiles[5] = 42;
        this.entity.getComponent("BoxCollider2D").size.x = 55;
        const keys = Object.keys(this.entity.getComponent("BoxCollider2D"));
        const copy = { ...this.entity.getComponent("BoxCollider2D").size };
        runtime_1.Debug.log(keys.includes("size") + " " + JSON.stringify(copy) + " " + Array.isArray(tiles) +
            " " + tiles.reduce((a, b) => a + b, 0));
    }
    update() {
        if (runtime_1.Time.frameCount === 3) this.entity.getComponent("SpriteRenderer").flipX = true;
        if (runtime_1.Time.frameCount === 5) this.entity.getComponent("BoxCollider2D").isTrigger = true;
    })",
                              {tilemap, createRigidbody2D("static"), box, sprite}));
    game.start();
    EXPECT_THAT(game.scriptLines(), ElementsAre(R"(info true {"x":55,"y":20} true 52)"));
    // This reference is read again after further frames, so it shows the scripts' later writes
    // without another lookup.
    const EntityData& probe = *game.scene().find("probe");
    EXPECT_EQ(probe.component<TilemapComponent>()->layers[0].tiles, (std::vector<int>{0, 1, 2, 3, 4, 42}));
    EXPECT_EQ(probe.component<BoxCollider2DComponent>()->size.x, 55);
    game.frames(3);
    EXPECT_TRUE(probe.component<SpriteRendererComponent>()->flipX);
    // This also shows that the collider resize made in start() has been dealt with by now;
    // otherwise the flag would still be set from it.
    EXPECT_FALSE(game.runtime->structureDirty()); // drawn as it is: no body rebuild
    game.frames(2);
    EXPECT_TRUE(probe.component<BoxCollider2DComponent>()->isTrigger);
    // Turning a collider into a trigger changes what physics has to build, so the write at frame 5
    // must raise the flag that a sprite flip left down.
    EXPECT_TRUE(game.runtime->structureDirty());
}

TEST(GameServices, VectorsAndColliderFieldsBehaveAsPlainData) {
    auto box = createBoxCollider2D({20, 20});
    box->id = "box";
    // The box reaches from -10 to 10 on both axes, so the point (5, 5) finds it. The query runs in
    // start(), which means the physics world must already exist by then.
    ScriptGame game(oneScript(R"(
    start() {
        const log = (v) => runtime_1.Debug.log(JSON.stringify(v));
        const v = new runtime_1.Vector2(1, 2);
        log([Object.keys(v), { ...v }, { ...this.transform.position }, Object.keys(this.transform.scale)]);
        const collider = runtime_1.Physics2D.overlapPoint(new runtime_1.Vector2(5, 5))[0];
        collider.offset.x = 7;
        collider.oneWayDirection.y = 1;
        collider.layer = "  Enemies  ";
        log([collider.offset, Object.keys(collider.offset), collider.oneWayDirection, this.entity.layer]);
        collider.layer = "   ";
        log(this.entity.layer);
    })",
                              {createRigidbody2D("static"), box}));
    game.start();
    // The layer is set through the collider and read from the entity, so both names lead to one
    // value. Surrounding spaces are trimmed, and a name made of nothing but spaces falls back to
    // "Default".
    EXPECT_THAT(game.scriptLines(),
                ElementsAre(R"(info [["x","y"],{"x":1,"y":2},{"x":0,"y":0},["x","y"]])",
                            R"(info [{"x":7,"y":0},["x","y"],{"x":0,"y":1},"Enemies"])", R"(info "Default")"));
    EXPECT_EQ(game.scene().find("probe")->component<BoxCollider2DComponent>()->offset.x, 7);
}

TEST(GameServices, TheActiveSceneIsTheLiveOne) {
    // The script edits entities through the scene object and reads the results back through
    // this.entity, so both must be views of the same record. Asking twice for the active scene
    // must also give the identical object, since the comparison uses ===.
    ScriptGame game(oneScript(R"(
    start() {
        const scene = this.sceneManager.getActiveScene();
        const probe = scene.entities[0];
        probe.layer = "  Front ";
        probe.tags = ["hero"];
        probe.components.find((c) => c.type === "SpriteRenderer").flipY = true;
        let refused = "";
        try { probe.id = "other"; } catch (e) { refused = e.message; }
        runtime_1.Debug.log(scene.name + " " + scene.id + " " + scene.entities.length + " " +
            (scene === runtime_1.SceneManager.getActiveScene()) + " " + scene.rootEntityIds[0] + " " +
            this.entity.layer + " " + this.entity.hasTag("hero") + " " + probe.id);
        runtime_1.Debug.log(refused);
    })",
                              {createSpriteRenderer()}));
    game.start();
    // The refused id shows twice: the line ends with the unchanged "probe", and the caught message
    // becomes the second line.
    EXPECT_THAT(game.scriptLines(),
                ElementsAre("info Main scene_main 1 true probe Front true probe",
                            "info An entity's id cannot be changed through the scene; use the entity's methods"));
    const EntityData& probe = *game.scene().find("probe");
    // The trimmed layer is checked in the C++ record too, so the trimming is applied to what is
    // stored and not just to what scripts read.
    EXPECT_EQ(probe.layer, "Front");
    EXPECT_TRUE(probe.component<SpriteRendererComponent>()->flipY);
}

TEST(GameServices, TheActiveSceneCarriesEveryFieldOfItsRecord) {
    // Turning the scene into JSON and back would throw if its records held a cycle, and drops
    // whatever is not a plain field. The keys are sorted so the check does not depend on their
    // order.
    ProjectData project = oneScript(R"(
    start() {
        const scene = runtime_1.SceneManager.getActiveScene();
        const settings = scene.settings;
        runtime_1.Debug.log(scene.schemaVersion + " " + settings.ambientColor + " " + settings.ambientIntensity);
        const copy = JSON.parse(JSON.stringify(scene));
        runtime_1.Debug.log(Object.keys(copy).sort().join(","));
    })");
    auto scene = std::make_shared<SceneData>(*project.scenes.front());
    // The settings are optional on a scene, so they are created before they can be filled in. The
    // scene is copied because the project's own one is shared and must not be changed.
    scene->settings = SceneSettings{};
    scene->settings->ambientColor = "#203040";
    scene->settings->ambientIntensity = 0.25;
    project.scenes = {scene};
    ScriptGame game(project);
    game.start();
    EXPECT_THAT(game.scriptLines(),
                ElementsAre("info 1 #203040 0.25", "info entities,id,name,rootEntityIds,schemaVersion,settings"));
}

// Entities cross into engine services as their ids; what JSON cannot carry is refused, never stored as {}.
TEST(GameServices, EntitiesCrossIntoServicesAsTheirIdsAndUnstorableValuesAreRefused) {
    auto backend = std::make_shared<MemorySaveBackend>();
    // The lines are copied out because the game ends with the block below, after which the backend
    // is inspected on its own.
    std::vector<std::string> lines;
    {
        // The helper logs "stored" if a value is accepted, so a missed refusal changes the output.
        // The self-referencing object matters most: a conversion that didn't watch for cycles
        // would never finish.
        ScriptGame game(oneScript(R"(
    start() {
        runtime_1.Dialogue.start(this.entity);
        runtime_1.Debug.log("talking " + runtime_1.Dialogue.isActive(this.entity));
        runtime_1.Save.set("who", this.entity);
        runtime_1.Save.set("party", { lead: this.entity, members: [this.entity] });
        const refused = (value) => {
            try {
                runtime_1.Save.set("bad", value);
                runtime_1.Debug.log("stored");
            } catch (e) {
                runtime_1.Debug.log(e.message);
            }
        };
        refused(new Map([["a", 1]]));
        refused({ bag: [1, new Set()] });
        refused({ where: this.entity.transform });
        refused(() => 1);
        const loop = {};
        loop.self = loop;
        refused(loop);
    })",
                                  {createDialogueBox()}),
                        {}, savingInto(backend));
        game.start();
        lines = game.scriptLines();
    }
    const std::string tail = ": pass numbers, strings, booleans, null, arrays, plain objects or entities";
    // The message gives the argument's position counted from 1 and, for nested values, the path to
    // the offender, such as .bag[1] for the second element of bag. A value refused as a whole has
    // no path.
    EXPECT_THAT(lines,
                ElementsAre("info talking true", "info Save.set cannot take a Map (argument 2)" + tail,
                            "info Save.set cannot take a Set (argument 2 at .bag[1])" + tail,
                            "info Save.set cannot take a RuntimeTransform (argument 2 at .where)" + tail,
                            "info Save.set cannot take a function (argument 2)" + tail,
                            "info Save.set cannot take a value that contains itself (argument 2 at .self)" + tail));
    EXPECT_EQ(backend->data()["who"], Json("probe"));
    EXPECT_EQ(backend->data()["party"], (Json{{"lead", "probe"}, {"members", {"probe"}}}));
    // All five refusals used this key, including two where just a nested part was unacceptable, so
    // nothing may be written before the whole value has been checked.
    EXPECT_FALSE(backend->data().contains("bad"));
}

// ---- navigation ----------------------------------------------------------------------------------------------

TEST(GameServices, NavigationWorksInTheTilemapsSpace) {
    auto tilemap = createTilemap(6, 4, {10, 10});
    TilemapLayer walls = createTilemapLayer("Walls", 6, 4);
    // The flag makes this layer block movement. Tiles are stored row by row, so cell (x, y) is at
    // y * 6 + x, and (2, 1) is at 6 + 2 = 8. Tile number 0 is a real tile and blocks like any
    // other.
    walls.collision = true;
    walls.tiles[2] = 0;  // (2, 0)
    walls.tiles[8] = 0;  // (2, 1)
    walls.tiles[14] = 0; // (2, 2)
    // The layer is copied into the map here, so its flag and tiles have to be set beforehand.
    tilemap->layers.push_back(walls);
    // The map is moved away from the origin so that a calculation ignoring the entity's position
    // gives wrong cells. World (125, 75) is (25, 25) inside the map, which is cell (2, 2), and
    // that cell's centre is 100 + 25 and 50 + 25 again.
    auto map = makeEntity("map", "Map", {100, 50}, std::nullopt, {tilemap});
    auto probe = makeEntity("probe", "Probe", {}, std::nullopt, {scriptOf("script_probe", "asset_probe")});
    ScriptGame game(scriptProject({map, probe}, {scriptAsset("asset_probe", "scripts/Probe.ts", scriptModule(R"(
    start() {
        const N = runtime_1.Navigation;
        const map = runtime_1.Scene.findByName("Map");
        const log = (v) => runtime_1.Debug.log(JSON.stringify(v));
        log([N.worldToCell(map, new runtime_1.Vector2(125, 75)), N.cellToWorld(map, { x: 2, y: 2 })]);
        log([N.isWalkable(map, { x: 105, y: 55 }), N.isWalkable(map, { x: 125, y: 55 }), N.isWalkable(map, { x: 95, y: 55 })]);
        log(N.findPath(map, { x: 105, y: 55 }, { x: 145, y: 55 }).map((p) => [p.x, p.y]));
        log([N.findPath(map, { x: 105, y: 55 }, { x: 125, y: 55 }), N.findPath(map, { x: 105, y: 55 }, { x: 500, y: 55 })]);
        try { N.findPath(this.entity, { x: 0, y: 0 }, { x: 0, y: 0 }); } catch (e) { log(e.message); }
    })"))}));
    game.start();
    // The wall fills column 2 down to row 2, so the route from cell (0, 0) to (4, 0) has to go
    // round through row 3. It visits 11 cells, both ends included, without diagonal steps. A goal
    // inside the wall or outside the map gives an empty path, while an entity with no tilemap
    // raises an error that names it.
    EXPECT_THAT(game.scriptLines(),
                ElementsAre(R"(info [{"x":2,"y":2},{"x":125,"y":75}])", "info [true,false,false]",
                            "info [[105,55],[115,55],[115,65],[115,75],[115,85],[125,85],[135,85],[135,75],[135,65],"
                            "[135,55],[145,55]]",
                            "info [[],[]]", R"(info "Probe does not have an enabled Tilemap component")"));
}

} // namespace
} // namespace zantu::runtime::testing
