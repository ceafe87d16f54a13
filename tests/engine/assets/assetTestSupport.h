#pragma once

// Small helpers shared by the asset tests: fixture files and projects built from JSON.

#include "engine/assets/AssetLoader.h"
#include "shared/types/project.h"
#include "shared/utils/file.h"
#include "shared/utils/json.h"

#include <filesystem>
#include <string>

namespace zantu::assettest {

/// The path of a file in the fixtures folder beside this header. The folder comes from the build (a
/// compiler cache may make __FILE__ relative to the build folder, which the tests do not run in).
inline std::filesystem::path fixturePath(const std::string& name) {
    return std::filesystem::path(ZANTU_ASSET_FIXTURES) / name;
}

/// The bytes of a fixture file.
inline std::string fixtureBytes(const std::string& name) {
    return readFile(fixturePath(name));
}

/// A fixture file as the file picker hands it over.
inline AssetFile fixtureFile(const std::string& name, const std::string& mimeType) {
    return {name, mimeType, fixtureBytes(name)};
}

/// A project with one empty scene, and whatever else the JSON object `extra` sets at the top level.
inline ProjectPtr projectWith(const Json& extra = Json::object()) {
    Json json = {{"schemaVersion", 1},
                 {"id", "project_1"},
                 {"name", "Demo"},
                 {"activeSceneId", "scene_1"},
                 {"settings", Json::object()},
                 {"input", Json::object()},
                 {"scenes", Json::array({{{"schemaVersion", 1},
                                          {"id", "scene_1"},
                                          {"name", "Main"},
                                          {"entities", Json::array()},
                                          {"rootEntityIds", Json::array()}}})},
                 {"assets", Json::array()},
                 {"animations", Json::array()},
                 {"animatorControllers", Json::array()},
                 {"prefabs", Json::array()}};
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        json[it.key()] = it.value();
    }
    return readProject(json);
}

/// An image asset record of the given size, as an import makes it (without its bytes).
inline Json imageAssetJson(const std::string& id, const std::string& name, int width, int height,
                           const Json& folderId = nullptr) {
    return {{"id", id},         {"name", name},     {"type", "image"}, {"mimeType", "image/png"},
            {"src", ""},        {"size", 0},        {"width", width},  {"height", height},
            {"folderId", folderId}};
}

/// A sprite-frame asset record cut from an image.
inline Json frameAssetJson(const std::string& id, const std::string& name, const std::string& imageId,
                           const Json& folderId = nullptr) {
    return {{"id", id},
            {"name", name},
            {"type", "sprite-frame"},
            {"mimeType", "application/x-zantu-sprite-frame"},
            {"src", ""},
            {"size", 0},
            {"width", 8},
            {"height", 8},
            {"folderId", folderId},
            {"spriteFrame",
             {{"sourceAssetId", imageId},
              {"rect", {{"x", 0}, {"y", 0}, {"width", 8}, {"height", 8}}},
              {"pivot", {{"x", 0.5}, {"y", 0.5}}},
              {"border", {{"left", 0}, {"top", 0}, {"right", 0}, {"bottom", 0}}}}}};
}

/// A folder record.
inline Json folderJson(const std::string& id, const std::string& name, const Json& parentId = nullptr) {
    return {{"id", id}, {"name", name}, {"parentId", parentId}};
}

} // namespace zantu::assettest
