/*
 * Checks how references between entities are rewritten when a group of entities is copied.
 * remapEntityReferences takes a component list and a map from old ids to copied ids; a reference
 * found in the map follows the copy, and one pointing outside the map is kept. Components that
 * need no change are returned as the same shared objects, and changed ones are replaced by new
 * objects. Script properties are loosely typed, so an optional ScriptPropertyKinds callback tells
 * which of them are references. The last test runs the same rules through Scene::duplicate.
 */
#include "engine/components/remapEntityReferences.h"

#include "engine/core/Scene.h"
#include "shared/types/components/camera.h"
#include "shared/types/components/dialogue.h"
#include "shared/types/components/script.h"
#include "shared/types/components/sprite.h"
#include "shared/types/components/ui_button.h"
#include "shared/utils/json.h"

#include <gtest/gtest.h>

namespace zantu {
namespace {

// Only these two entities count as copied. "entity_outside" is absent from the map on purpose, so
// it stands for a reference that must survive unchanged.
const EntityIdMap kCopied = {{"entity_a", "entity_a2"}, {"entity_b", "entity_b2"}};

TEST(RemapEntityReferences, ReferencesInsideTheSubtreeFollowTheCopies) {
    auto camera = createCamera2D();
    camera->followTargetId = "entity_a";
    auto dialogue = createDialogueBox();
    dialogue->textEntityId = "entity_a";
    dialogue->speakerEntityId = "entity_outside";
    dialogue->choicesContainerId = "entity_b";
    dialogue->choiceButtonPrefabId = "entity_a"; // a prefab id, never an entity reference
    auto button = createUIButton();
    button->navigation.up = "entity_b";
    button->navigation.left = "entity_outside";

    // The result keeps the length and order of the input, which is why the checks below can
    // address each component by index.
    const auto result = remapEntityReferences({camera, dialogue, button}, kCopied);
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(*componentAs<Camera2DComponent>(result[0].get())->followTargetId, "entity_a2");
    const auto* box = componentAs<DialogueBoxComponent>(result[1].get());
    EXPECT_EQ(*box->textEntityId, "entity_a2");
    EXPECT_EQ(*box->speakerEntityId, "entity_outside");
    EXPECT_EQ(*box->choicesContainerId, "entity_b2");
    // The value equals a key of the map and still stays, so remapping has to go by field and
    // cannot simply replace each matching string.
    EXPECT_EQ(*box->choiceButtonPrefabId, "entity_a");
    const auto* remapped = componentAs<UIButtonComponent>(result[2].get());
    EXPECT_EQ(*remapped->navigation.up, "entity_b2");
    EXPECT_EQ(*remapped->navigation.left, "entity_outside");
    // An unset reference stays unset instead of becoming an empty id.
    EXPECT_FALSE(remapped->navigation.down.has_value());

    // The originals are untouched: records are shared and never changed in place.
    EXPECT_EQ(*camera->followTargetId, "entity_a");
    EXPECT_EQ(*button->navigation.up, "entity_b");
}

TEST(RemapEntityReferences, ComponentsWithoutReferencesToTheSubtreeStayShared) {
    auto camera = createCamera2D();
    camera->followTargetId = "entity_outside";
    const std::vector<ComponentPtr> components = {createSpriteRenderer(), camera};
    const auto result = remapEntityReferences(components, kCopied);
    // These compare pointers. A camera whose target lies outside the subtree must come back as the
    // same object, not as an equal copy.
    EXPECT_EQ(result[0], components[0]);
    EXPECT_EQ(result[1], components[1]);
    // With an empty map there is nothing to rewrite, so sharing is kept here too.
    EXPECT_EQ(remapEntityReferences(components, {})[1], components[1]);
}

TEST(RemapEntityReferences, ScriptPropertiesFollowTheirKinds) {
    auto script = createScript("asset_player");
    // Three of the values are strings that match a key of the map, so only the declared kind can
    // separate a reference from plain text. The number and the object show that other JSON values
    // are accepted as well.
    script->properties = {{"target", "entity_a"},
                          {"label", "entity_b"},
                          {"undeclared", "entity_b"},
                          {"speed", 4},
                          {"offset", Json{{"x", 1}, {"y", 2}}}};
    // The callback answers per script asset and property name. Entity means remap and Other means
    // leave alone; Unknown falls back to checking whether the string is a key of the map. That is
    // why "undeclared" becomes "entity_b2" while "label" keeps "entity_b".
    const ScriptPropertyKinds kinds = [](std::string_view assetId, std::string_view name) {
        if (assetId != "asset_player") {
            return ScriptPropertyKind::Unknown;
        }
        if (name == "target") {
            return ScriptPropertyKind::Entity;
        }
        return name == "undeclared" ? ScriptPropertyKind::Unknown : ScriptPropertyKind::Other;
    };
    const auto known = remapEntityReferences({script}, kCopied, kinds);
    const auto& properties = componentAs<ScriptComponent>(known[0].get())->properties;
    EXPECT_EQ(properties.at("target"), "entity_a2");
    EXPECT_EQ(properties.at("label"), "entity_b");
    EXPECT_EQ(properties.at("undeclared"), "entity_b2");
    EXPECT_EQ(properties.at("speed"), 4);

    // Without kinds, a string that names an entity of the subtree is taken for a reference.
    const auto guessed = remapEntityReferences({script}, kCopied);
    EXPECT_EQ(componentAs<ScriptComponent>(guessed[0].get())->properties.at("label"), "entity_b2");
}

TEST(RemapEntityReferences, KindsFromTheProjectsScriptAssets) {
    auto compiled = std::make_shared<AssetData>();
    // Only this asset carries scriptProperties. A declared property that is not of type "entity"
    // gives Other, which protects its text from being remapped.
    readJson(parseJson(R"({"id":"asset_player","name":"scripts/Player.ts","type":"script",
                           "scriptProperties":[{"name":"target","label":"Target","type":"entity"},
                                               {"name":"title","label":"Title","type":"string"}]})"),
             *compiled);
    auto uncompiled = std::make_shared<AssetData>();
    readJson(parseJson(R"({"id":"asset_broken","name":"scripts/Broken.ts","type":"script"})"), *uncompiled);
    const ScriptPropertyKinds kinds = scriptPropertyKindsOf({compiled, uncompiled});
    EXPECT_EQ(kinds("asset_player", "target"), ScriptPropertyKind::Entity);
    EXPECT_EQ(kinds("asset_player", "title"), ScriptPropertyKind::Other);
    // An asset with no declared properties gives Unknown, not Other, and so does a script id that
    // is not among the assets. Their references can then still be recognised by value.
    EXPECT_EQ(kinds("asset_broken", "target"), ScriptPropertyKind::Unknown);
    EXPECT_EQ(kinds("builtin:platformer-controller", "target"), ScriptPropertyKind::Unknown);
}

// A camera rig: a root holding the camera, which follows the rig's own child; a second camera inside
// follows an entity outside the rig.
TEST(RemapEntityReferences, DuplicatingACameraRigFollowsItsOwnChild) {
    Scene scene(Scene::create("Main"));
    const std::string outside = scene.createEntity("Player")->id;
    const std::string rig = scene.createEntity("Rig")->id;
    const std::string target = scene.createEntity("Look At", rig)->id;
    auto rigCamera = createCamera2D();
    rigCamera->followTargetId = target;
    scene.updateComponent(rig, rigCamera);
    auto childCamera = createCamera2D();
    childCamera->followTargetId = outside;
    scene.updateComponent(target, childCamera);

    // The copies get new ids, so the root's camera must be pointed at the copied child. Without
    // remapping, the copy would follow the child of the original rig.
    const EntityPtr copy = scene.duplicate(rig);
    ASSERT_EQ(copy->children.size(), 1u);
    const std::string copiedTarget = copy->children[0];
    EXPECT_EQ(*copy->component<Camera2DComponent>()->followTargetId, copiedTarget);
    const EntityData* copiedChild = scene.data().findEntity(copiedTarget);
    ASSERT_NE(copiedChild, nullptr);
    // The camera on the child follows the player, who was not duplicated, so both rigs keep
    // following the same entity.
    EXPECT_EQ(*copiedChild->component<Camera2DComponent>()->followTargetId, outside);
    // The original rig still follows its own child.
    EXPECT_EQ(*scene.data().findEntity(rig)->component<Camera2DComponent>()->followTargetId, target);
}

} // namespace
} // namespace zantu
