/*
 * Checks what deleting assets does to the rest of a project. referenceProject builds JSON in which
 * scenes, prefabs, clips and controllers point at assets; projectWith turns it into a project,
 * deleteAsset or deleteAssets returns an AssetEdit holding the resulting one, and writeProject
 * turns that back into JSON for the assertions. The helpers component and valueOf pick single
 * references out of the written form. The last two tests compare pointers instead, since an edit
 * is expected to reuse records it did not have to change.
 */
#include "engine/assets/assetCommands.h"

#include "assetTestSupport.h"

#include <gtest/gtest.h>

namespace zantu {
namespace {

using assettest::frameAssetJson;
using assettest::imageAssetJson;
using assettest::projectWith;

// The keys in extra are merged last, so they add to the defaults or replace them. The animation
// and controller assets use this to carry the id of their clip or controller.
Json asset(const std::string& id, const std::string& type, Json extra = Json::object()) {
    Json json = {{"id", id}, {"name", id + ".file"}, {"type", type}, {"mimeType", "x/y"}, {"src", ""}, {"size", 0}};
    json.update(extra);
    return json;
}

// Taken by value because a Transform is put in front. The positions given by the caller shift by
// one, so look components up by type, not by index.
Json entity(const std::string& id, Json components) {
    components.insert(components.begin(), Json{{"type", "Transform"}, {"enabled", true}});
    return {{"id", id},     {"name", id},       {"enabled", true}, {"parentId", nullptr},
            {"children", Json::array()}, {"components", components}};
}

// Every kind of reference the deletion clears, and some it must leave alone. "asset_keep" names an asset
// that is not deleted.
Json referenceProject() {
    // Thirteen records. frame_a and frame_b are cut from asset_hero, so deleting that one image
    // removes three of them and leaves ten.
    const Json assets = Json::array({
        imageAssetJson("asset_hero", "hero.png", 64, 32),
        frameAssetJson("frame_a", "hero_0", "asset_hero"),
        frameAssetJson("frame_b", "hero_1", "asset_hero"),
        imageAssetJson("asset_keep", "keep.png", 8, 8),
        frameAssetJson("frame_keep", "keep_0", "asset_keep"),
        imageAssetJson("asset_tiles", "tiles.png", 32, 32),
        asset("asset_song", "audio"),
        asset("asset_script", "script"),
        asset("asset_ai", "script"),
        asset("asset_mat", "physics-material"),
        asset("asset_font", "font"),
        asset("asset_anim", "animation", {{"animationClipId", "clip_walk"}}),
        asset("asset_ctrl", "animator-controller", {{"animatorControllerId", "ctrl_main"}}),
    });
    const Json sceneEntities = Json::array({
        entity("e_sprite",
               {{{"type", "SpriteRenderer"}, {"enabled", true}, {"assetId", "frame_a"}},
                {{"type", "BoxCollider2D"}, {"enabled", true}, {"id", "collider_1"}, {"materialId", "asset_mat"}},
                {{"type", "ParticleEmitter"}, {"enabled", true}, {"assetId", "asset_hero"}},
                {{"type", "TextRenderer"}, {"enabled", true}, {"fontAssetId", "asset_font"}}}),
        entity("e_world",
               {{{"type", "AudioSource"}, {"enabled", true}, {"assetId", "asset_song"}},
                {{"type", "Tilemap"},
                 {"enabled", true},
                 {"tilesetAssetId", "asset_tiles"},
                 {"layers", Json::array({{{"id", "tile_layer_1"}, {"tilesetAssetId", "asset_tiles"}},
                                         {{"id", "tile_layer_2"}, {"tilesetAssetId", "asset_keep"}}})}},
                {{"type", "Script"},
                 {"enabled", true},
                 {"id", "script_1"},
                 {"scriptAssetId", "asset_script"},
                 {"properties", {{"target", "asset_hero"}, {"speed", 3}}}},
                {{"type", "Script"},
                 {"enabled", true},
                 {"id", "script_2"},
                 {"scriptAssetId", "asset_ai"},
                 {"properties", {{"texture", "frame_b"}, {"other", "asset_keep"}, {"speed", 3}}}}}),
        entity("e_animated",
               {{{"type", "Animator"},
                 {"enabled", true},
                 {"controllerId", "ctrl_main"},
                 {"clipIds", Json::array({"clip_walk", "clip_idle"})},
                 {"defaultClipId", "clip_walk"}}}),
    });
    const Json prefabEntities = Json::array({
        entity("p_root",
               {{{"type", "SpriteRenderer"}, {"enabled", true}, {"assetId", "asset_hero"}},
                {{"type", "Animator"},
                 {"enabled", true},
                 {"controllerId", "ctrl_main"},
                 {"clipIds", Json::array({"clip_walk"})},
                 {"defaultClipId", "clip_walk"}}}),
    });
    // clip_walk shows only frame_a, so deleting asset_hero empties it. clip_idle mixes deleted and
    // kept frames, and its track holds a frame that goes, an asset that stays and a plain number.
    const Json clips = Json::array({
        {{"id", "clip_walk"},
         {"name", "Walk"},
         {"frames", Json::array({{{"id", "f1"}, {"spriteAssetId", "frame_a"}}})}},
        {{"id", "clip_idle"},
         {"name", "Idle"},
         {"frames", Json::array({{{"id", "f1"}, {"spriteAssetId", "frame_a"}},
                                 {{"id", "f2"}, {"spriteAssetId", "frame_keep"}},
                                 {{"id", "f3"}, {"spriteAssetId", "frame_b"}}})},
         {"tracks", Json::array({{{"id", "track_1"},
                                  {"property", "sprite.assetId"},
                                  {"keyframes", Json::array({{{"id", "k1"}, {"time", 0}, {"value", "frame_b"}},
                                                             {{"id", "k2"}, {"time", 1}, {"value", "asset_keep"}},
                                                             {{"id", "k3"}, {"time", 2}, {"value", 3}}})}}})}},
    });
    // asset_ctrl names ctrl_main, so that controller goes with it. No asset names ctrl_other,
    // which survives and shows what becomes of a state whose clip is gone.
    const Json controllers = Json::array({
        {{"id", "ctrl_main"}, {"name", "Main"}, {"states", Json::array()}},
        {{"id", "ctrl_other"},
         {"name", "Other"},
         {"states", Json::array({{{"id", "s1"}, {"clipId", "clip_walk"}}, {{"id", "s2"}, {"clipId", "clip_idle"}}})}},
    });
    return {{"assets", assets},
            {"scenes", Json::array({{{"schemaVersion", 1},
                                     {"id", "scene_1"},
                                     {"name", "Main"},
                                     {"entities", sceneEntities},
                                     {"rootEntityIds", Json::array({"e_sprite", "e_world", "e_animated"})}}})},
            {"prefabs", Json::array({{{"id", "prefab_1"}, {"name", "Hero"}, {"rootEntityId", "p_root"},
                                      {"entities", prefabEntities}}})},
            {"animations", clips},
            {"animatorControllers", controllers}};
}

// The written form of a component of a scene entity (or prefab entity).
Json component(const Json& entities, const std::string& entityId, const std::string& type, int nth = 0) {
    for (const Json& e : entities) {
        if (e["id"] != entityId) {
            continue;
        }
        for (const Json& c : e["components"]) {
            // nth is lowered only on a type match, because && skips its right side otherwise. With
            // nth = 1 and two Scripts, the first compares 1 with 0 and leaves 0, and the second
            // then matches.
            if (c["type"] == type && nth-- == 0) {
                return c;
            }
        }
    }
    // Reached when the entity is absent or has too few components of that type. The exception
    // fails the running test and names both.
    throw std::runtime_error("no " + type + " on " + entityId);
}

// A key's value, null when absent (a record type may leave an empty optional reference out).
Json valueOf(const Json& object, const std::string& key) {
    // An absent key and a stored null give the same result, so the is_null checks accept either
    // form of a cleared reference. The argument must be a JSON object, as value throws on other
    // types.
    return object.value(key, Json());
}

std::vector<std::string> assetIds(const Json& project) {
    std::vector<std::string> ids;
    for (const Json& a : project["assets"]) {
        ids.push_back(a["id"]);
    }
    return ids;
}

TEST(DeleteAsset, DeletingAnImageTakesItsFramesAndTheirUses) {
    const ProjectPtr project = projectWith(referenceProject());
    // Taken before the edit, so that the last assertion can show the input was left alone.
    const Json before = writeProject(*project);
    const AssetEdit edit = deleteAsset(project, "asset_hero");
    const Json after = writeProject(*edit.project);
    const Json& entities = after["scenes"][0]["entities"];

    const auto ids = assetIds(after);
    for (const char* gone : {"asset_hero", "frame_a", "frame_b"}) {
        EXPECT_EQ(std::find(ids.begin(), ids.end(), gone), ids.end()) << gone;
    }
    EXPECT_EQ(ids.size(), 10u);
    // This renderer names frame_a, not the image, so the frames removed along with the image have
    // to be cleared from components too.
    EXPECT_TRUE(valueOf(component(entities, "e_sprite", "SpriteRenderer"), "assetId").is_null());
    // f1 and f3 showed deleted frames and are dropped whole. The extra parentheses keep the commas
    // inside the braces from splitting the macro arguments.
    EXPECT_EQ(after["animations"][1]["frames"], (Json::array({{{"id", "f2"}, {"spriteAssetId", "frame_keep"}}})));
    // A clip that loses its last frame stays, with an empty list, because its own animation asset
    // was not deleted.
    EXPECT_TRUE(after["animations"][0]["frames"].empty());
    ASSERT_TRUE(edit.console.has_value());
    EXPECT_EQ(edit.console->message, "hero.png removed");
    EXPECT_EQ(edit.historyKey, "asset:delete:asset_hero");
    EXPECT_EQ(writeProject(*project), before) << "the input project is untouched";
}

TEST(DeleteAsset, EveryListedReferenceIsCleared) {
    const ProjectPtr project = projectWith(referenceProject());
    const std::vector<std::string> ids = {"asset_hero", "asset_mat",  "asset_song", "asset_script",
                                          "asset_tiles", "asset_anim", "asset_ctrl", "asset_hero", "nothing"};
    const AssetEdit edit = deleteAssets(project, ids);
    ASSERT_TRUE(edit.console.has_value());
    // Nine ids were passed, but the repeated asset_hero and the unknown id add nothing, which
    // gives seven. The two frames removed with asset_hero are not counted either.
    EXPECT_EQ(edit.console->message, "7 assets removed");
    // Unlike the message, the key is built from the ids as passed, with the duplicate and the
    // unknown one.
    EXPECT_EQ(edit.historyKey, "asset:delete-many:asset_hero:asset_mat:asset_song:asset_script:asset_tiles:"
                               "asset_anim:asset_ctrl:asset_hero:nothing");
    const Json after = writeProject(*edit.project);
    const Json& entities = after["scenes"][0]["entities"];

    EXPECT_EQ(assetIds(after), (std::vector<std::string>{"asset_keep", "frame_keep", "asset_ai", "asset_font"}));
    EXPECT_TRUE(valueOf(component(entities, "e_sprite", "SpriteRenderer"), "assetId").is_null());
    EXPECT_TRUE(valueOf(component(entities, "e_sprite", "BoxCollider2D"), "materialId").is_null());
    // The id stays although its asset is gone, so a ParticleEmitter can end up naming an asset
    // that no longer exists.
    EXPECT_EQ(valueOf(component(entities, "e_sprite", "ParticleEmitter"), "assetId"), "asset_hero")
        << "not a listed field";
    EXPECT_EQ(valueOf(component(entities, "e_sprite", "TextRenderer"), "fontAssetId"), "asset_font");
    EXPECT_TRUE(valueOf(component(entities, "e_world", "AudioSource"), "assetId").is_null());

    const Json tilemap = component(entities, "e_world", "Tilemap");
    EXPECT_TRUE(valueOf(tilemap, "tilesetAssetId").is_null());
    // Each layer has its own tileset reference and is judged by itself, so the second one keeps
    // asset_keep.
    EXPECT_TRUE(valueOf(tilemap["layers"][0], "tilesetAssetId").is_null());
    EXPECT_EQ(tilemap["layers"][1]["tilesetAssetId"], "asset_keep");

    const Json deletedScript = component(entities, "e_world", "Script", 0);
    EXPECT_TRUE(valueOf(deletedScript, "scriptAssetId").is_null());
    // Losing the script empties the whole property set, even speed, which refers to no asset.
    EXPECT_EQ(deletedScript["properties"], Json::object());
    const Json otherScript = component(entities, "e_world", "Script", 1);
    EXPECT_EQ(otherScript["scriptAssetId"], "asset_ai");
    // A script that stays keeps its property keys. The match is by value: texture held frame_b,
    // which went with asset_hero, and becomes null.
    EXPECT_EQ(otherScript["properties"], (Json{{"texture", nullptr}, {"other", "asset_keep"}, {"speed", 3}}));

    // The clip of the deleted .anim asset and the controller of the deleted .controller asset go too.
    const Json animator = component(entities, "e_animated", "Animator");
    EXPECT_TRUE(valueOf(animator, "controllerId").is_null());
    EXPECT_EQ(animator["clipIds"], Json::array({"clip_idle"}));
    // The default was clip_walk, which is gone, so it moves to the clip that is left.
    EXPECT_EQ(animator["defaultClipId"], "clip_idle");
    ASSERT_EQ(after["animations"].size(), 1u);
    EXPECT_EQ(after["animations"][0]["id"], "clip_idle");
    const Json& keys = after["animations"][0]["tracks"][0]["keyframes"];
    // A keyframe is not dropped as a clip frame is: k1 stays first with its value cleared, and k2
    // and k3 keep their positions.
    EXPECT_TRUE(valueOf(keys[0], "value").is_null());
    EXPECT_EQ(keys[1]["value"], "asset_keep");
    EXPECT_EQ(keys[2]["value"], 3);
    ASSERT_EQ(after["animatorControllers"].size(), 1u);
    EXPECT_TRUE(valueOf(after["animatorControllers"][0]["states"][0], "clipId").is_null());
    EXPECT_EQ(after["animatorControllers"][0]["states"][1]["clipId"], "clip_idle");

    // Prefab entities lose their asset references; their animators are left as they are.
    const Json& prefabEntities = after["prefabs"][0]["entities"];
    EXPECT_TRUE(valueOf(component(prefabEntities, "p_root", "SpriteRenderer"), "assetId").is_null());
    EXPECT_EQ(valueOf(component(prefabEntities, "p_root", "Animator"), "controllerId"), "ctrl_main");
}

TEST(DeleteAsset, ADefaultClipWithNoClipLeftBecomesNull) {
    Json json = referenceProject();
    // No asset in referenceProject names clip_idle. With this one added, both clips of the
    // animator can be deleted in one call, which leaves none to fall back on.
    json["assets"].push_back(asset("asset_idle", "animation", {{"animationClipId", "clip_idle"}}));
    const std::vector<std::string> ids = {"asset_anim", "asset_idle"};
    const Json after = writeProject(*deleteAssets(projectWith(json), ids).project);
    const Json animator = component(after["scenes"][0]["entities"], "e_animated", "Animator");
    EXPECT_EQ(animator["clipIds"], Json::array());
    EXPECT_TRUE(valueOf(animator, "defaultClipId").is_null());
    EXPECT_TRUE(after["animations"].empty());
}

TEST(DeleteAsset, NothingToDeleteChangesNothing) {
    const ProjectPtr project = projectWith(referenceProject());
    const AssetEdit missing = deleteAsset(project, "nothing");
    // Compares pointers: when no id is found the same project comes back, so a caller can tell
    // that nothing happened.
    EXPECT_EQ(missing.project, project);
    EXPECT_FALSE(missing.console.has_value());
    const std::vector<std::string> none = {"nothing", "nothing"};
    EXPECT_EQ(deleteAssets(project, none).project, project);
}

TEST(DeleteAsset, UntouchedRecordsStayShared) {
    const ProjectPtr project = projectWith(referenceProject());
    const AssetEdit edit = deleteAsset(project, "asset_font");
    // e_sprite does name asset_font in its TextRenderer, but fontAssetId is not cleared on
    // deletion, so the scene needs no copy and the pointer stays equal.
    EXPECT_EQ(edit.project->scenes[0], project->scenes[0]) << "no scene referred to the font through a listed field";
    EXPECT_EQ(edit.project->prefabs[0], project->prefabs[0]);
    EXPECT_EQ(edit.project->animations[0], project->animations[0]);

    const AssetEdit song = deleteAsset(project, "asset_song");
    const SceneData& before = *project->scenes[0];
    const SceneData& after = *song.project->scenes[0];
    EXPECT_EQ(after.entities[0], before.entities[0]);
    // Of the three entities only e_world plays the song, so it alone is replaced, within a new
    // scene that shares the others.
    EXPECT_NE(after.entities[1], before.entities[1]);
    EXPECT_EQ(after.findEntity("e_animated"), before.entities[2].get());
}

} // namespace
} // namespace zantu
