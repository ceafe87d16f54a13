/*
 * Supplies one fixed project for animation tests and small lookups to read the results. The
 * project is written as JSON and goes through the normal reader, so the tests work on data in the
 * form the program loads. The lookups take a project or clip and return plain pointers into it, or
 * null when nothing matches, so a result is valid only as long as the object it came from. Because
 * the text is parsed on each call, no test can see another's changes.
 */
#pragma once

// A small project for the animation command tests: two scenes, a few frame assets named in the numbered
// pattern, one property clip, one sprite clip and one controller.

#include "shared/types/assets.h"
#include "shared/types/components/animator.h"
#include "shared/types/project.h"
#include "shared/utils/json.h"

#include <gtest/gtest.h>

namespace zantu::animation_test {

// Returned as JSON so that a test can alter a field before reading it as a project. The ids in it
// are fixed and tests look things up by them, so a renamed id has to be changed there as well.
inline Json fixtureJson() {
    // Several details are uneven on purpose of coverage: the walk frames are listed 1 before 0,
    // run_2 is an image while run_1 is a sprite frame, and song_1 has a numbered name but is
    // audio. The entity "bare" names a clip that does not exist, and "animation_idle" has no
    // linked asset. In the sprite clip, 3 frames at 10 fps make the 0.3 duration, so frame_c
    // starts at 0.2, the time of the event tied to it. One transition has no source state, and one
    // state has no clip.
    return parseJson(R"({
      "schemaVersion": 1, "id": "project_1", "name": "Grove", "activeSceneId": "scene_main",
      "settings": {"width": 1280, "height": 720},
      "scenes": [
        {"schemaVersion": 1, "id": "scene_main", "name": "Main", "rootEntityIds": ["hero", "animated", "bare"],
         "entities": [
           {"id": "hero", "name": "Hero", "parentId": null, "children": [], "components": [{"type": "Transform"}]},
           {"id": "animated", "name": "Animated", "parentId": null, "children": [], "components": [
             {"type": "Transform"},
             {"type": "Animator", "controllerId": null, "clipIds": ["animation_idle", "animation_blink"],
              "defaultClipId": "animation_idle", "autoplay": false, "speed": 2}]},
           {"id": "bare", "name": "Bare", "parentId": null, "children": [], "components": [
             {"type": "Transform"},
             {"type": "Animator", "controllerId": null, "clipIds": ["animation_gone"], "defaultClipId": null}]}]},
        {"schemaVersion": 1, "id": "scene_other", "name": "Other", "rootEntityIds": ["elsewhere"],
         "entities": [{"id": "elsewhere", "name": "Elsewhere", "parentId": null, "children": [],
                       "components": [{"type": "Transform"}]}]}],
      "assetFolders": [{"id": "folder_art", "name": "Art", "parentId": null}],
      "assets": [
        {"id": "asset_sheet", "name": "hero.png", "type": "image", "mimeType": "image/png",
         "src": "data:image/png;base64,AAAA", "size": 3, "folderId": "folder_art"},
        {"id": "asset_walk_1", "name": "player_walk_1", "type": "sprite-frame",
         "mimeType": "application/x-zantu-sprite-frame", "src": "", "size": 0, "folderId": "folder_art"},
        {"id": "asset_walk_0", "name": "player_walk_0", "type": "sprite-frame",
         "mimeType": "application/x-zantu-sprite-frame", "src": "", "size": 0, "folderId": "folder_art"},
        {"id": "asset_run_1", "name": "run_1", "type": "sprite-frame",
         "mimeType": "application/x-zantu-sprite-frame", "src": "", "size": 0},
        {"id": "asset_jump_1", "name": "jump_1", "type": "sprite-frame",
         "mimeType": "application/x-zantu-sprite-frame", "src": "", "size": 0},
        {"id": "asset_run_2", "name": "run_2.png", "type": "image", "mimeType": "image/png",
         "src": "data:image/png;base64,AAAA", "size": 3},
        {"id": "asset_song_1", "name": "song_1", "type": "audio", "mimeType": "audio/ogg",
         "src": "data:audio/ogg;base64,AAAA", "size": 3},
        {"id": "asset_flap", "name": "Flap.anim", "type": "animation", "mimeType": "application/x-zantu-animation",
         "src": "", "size": 0, "animationClipId": "animation_flap"},
        {"id": "asset_hero_controller", "name": "Hero.controller", "type": "animator-controller",
         "mimeType": "application/x-zantu-animator-controller", "src": "", "size": 0,
         "animatorControllerId": "animator_controller_hero"}],
      "animations": [
        {"id": "animation_idle", "name": "Idle", "duration": 0.8, "loop": true, "speed": 1, "tracks": []},
        {"id": "animation_flap", "name": "Flap", "duration": 0.3, "loop": true, "speed": 1, "tracks": [],
         "type": "sprite", "fps": 10, "playback": "loop",
         "frames": [{"id": "frame_a", "spriteAssetId": "asset_walk_0"},
                    {"id": "frame_b", "spriteAssetId": "asset_walk_1"},
                    {"id": "frame_c", "spriteAssetId": "asset_sheet"}],
         "events": [{"id": "event_free", "name": "swoosh", "time": 0.05},
                    {"id": "event_on_c", "name": "land", "time": 0.2, "frameId": "frame_c"}]}],
      "animatorControllers": [
        {"id": "animator_controller_hero", "name": "Hero", "defaultStateId": "state_idle",
         "parameters": [{"id": "param_speed", "name": "speed", "type": "float", "defaultValue": 0.5},
                        {"id": "param_jump", "name": "jump", "type": "trigger", "defaultValue": false}],
         "states": [{"id": "state_idle", "name": "Idle", "clipId": "animation_idle", "speed": 1,
                     "position": {"x": 220, "y": 100}},
                    {"id": "state_flap", "name": "Flap", "clipId": "animation_flap", "speed": 1,
                     "position": {"x": 400, "y": 100}},
                    {"id": "state_rest", "name": "Rest", "clipId": null, "speed": 1,
                     "position": {"x": 580, "y": 100}}],
         "transitions": [
           {"id": "tr_idle_flap", "fromStateId": "state_idle", "toStateId": "state_flap", "hasExitTime": false,
            "exitTime": 1, "duration": 0, "conditions": [
              {"id": "cond_speed", "parameterId": "param_speed", "operator": "greater", "value": 0.1},
              {"id": "cond_jump", "parameterId": "param_jump", "operator": "set", "value": true}]},
           {"id": "tr_any_rest", "fromStateId": null, "toStateId": "state_rest", "hasExitTime": true,
            "exitTime": 1, "duration": 0, "conditions": [
              {"id": "cond_speed_low", "parameterId": "param_speed", "operator": "less", "value": 0.05}]},
           {"id": "tr_flap_idle", "fromStateId": "state_flap", "toStateId": "state_idle", "hasExitTime": true,
            "exitTime": 1, "duration": 0, "conditions": []}]}],
      "prefabs": []
    })");
}

// Each call builds a separate project, so two results never share a pointer, even though their
// contents match.
inline ProjectPtr fixtureProject() {
    return readProject(fixtureJson());
}

// Finds a clip of either kind by its id. The project owns the clip, so the caller must keep the
// project alive while using the pointer.
inline const AnimationClip* clipOf(const ProjectPtr& project, std::string_view id) {
    for (const auto& clip : project->animations) {
        if (clip->id == id) {
            return clip.get();
        }
    }
    return nullptr;
}

// Searches by the controller's own id, such as "animator_controller_hero"; the id of its asset is
// a different one and gives null here.
inline const AnimatorController* controllerOf(const ProjectPtr& project, std::string_view id) {
    for (const auto& controller : project->animatorControllers) {
        if (controller->id == id) {
            return controller.get();
        }
    }
    return nullptr;
}

// Searches by the asset's own id. To get from a clip or controller to its asset, use companionOf
// instead.
inline const AssetData* assetOf(const ProjectPtr& project, std::string_view id) {
    for (const auto& asset : project->assets) {
        if (asset->id == id) {
            return asset.get();
        }
    }
    return nullptr;
}

/// The asset linked to a clip or controller.
inline const AssetData* companionOf(const ProjectPtr& project, std::string_view linkedId) {
    // Both link fields are tried on each asset and the first match wins. "animation_flap" leads to
    // asset_flap, while "animation_idle" gives null because no asset links to it.
    for (const auto& asset : project->assets) {
        if (asset->animationClipId == linkedId || asset->animatorControllerId == linkedId) {
            return asset.get();
        }
    }
    return nullptr;
}

/// The first Animator of an entity of a scene, or null.
inline const AnimatorComponent* animatorOf(const ProjectPtr& project, std::string_view sceneId,
                                           std::string_view entityId) {
    const SceneData* scene = project->findScene(sceneId);
    // A missing scene or entity gives null just as an entity without an Animator does, so a test
    // that expects null should make sure that the ids are right. In the fixture, "hero" exists but
    // has no Animator.
    const EntityData* entity = scene ? scene->findEntity(entityId) : nullptr;
    return entity ? entity->component<AnimatorComponent>() : nullptr;
}

// Lists the frames' asset ids in playing order, so one comparison checks both content and order.
// For the fixture's Flap clip that is asset_walk_0, asset_walk_1, asset_sheet.
inline std::vector<std::string> frameAssets(const AnimationClip& clip) {
    std::vector<std::string> ids;
    // A clip without frames gives an empty list. The loop runs over a temporary copy, which lives
    // until the loop ends, and the ids are copied out of it.
    for (const auto& frame : clip.frames.value_or(std::vector<SpriteAnimationFrame>{})) {
        ids.push_back(frame.spriteAssetId);
    }
    return ids;
}

// Gives the ids in stored order without sorting by time, so it also shows where a command put a
// new event. A clip with no event list and one with an empty list look the same here.
inline std::vector<std::string> eventIds(const AnimationClip& clip) {
    std::vector<std::string> ids;
    for (const auto& marker : clip.events.value_or(std::vector<AnimationEventMarker>{})) {
        ids.push_back(marker.id);
    }
    return ids;
}

inline const AnimationEventMarker* eventOf(const AnimationClip& clip, std::string_view id) {
    // Loops over the clip's own list, not over a value_or copy as above, because the returned
    // pointer must still be valid after the function ends.
    if (clip.events) {
        for (const auto& marker : *clip.events) {
            if (marker.id == id) {
                return &marker;
            }
        }
    }
    return nullptr;
}

/// The project written as JSON, to show that a command left its input untouched.
inline Json snapshot(const ProjectPtr& project) {
    // Take one before the command and one after it and compare the two. The JSON is a separate
    // value, so later changes to the project cannot reach it.
    return writeProject(*project);
}

} // namespace zantu::animation_test
