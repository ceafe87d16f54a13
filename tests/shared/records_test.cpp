/*
 * Checks how project documents turn into typed records and back into JSON. A sample document is
 * read with readProject, inspected through typed fields and written again, and the result is
 * compared with the input so that no key gets lost. Further tests cover defaults for bad input,
 * the exact text of the writers, access to fields by name, and cloned components. Wrongly shaped
 * input must still give a usable project.
 */
#include "shared/types/components/camera.h"
#include "shared/types/components/transform.h"
#include "shared/types/project.h"
#include "shared/utils/json.h"

#include <gtest/gtest.h>

namespace zantu {
namespace {

// The sample mixes typed fields with extra keys at several levels, such as futureTopLevel,
// pluginSetting, note, custom and gizmo, and a component of type FutureThing. The round trip has
// to carry them all, so a key added here is covered without further code.
Json projectJson() {
    return parseJson(R"({
      "schemaVersion": 1, "id": "project_1", "name": "Demo", "activeSceneId": "scene_1",
      "futureTopLevel": {"keep": [1, 2, 3]},
      "settings": {"width": 1280, "height": 720, "backgroundColor": "#171c19", "gridSize": 32,
                   "layers": ["Default", "Player"], "collisionMatrix": {"Default": {"Player": false}},
                   "pluginSetting": true},
      "input": {"actions": [{"name": "Jump", "bindings": [
          {"kind": "key", "code": "Space"},
          {"kind": "gamepad-axis", "gamepad": 0, "axis": 1, "direction": -1, "threshold": 0.5, "note": "x"}]}]},
      "scenes": [{"schemaVersion": 1, "id": "scene_1", "name": "Main", "rootEntityIds": ["entity_a"],
                  "entities": [{"id": "entity_a", "name": "A", "enabled": true, "parentId": null, "children": [],
                                "tags": [], "layer": "Default", "custom": 7,
                                "components": [
                                  {"type": "Transform", "enabled": true, "position": {"x": 1.5, "y": -2},
                                   "rotation": 0, "scale": {"x": 1, "y": 1}, "gizmo": "kept"},
                                  {"type": "FutureThing", "enabled": false, "id": "f1", "payload": {"a": 1}},
                                  {"type": "Camera2D", "enabled": true, "zoom": 2, "viewport": {"x": 640, "y": 360},
                                   "primary": true, "followTargetId": null, "followSmoothing": 8,
                                   "bounds": {"enabled": false, "min": {"x": -1000, "y": -600},
                                              "max": {"x": 1000, "y": 600}}}]}]}],
      "assets": [{"id": "asset_1", "name": "hero.png", "src": "data:image/png;base64,AAAA"}],
      "animations": [], "animatorControllers": [], "prefabs": []
    })");
}

/// Whether every key and value of `original` stands in `written` (which may add defaulted fields).
bool keepsEverything(const Json& written, const Json& original, const std::string& path = "") {
    if (original.is_object()) {
        if (!written.is_object()) {
            ADD_FAILURE() << path << " is no longer an object";
            return false;
        }
        bool kept = true;
        for (auto it = original.begin(); it != original.end(); ++it) {
            const auto found = written.find(it.key());
            if (found == written.end()) {
                ADD_FAILURE() << path << "/" << it.key() << " was dropped";
                kept = false;
            } else {
                // The recursive call stands left of && so that it still runs once kept is false.
                // One run then reports all the differences among the keys, not just the first.
                kept = keepsEverything(*found, it.value(), path + "/" + it.key()) && kept;
            }
        }
        return kept;
    }
    if (original.is_array()) {
        // Defaults may add keys to an object but not elements to an array: lengths must match, and
        // elements are compared position by position.
        if (!written.is_array() || written.size() != original.size()) {
            ADD_FAILURE() << path << " changed length";
            return false;
        }
        bool kept = true;
        for (std::size_t i = 0; i < original.size(); ++i) {
            kept = keepsEverything(written[i], original[i], path + "/" + std::to_string(i)) && kept;
        }
        return kept;
    }
    if (written != original) {
        ADD_FAILURE() << path << ": " << written.dump() << " instead of " << original.dump();
        return false;
    }
    return true;
}

TEST(Records, RoundTripKeepsEveryKeyIncludingUnknownOnes) {
    const Json original = projectJson();
    const Json written = writeProject(*readProject(original));
    // This comparison goes one way because the first write may add defaulted fields. The written
    // form already holds them, so the second round can demand full equality.
    EXPECT_TRUE(keepsEverything(written, original));
    // Reading what was written changes nothing more.
    EXPECT_EQ(writeProject(*readProject(written)), written);
}

TEST(Records, TypedFieldsAreReadFromTheDocument) {
    const ProjectPtr project = readProject(projectJson());
    ASSERT_EQ(project->scenes.size(), 1u);
    const SceneData& scene = *project->scenes[0];
    const EntityData* entity = scene.findEntity("entity_a");
    ASSERT_NE(entity, nullptr);
    EXPECT_FALSE(entity->parentId.has_value());
    ASSERT_NE(entity->transform(), nullptr);
    EXPECT_EQ(entity->transform()->position, (Vector2{1.5, -2}));
    const auto* camera = entity->component<Camera2DComponent>();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->zoom, 2);
    // The component of the unfamiliar type keeps its place between Transform and Camera2D, along
    // with its type name and its enabled flag.
    EXPECT_EQ(entity->components[1]->type(), "FutureThing");
    EXPECT_FALSE(entity->components[1]->enabled);
    EXPECT_EQ(project->input.actions[0].bindings[1].threshold, 0.5);
    // The matrix in the sample holds Default to Player as false, while the query asks for Player
    // and Default. The lookup has to honour an entry in either order.
    EXPECT_FALSE(layersCanCollide(project->settings, "Player", "Default"));
}

TEST(Records, MissingAndWrongTypedFieldsTakeDefaults) {
    // The text zoom and the numeric viewport have the wrong type, while enabled and primary are
    // absent. Both cases end in the default value instead of an error.
    const ComponentPtr component = readComponent(parseJson(R"({"type": "Camera2D", "zoom": "big", "viewport": 5})"));
    const auto* camera = componentAs<Camera2DComponent>(component.get());
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->zoom, 1);
    EXPECT_EQ(camera->viewport, (Vector2{1280, 720}));
    EXPECT_TRUE(camera->enabled);
    EXPECT_TRUE(camera->primary);
}

TEST(Records, NumbersAreWrittenAsTheDocumentWritesThem) {
    TransformComponent transform;
    transform.rotation = 90.0;
    // Negative zero has to come out as plain 0, and the whole number 90.0 as 90 without a
    // fraction.
    transform.position = {0.25, -0.0};
    const Json json = writeComponent(transform);
    EXPECT_EQ(writeCompactJson(json),
              R"({"enabled":true,"position":{"x":0.25,"y":0},"rotation":90,"scale":{"x":1,"y":1},"type":"Transform"})");
}

TEST(Records, WriterIndentsSortsAndEndsWithALineFeed) {
    // Keys are sorted, so a comes before b although the input has them the other way round. Nested
    // levels indent by two spaces, and even a one-element array is spread over several lines.
    EXPECT_EQ(writeJson(parseJson(R"({"b": [1], "a": {"d": 1, "c": 2}})")),
              "{\n  \"a\": {\n    \"c\": 2,\n    \"d\": 1\n  },\n  \"b\": [\n    1\n  ]\n}\n");
}

TEST(Records, ReflectionReadsAndWritesFieldsByName) {
    const ComponentType* type = findComponentType("Camera2D");
    ASSERT_NE(type, nullptr);
    const FieldInfo* zoom = type->fields->find("zoom");
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->meta.step, 0.1);
    EXPECT_TRUE(type->fields->find("followTargetId")->meta.entityReference);
    // The type name is no reflected field, so it cannot be found or changed through the field
    // list, although the writer puts it into the JSON.
    EXPECT_EQ(type->fields->find("type"), nullptr);

    // The cast is unchecked. It holds because type was looked up as Camera2D, so create returns
    // that component.
    auto camera = std::static_pointer_cast<Camera2DComponent>(type->create());
    EXPECT_TRUE(zoom->set(camera.get(), 3));
    EXPECT_EQ(camera->zoom, 3);
    // A value of the wrong type is refused with false and leaves the field as it was, here at the
    // 3 set before.
    EXPECT_FALSE(zoom->set(camera.get(), "three"));
    EXPECT_EQ(camera->zoom, 3);
    EXPECT_EQ(zoom->get(camera.get()), Json(3));
    // A follow target that is not set reads as JSON null, not as an empty string.
    EXPECT_EQ(type->fields->find("followTargetId")->get(camera.get()), Json(nullptr));
}

TEST(Records, FieldOrderFollowsTheDeclaration) {
    std::vector<std::string> names;
    for (const auto& field : componentTypeOf<TransformComponent>().fields->fields) {
        names.push_back(field.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"enabled", "position", "rotation", "scale"}));
}

TEST(Records, EditedCopiesLeaveTheOriginalUntouched) {
    const ComponentPtr original = readComponent(parseJson(R"({"type": "Transform", "extra": 1})"));
    auto copy = std::static_pointer_cast<TransformComponent>(original->clone());
    copy->rotation = 45;
    // Unknown keys belong to the clone as much as typed fields do: setting extra to 2 here must
    // leave the 1 in the original.
    copy->unknownKeys.set("extra", 2);
    EXPECT_EQ(componentAs<TransformComponent>(original.get())->rotation, 0);
    EXPECT_EQ(*original->unknownKeys.find("extra"), Json(1));
    EXPECT_EQ(*copy->unknownKeys.find("extra"), Json(2));
}

TEST(Records, NonObjectValuesDoNotCrashTheReader) {
    // These texts are valid JSON of the wrong shape. The last one hides the bad values deeper, as
    // scenes that are null or 5 and an entity that is 7.
    for (const char* text : {"null", "[]", "5", "\"x\"", R"({"scenes": [null, 5, {"entities": [7]}]})"}) {
        SCOPED_TRACE(text);
        // The project is dereferenced below without a check, so readProject has to return a record
        // for these inputs too, not a null pointer.
        const ProjectPtr project = readProject(parseJson(text));
        EXPECT_NO_THROW(writeProject(*project));
    }
}

} // namespace
} // namespace zantu
