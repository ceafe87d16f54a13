/*
 * Checks how a stored project document is validated, repaired and completed on loading. Most tests
 * take the smallest valid document, edit it as JSON, pass it as text through ProjectStorage::parse
 * and look either at the error message or at the project written back to JSON. Two rules run
 * through the expectations: faults in the document's basic structure are refused with a specific
 * message, while lesser faults are repaired, dropped or kept as stored. Loading an already
 * normalised document must also change nothing. The last test drives ProjectStorage itself over an
 * in-memory store.
 */
#include "engine/project/ProjectStorage.h"
#include "engine/project/createProject.h"

#include "engine/core/Scene.h"
#include "shared/types/components/animator.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace zantu {
namespace {

/// The smallest document that loads: one scene with one entity.
Json minimalProject() {
    // Settings hold only the resolution, and input, animations, controllers and prefabs are
    // absent, so whatever else appears after loading was supplied by the loader. Tests edit entity
    // e1 by index, which makes Transform component 0 and the first component they append component
    // 1.
    return parseJson(R"({
        "schemaVersion": 1, "id": "project_1", "name": "Demo", "activeSceneId": "scene_1",
        "settings": {"width": 1280, "height": 720},
        "scenes": [{"id": "scene_1", "name": "Main", "rootEntityIds": ["e1"],
                    "entities": [{"id": "e1", "name": "Hero", "parentId": null, "children": [],
                                  "components": [{"type": "Transform"}]}]}],
        "assets": []
    })");
}

/// The message `parse` fails with, or "ok".
std::string parseMessage(const Json& document) {
    // Going through text rather than handing over the JSON value makes the tests cover the same
    // reader that stored files use. A thrown message becomes the return value, so refused and
    // accepted documents fit in one table.
    try {
        ProjectStorage::parse(writeCompactJson(document));
        return "ok";
    } catch (const std::exception& error) {
        return error.what();
    }
}

// Gives the stored form after one load and one write. A refused document throws out of here and
// fails the calling test, so use parseMessage when a refusal is expected. The argument itself is
// not changed.
Json normalized(const Json& document) {
    return writeProject(*ProjectStorage::parse(writeCompactJson(document)));
}

TEST(ProjectLoading, RefusesDocumentsWithTheFirstFailingCheck) {
    struct Case {
        const char* name;
        std::function<void(Json&)> edit;
        std::string message;
    };
    const std::string notAProject = "This file is not a valid Zantu project";
    // Wrong basic shapes share one general message, while a document of the right shape gets a
    // message naming the rule it breaks. A missing or textual width counts as too small a
    // resolution, not as a wrong shape.
    const std::vector<Case> cases = {
        {"valid", [](Json&) {}, "ok"},
        {"schema version 2", [](Json& p) { p["schemaVersion"] = 2; }, notAProject},
        {"scenes not a list", [](Json& p) { p["scenes"] = Json::object(); }, notAProject},
        {"missing assets", [](Json& p) { p.erase("assets"); }, notAProject},
        {"id not text", [](Json& p) { p["id"] = 4; }, notAProject},
        {"scene entry not a record", [](Json& p) { p["scenes"].push_back(3); }, notAProject},
        {"blank name", [](Json& p) { p["name"] = "  \t"; }, "Project name cannot be empty"},
        {"no scenes", [](Json& p) { p["scenes"] = Json::array(); }, "A project must contain at least one scene"},
        {"width 319", [](Json& p) { p["settings"]["width"] = 319; }, "Project resolution must be at least 320 × 180"},
        {"height 179", [](Json& p) { p["settings"]["height"] = 179; }, "Project resolution must be at least 320 × 180"},
        {"no settings", [](Json& p) { p.erase("settings"); }, "Project resolution must be at least 320 × 180"},
        {"width as text", [](Json& p) { p["settings"]["width"] = "1280"; },
         "Project resolution must be at least 320 × 180"},
        {"smallest resolution",
         [](Json& p) {
             // The limits are inclusive: 320 by 180 loads, while 319 or 179 in the rows above is
             // refused.
             p["settings"] = {{"width", 320}, {"height", 180}};
         },
         "ok"},
        {"duplicate scene ids", [](Json& p) { p["scenes"].push_back(p["scenes"][0]); },
         "Project contains duplicate scene IDs"},
        {"duplicate asset ids",
         [](Json& p) {
             p["assets"] = Json::array({{{"id", "a"}, {"type", "audio"}}, {{"id", "a"}, {"type", "audio"}}});
         },
         "Project contains duplicate asset IDs"},
        {"duplicate folder ids",
         [](Json& p) {
             p["assetFolders"] = Json::array({{{"id", "f"}, {"name", "A"}}, {{"id", "f"}, {"name", "B"}}});
         },
         "Project contains duplicate asset folder IDs"},
        {"unknown active scene", [](Json& p) { p["activeSceneId"] = "elsewhere"; },
         "Project references an active scene that does not exist"},
        {"invalid scene", [](Json& p) { p["scenes"][0]["entities"][0]["components"] = Json::array(); },
         "Entity e1 is missing Transform"},
        {"name checked before scenes",
         [](Json& p) {
             // Both the name and the scene list are faulty here, so the message shows which check
             // runs first. Swapping the two checks in the loader would break this row.
             p["name"] = "";
             p["scenes"] = Json::array();
         },
         "Project name cannot be empty"},
    };
    for (const auto& c : cases) {
        // Every row starts from a fresh document, so one edit cannot leak into the next row.
        Json document = minimalProject();
        c.edit(document);
        EXPECT_EQ(parseMessage(document), c.message) << c.name;
    }
}

TEST(ProjectLoading, MalformedTextFailsWithTheReadersMessage) {
    // An empty Json value is written as the text null, which is well-formed JSON but not a
    // project, so it must be refused after reading succeeds.
    EXPECT_NE(parseMessage(Json()), "ok");
    try {
        // The text ends in the middle of an object, so reading itself fails. The failure has to
        // arrive as a ProjectError that still carries the JSON reader's own wording; any other
        // exception type escapes the handler and fails the test.
        ProjectStorage::parse(std::string_view("{\"schemaVersion\": 1,"));
        FAIL();
    } catch (const ProjectError& error) {
        EXPECT_NE(std::string(error.what()).find("parse error"), std::string::npos) << error.what();
    }
}

TEST(ProjectLoading, FoldersAreRebuiltAndCyclesBroken) {
    Json document = minimalProject();
    // Covers a folder that is its own parent, a parent that does not exist, a cycle of two, and
    // entries without a usable id. The first two end up at the root. The cycle is cut at the
    // folder listed first: a loses its parent b, while b keeps a. Unknown fields such as extra are
    // not carried over, and a blank name becomes Folder.
    document["assetFolders"] = parseJson(R"([
        {"id": "self", "name": " Art ", "parentId": "self", "extra": 1},
        {"id": "orphan", "name": "   ", "parentId": "missing"},
        {"id": "a", "name": "A", "parentId": "b"},
        {"id": "b", "name": "B", "parentId": "a"},
        {"id": 7, "name": "dropped"},
        "dropped too"
    ])");
    document["assets"] = parseJson(R"([
        {"id": "x", "name": "x", "type": "audio", "folderId": "gone"},
        {"id": "y", "name": "y", "type": "audio", "folderId": "b"}
    ])");
    const Json out = normalized(document);
    EXPECT_EQ(out["assetFolders"], parseJson(R"([
        {"id": "self", "name": "Art", "parentId": null},
        {"id": "orphan", "name": "Folder", "parentId": null},
        {"id": "a", "name": "A", "parentId": null},
        {"id": "b", "name": "B", "parentId": "a"}
    ])"));
    // A lost folder may be written as a missing key or as null. The contains test must come first,
    // because reading a missing key from a const Json is not allowed.
    EXPECT_TRUE(!out["assets"][0].contains("folderId") || out["assets"][0]["folderId"].is_null());
    EXPECT_EQ(out["assets"][1]["folderId"], "b");
}

TEST(ProjectLoading, LayersAndCollisionMatrix) {
    Json document = minimalProject();
    // Default is moved to the front, the blank entry is dropped and the second UI is merged with
    // the first, which leaves two layers.
    document["settings"]["layers"] = {"UI", "", "UI", "Default"};
    EXPECT_EQ(normalized(document)["settings"]["layers"], Json({"Default", "UI"}));

    document["settings"]["layers"] = {"Player", "Enemy"};
    document["settings"]["collisionMatrix"] = {{"Player", {{"Enemy", false}}}, {"Ghost", {{"Wall", false}}}};
    // The stored matrix has only Player against Enemy, yet both directions come back false because
    // the result is made symmetric. Default was not listed, but it is added to the layers and gets
    // a row, and a pair with no stored entry collides.
    Json matrix = normalized(document)["settings"]["collisionMatrix"];
    EXPECT_EQ(matrix["Enemy"]["Player"], false);
    EXPECT_EQ(matrix["Player"]["Enemy"], false);
    EXPECT_EQ(matrix["Default"]["Enemy"], true);
    EXPECT_EQ(matrix["Ghost"], Json({{"Wall", false}})) << "rows of unlisted layers stay as they were";

    // Disagreeing entries: the row of the layer listed first wins.
    document["settings"]["collisionMatrix"] = {{"Player", {{"Enemy", false}}}, {"Enemy", {{"Player", true}}}};
    matrix = normalized(document)["settings"]["collisionMatrix"];
    EXPECT_EQ(matrix["Enemy"]["Player"], false);
    // The document still holds the two disagreeing rows, since normalising does not alter it. With
    // Enemy listed first, its stored true now beats the false in the Player row, and both
    // directions follow it.
    document["settings"]["layers"] = {"Enemy", "Player"};
    matrix = normalized(document)["settings"]["collisionMatrix"];
    EXPECT_EQ(matrix["Player"]["Enemy"], true);

    document["settings"].erase("layers");
    EXPECT_EQ(normalized(document)["settings"]["layers"][1], "Player") << "the default list when absent";
}

TEST(ProjectLoading, MixerIsCompletedAndClamped) {
    Json document = minimalProject();
    // Volumes are held between 0 and 1, so 3 becomes 1 and -1 becomes 0. The comparison of the
    // whole bus object also shows that the unknown voice bus is dropped and that the missing music
    // and ui buses start at 1.
    document["settings"]["audioMixer"] = {{"masterVolume", 3}, {"busVolumes", {{"sfx", -1}, {"voice", 0.2}}}};
    const Json mixer = normalized(document)["settings"]["audioMixer"];
    EXPECT_EQ(mixer["masterVolume"], 1);
    EXPECT_EQ(mixer["busVolumes"], Json({{"music", 1}, {"sfx", 0}, {"ui", 1}}));
    EXPECT_EQ(mixer["muted"], false);
}

TEST(ProjectLoading, EntitiesTagsLayersAndComponents) {
    Json document = minimalProject();
    Json& entity = document["scenes"][0]["entities"][0];
    // Tags are trimmed before duplicates are removed, so the padded and the plain Enemy collapse
    // into one, and the blank tag disappears. The entity stores no layer and therefore gets
    // Default.
    entity["tags"] = {" Enemy ", "Enemy", ""};
    entity["components"].push_back({{"type", "BoxCollider2D"}});
    document["scenes"][0]["settings"] = {{"ambientIntensity", 4}};
    const ProjectPtr project = ProjectStorage::parse(writeCompactJson(document));
    const SceneData& scene = *project->scenes.front();
    const EntityData& hero = *scene.entities[0];
    EXPECT_EQ(hero.tags, std::vector<std::string>{"Enemy"});
    EXPECT_EQ(hero.layer, "Default");
    ASSERT_EQ(hero.components.size(), 2u);
    EXPECT_FALSE(hero.components[1]->id.empty()) << "a stored collider without id gets one";
    // The stored 4 is cut to the upper limit of 1, and the colour that was not stored is filled
    // in.
    EXPECT_EQ(scene.settings->ambientIntensity, 1);
    EXPECT_EQ(scene.settings->ambientColor, "#000000");
}

TEST(ProjectLoading, InputMapIsDefaultedAndMigrated) {
    Json document = minimalProject();
    const Json out = normalized(document);
    ASSERT_TRUE(out["input"].is_object());
    EXPECT_FALSE(out["input"]["actions"].empty());
    // Feeding the result back in must give the same document, so the default input map has to be
    // written in a form that loads unchanged.
    EXPECT_EQ(normalized(out), out);
}

TEST(ProjectLoading, PhysicsMaterialsAndSpriteFrames) {
    Json document = minimalProject();
    // The material asset carries no material data, so a material is built from the asset: its id
    // is reused, and its name loses the extension whatever the letter case. In the sprite frame a
    // width of 0 is raised to 1 and the pivot is held between 0 and 1 on both axes.
    document["assets"] = parseJson(R"([
        {"id": "m", "name": "Ice.PHYSICS", "type": "physics-material"},
        {"id": "s", "name": "frame", "type": "sprite-frame",
         "spriteFrame": {"rect": {"x": 0, "y": 0, "width": 0, "height": 3}, "pivot": {"x": 2, "y": -1}}}
    ])");
    const Json out = normalized(document);
    EXPECT_EQ(out["assets"][0]["physicsMaterial"]["name"], "Ice");
    EXPECT_EQ(out["assets"][0]["physicsMaterial"]["id"], "m");
    EXPECT_EQ(out["assets"][0]["physicsMaterial"]["friction"], 0.5);
    EXPECT_EQ(out["assets"][1]["spriteFrame"]["rect"]["width"], 1);
    EXPECT_EQ(out["assets"][1]["spriteFrame"]["pivot"], Json({{"x", 1}, {"y", 0}}));
}

TEST(ProjectLoading, ClipsGetTypePlaybackTimingsAndSortedEvents) {
    Json document = minimalProject();
    // The first clip has tracks and no frames, the second frames and no tracks, and neither stores
    // a type, so the type must be derived from the content. In the second clip the stored playback
    // and loop contradict each other on purpose.
    document["animations"] = parseJson(R"([
        {"id": "walk", "name": "Walk", "duration": 99, "loop": true, "speed": 1, "tracks": [
            {"id": "t", "property": "transform.rotation",
             "keyframes": [{"id": "k0", "time": 0, "value": 0}, {"id": "k1", "time": 0.5, "value": 10}]}],
         "events": [{"id": "e1", "name": "  ", "time": 120}, {"id": "e2", "name": "step", "time": 0.1,
                    "frameId": "nothing"}]},
        {"id": "run", "name": "Run", "fps": 0, "playback": "once", "loop": true,
         "frames": [{"id": "f1", "spriteAssetId": "a"}, {"id": "f2", "spriteAssetId": "b"}],
         "events": [{"id": "e3", "name": "land", "time": 0, "frameId": "f2"}]}
    ])");
    const Json out = normalized(document);
    const Json& walk = out["animations"][0];
    EXPECT_EQ(walk["type"], "property");
    EXPECT_EQ(walk["playback"], "loop");
    EXPECT_EQ(walk["fps"], 12);
    EXPECT_EQ(walk["duration"], 99) << "a property clip keeps its authored length";
    ASSERT_EQ(walk["events"].size(), 2u);
    // Events are ordered by time after clamping: e1 at 120 is cut to the clip's 99, and e2 at 0.1
    // moves ahead of it. The frame reference of e2 matches no frame, so the key is removed rather
    // than kept dangling.
    EXPECT_EQ(walk["events"][0]["id"], "e2");
    EXPECT_FALSE(walk["events"][0].contains("frameId"));
    EXPECT_EQ(walk["events"][1]["name"], "animationEvent");
    EXPECT_EQ(walk["events"][1]["time"], 99) << "clamped to the clip";

    // A frame rate of 0 is raised to 1, so two frames last 2 seconds. Frame f2 then starts at 1
    // second, and its event moves there from the stored 0. The stored playback once wins over
    // loop, which becomes false.
    const Json& run = out["animations"][1];
    EXPECT_EQ(run["type"], "sprite");
    EXPECT_EQ(run["fps"], 1);
    EXPECT_EQ(run["loop"], false);
    EXPECT_EQ(run["duration"], 2);
    EXPECT_EQ(run["events"][0]["time"], 1) << "a marker on a frame sits at the frame's start";
}

TEST(ProjectLoading, ControllersAreRepairedAndListedAsAssets) {
    Json document = minimalProject();
    document["animations"] = parseJson(R"([{"id": "idle", "name": "Idle", "duration": 1, "loop": true,
                                           "speed": 1, "tracks": []}])");
    // Nearly every part is damaged: blank names, a default value stored as text, a negative speed
    // and duration, and references to a clip, a state and a parameter that do not exist. Parts
    // that can stand alone are repaired, while transitions and conditions with a dangling
    // reference are removed.
    document["animatorControllers"] = parseJson(R"([{
        "id": "ctl", "name": "Hero",
        "parameters": [{"id": "p1", "name": " ", "type": "float", "defaultValue": "2.5"},
                       {"id": "p2", "name": "Jump", "type": "trigger", "defaultValue": 1}],
        "states": [{"id": "s1", "name": "", "clipId": "idle", "speed": -2},
                   {"id": "s2", "name": "Other", "clipId": "missing"}],
        "defaultStateId": "nowhere",
        "transitions": [
            {"id": "t1", "fromStateId": null, "toStateId": "s2", "duration": -1,
             "conditions": [{"id": "c1", "parameterId": "p1"}, {"id": "c2", "parameterId": "gone"}]},
            {"id": "t2", "fromStateId": "gone", "toStateId": "s1"},
            {"id": "t3", "toStateId": "gone"}]
    }])");
    // This audio asset already holds the id asset_ctl, so the asset added for controller ctl has
    // to take a different one, seen below as asset_ctl_controller.
    document["assets"] = parseJson(R"([{"id": "asset_ctl", "name": "other", "type": "audio"}])");
    Json& components = document["scenes"][0]["entities"][0]["components"];
    components.push_back({{"type", "Animator"}, {"controllerId", "ctl"}, {"clipIds", {"extra", "idle"}}});

    const Json out = normalized(document);
    const Json& controller = out["animatorControllers"][0];
    EXPECT_EQ(controller["parameters"][0]["name"], "Parameter");
    EXPECT_EQ(controller["parameters"][0]["defaultValue"], 2.5);
    EXPECT_EQ(controller["parameters"][1]["defaultValue"], true);
    EXPECT_EQ(controller["states"][0]["name"], "State");
    EXPECT_EQ(controller["states"][0]["speed"], 0);
    EXPECT_EQ(controller["states"][0]["position"], Json({{"x", 220}, {"y", 120}}));
    EXPECT_TRUE(controller["states"][1]["clipId"].is_null());
    // The stored default names no state, so the first state takes its place.
    EXPECT_EQ(controller["defaultStateId"], "s1");
    // Only t1 survives. Its null source state is allowed, whereas t2 starts from and t3 leads to a
    // state that does not exist. Its condition on the missing parameter is removed, but the
    // transition keeps the other one.
    ASSERT_EQ(controller["transitions"].size(), 1u);
    EXPECT_EQ(controller["transitions"][0]["duration"], 0);
    EXPECT_EQ(controller["transitions"][0]["exitTime"], 1);
    EXPECT_EQ(controller["transitions"][0]["conditions"].size(), 1u);

    ASSERT_EQ(out["assets"].size(), 2u);
    EXPECT_EQ(out["assets"][1]["id"], "asset_ctl_controller");
    EXPECT_EQ(out["assets"][1]["name"], "Hero.controller");
    EXPECT_EQ(out["assets"][1]["animatorControllerId"], "ctl");

    const Json& animator = out["scenes"][0]["entities"][0]["components"][1];
    // The animator's own list comes back as stored: extra stays although no clip has that id, and
    // idle is not added a second time.
    EXPECT_EQ(animator["clipIds"], Json({"extra", "idle"}));

    // A controller that is gone leaves the animator without one.
    document["animatorControllers"] = Json::array();
    EXPECT_TRUE(normalized(document)["scenes"][0]["entities"][0]["components"][1]["controllerId"].is_null());
}

TEST(ProjectLoading, TilemapsWithCollisionLayersGainTheirColliderInScenesAndPrefabs) {
    Json document = minimalProject();
    const Json tilemap = {{"type", "Tilemap"}, {"layers", {{{"id", "a"}}, {{"id", "b"}, {"collision", true}}}}};
    document["scenes"][0]["entities"][0]["components"].push_back(tilemap);
    // The copy is taken after the tilemap was appended, so scene and prefab hold the same
    // components and both must gain a collider. The id is changed to match the prefab's
    // rootEntityId.
    Json prefabEntity = document["scenes"][0]["entities"][0];
    prefabEntity["id"] = "p1";
    document["prefabs"] = {{{"id", "prefab_1"}, {"name", "Map"}, {"rootEntityId", "p1"}, {"entities", {prefabEntity}}}};
    const Json once = normalized(document);
    for (const Json* components : {&once["scenes"][0]["entities"][0]["components"],
                                   &once["prefabs"][0]["entities"][0]["components"]}) {
        // Three components are Transform, the tilemap and the added collider. ASSERT is needed
        // because the next lines read index 2 from a const Json.
        ASSERT_EQ(components->size(), 3u) << *components;
        EXPECT_EQ((*components)[2]["type"], "TilemapCollider2D");
        EXPECT_EQ((*components)[2]["collisionLayerIds"], Json::array());
        EXPECT_EQ((*components)[2]["mergeAdjacent"], true);
    }
    EXPECT_EQ(normalized(once)["scenes"][0]["entities"][0]["components"].size(), 3u) << "no second collider";

    // Without a collision layer nothing is added.
    document["scenes"][0]["entities"][0]["components"][1]["layers"][1]["collision"] = false;
    EXPECT_EQ(normalized(document)["scenes"][0]["entities"][0]["components"].size(), 2u);
}

TEST(ProjectLoading, ABadElementNeverCostsTheRestOfItsListOrTheStoredValue) {
    // Used twice: once in the table to see what is written back, and once below to see what the
    // loaded component works with.
    const Json animator = {{"type", "Animator"}, {"clipIds", {"c1", nullptr}}};
    // The last two fields matter only for documents that load. Rows that expect a refusal leave
    // them empty, and the loop skips those rows before using them.
    const struct {
        const char* name;
        std::function<void(Json&)> change;
        std::string message; // "ok" when the document loads
        const char* pointer; // where the stored value is written back
        Json expected;
    } cases[] = {
        {"matrix entry of an unknown layer",
         [](Json& d) { d["settings"]["collisionMatrix"] = {{"OldLayer", nullptr}}; }, "ok",
         "/settings/collisionMatrix/OldLayer", nullptr},
        {"matrix entry of a kind that is not a flag",
         [](Json& d) { d["settings"]["collisionMatrix"] = {{"Default", {{"Ghost", "no"}}}}; }, "ok",
         "/settings/collisionMatrix/Default/Ghost", "no"},
        {"root id that is not a text", [](Json& d) { d["scenes"][0]["rootEntityIds"] = {"e1", nullptr}; },
         "Scene contains an invalid root entity null", "", {}},
        {"child id that is not a text", [](Json& d) { d["scenes"][0]["entities"][0]["children"] = {"e2", 7}; },
         "Entity e1 references a missing child", "", {}},
        {"clip id that is not a text",
         [&](Json& d) { d["scenes"][0]["entities"][0]["components"].push_back(animator); }, "ok",
         "/scenes/0/entities/0/components/1/clipIds", Json({"c1", nullptr})},
        {"tint stored as a number",
         [](Json& d) {
             // A tint that is not text does not refuse the document, and the number 5 is written
             // back as it was stored.
             d["scenes"][0]["entities"][0]["components"].push_back({{"type", "SpriteRenderer"}, {"tint", 5}});
         },
         "ok", "/scenes/0/entities/0/components/1/tint", 5},
    };
    for (const auto& c : cases) {
        Json document = minimalProject();
        c.change(document);
        ASSERT_EQ(parseMessage(document), c.message) << c.name;
        if (c.message != "ok") {
            continue;
        }
        const Json once = normalized(document);
        // Looking up a pointer with at() throws if any step of the path is missing, so a value
        // that was dropped fails the test instead of passing as a default null.
        EXPECT_EQ(once.at(Json::json_pointer(c.pointer)), c.expected) << c.name;
        EXPECT_EQ(normalized(once), once) << c.name;
    }

    // What the program works with keeps every good element.
    Json document = minimalProject();
    // The row of the unknown layer is unusable and sits beside a good one. The good row must still
    // take effect, so Default does not collide with itself.
    document["settings"]["collisionMatrix"] = {{"OldLayer", nullptr}, {"Default", {{"Default", false}}}};
    document["scenes"][0]["entities"][0]["components"].push_back(animator);
    const ProjectPtr project = ProjectStorage::parse(writeCompactJson(document));
    ASSERT_TRUE(project->settings.collisionMatrix.has_value()) << "the matrix is not lost";
    EXPECT_FALSE(layersCanCollide(project->settings, "Default", "Default"));
    const auto* loaded = project->scenes[0]->entities[0]->component<AnimatorComponent>();
    ASSERT_NE(loaded, nullptr);
    // In memory only the textual clip id remains, although the table above shows the null being
    // written back. The loaded value and the stored value are therefore kept separately.
    EXPECT_EQ(loaded->clipIds, std::vector<std::string>{"c1"});
}

TEST(ProjectLoading, NormalisingTwiceChangesNothing) {
    std::vector<Json> documents = {minimalProject()};
    for (const char* id : {"empty", "platformer", "topdown"}) {
        // Templates are written here without having been loaded, so the first pass still has
        // values to derive, and only the second pass is expected to change nothing.
        documents.push_back(writeProject(*createProjectFromTemplate(id)));
    }
    // Stored forms that once changed again on a second pass.
    const std::function<void(Json&)> oddities[] = {
        [](Json& d) { d["animatorControllers"] = {Json::object()}; },
        [](Json& d) { d["animatorControllers"] = {{{"id", "ctl"}, {"name", "C"}, {"states", {Json::object()}}}}; },
        [](Json& d) {
            // The clips lack a type, hold one of the wrong kind, or hold a null playback.
            d["animations"] = {{{"id", "a"}}, {{"id", "b"}, {"type", 5}}, {{"id", "c"}, {"playback", nullptr}}};
        },
        [](Json& d) { d["animations"] = {{{"id", "a"}, {"type", nullptr}, {"frames", {{{"id", "f"}}}}}}; },
    };
    for (const auto& change : oddities) {
        documents.push_back(minimalProject());
        // The change is applied to the stored copy through back(), after the push, so no reference
        // is held while the vector grows.
        change(documents.back());
    }
    for (const Json& document : documents) {
        const Json once = normalized(document);
        EXPECT_EQ(normalized(once), once) << document;
        EXPECT_EQ(normalized(once)["assets"].size(), once["assets"].size()) << "no second controller asset";
    }
}

// A store that lives only as long as the test. The map is public so that a test can plant damaged
// text directly, without going through save, which takes a real project. A missing key gives an
// empty optional, which is how a workspace that was never saved looks to load().
class MemoryStore final : public TextStore {
public:
    std::optional<std::string> get(std::string_view key) const override {
        const auto found = texts.find(std::string(key));
        return found == texts.end() ? std::nullopt : std::optional(found->second);
    }
    void set(std::string_view key, std::string_view text) override { texts[std::string(key)] = text; }
    std::map<std::string, std::string> texts;
};

TEST(ProjectStorageTest, LoadReportsFailuresWithoutThrowing) {
    MemoryStore store;
    ProjectStorage storage(store);
    // Null alone does not tell an empty store from a failed load. Callers have to ask
    // lastLoadError, which is unset when there was simply nothing to load.
    EXPECT_EQ(storage.load(), nullptr);
    EXPECT_FALSE(storage.lastLoadError());

    // The text is well-formed JSON but a list, so load() reports its own general message about the
    // local workspace.
    store.texts[std::string(ProjectStorage::kWorkspaceKey)] = "[1, 2]";
    EXPECT_EQ(storage.load(), nullptr);
    EXPECT_EQ(storage.lastLoadError(), "The local workspace is not a valid Zantu project");

    // Runs right after a failed load on purpose: only then does a successful one prove that the
    // earlier error is cleared.
    const ProjectPtr project = createStarterProject();
    storage.save(*project);
    const ProjectPtr loaded = storage.load();
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(storage.lastLoadError()) << "cleared when a load begins";
    EXPECT_EQ(loaded->id, project->id);

    // Here the document has the shape of a project and breaks one rule, so the specific message
    // from parsing is passed on unchanged.
    Json broken = minimalProject();
    broken["name"] = "";
    store.texts[std::string(ProjectStorage::kWorkspaceKey)] = writeCompactJson(broken);
    EXPECT_EQ(storage.load(), nullptr);
    EXPECT_EQ(storage.lastLoadError(), "Project name cannot be empty");
}

} // namespace
} // namespace zantu
