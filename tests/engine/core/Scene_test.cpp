/*
 * Checks the editing operations of Scene and the validation that guards its constructor. A Scene
 * is built from a shared scene value, edited through method calls, and read back with serialize().
 * Entities store both their parent and their children, and the scene stores its roots, so each
 * structural edit has to keep these three in agreement. Several tests pass the edited result to a
 * new Scene, which throws SceneError if they disagree. The operation tests start from one snapshot
 * made in SetUp, and edits must leave that snapshot unchanged.
 */
#include "engine/core/Scene.h"

#include "shared/types/components/camera.h"
#include "shared/types/components/transform.h"
#include "shared/utils/json.h"

#include <gtest/gtest.h>

namespace zantu {
namespace {

/// A scene built from compact JSON, so each case shows its hierarchy at a glance.
ScenePtr sceneFromJson(const char* text) {
    // Reading does not validate the hierarchy. A broken scene can therefore be built here and is
    // refused only when a Scene is constructed from it.
    auto scene = std::make_shared<SceneData>();
    readJson(parseJson(text), *scene);
    return scene;
}

// Copies the persistent list into a plain vector so that it can be compared with an expected
// vector.
std::vector<std::string> ids(const PersistentVector<std::string>& list) {
    return list.toVector();
}

// Turns the outcome of construction into text, so valid and invalid scenes fit in one table. Only
// SceneError is caught; another kind of exception would fail the test.
std::string validationMessage(const char* text) {
    try {
        Scene scene(sceneFromJson(text));
    } catch (const SceneError& error) {
        return error.what();
    }
    return "valid";
}

const char* kT = R"({"type": "Transform"})";

// An empty parent becomes JSON null. The children argument is pasted in as raw JSON, so the caller
// supplies the quotes: R"("b")" gives ["b"], and an empty string gives []. With transform set to
// false the component list is empty.
std::string entityJson(const std::string& id, const std::string& parent, const std::string& children,
                       bool transform = true) {
    return R"({"id": ")" + id + R"(", "name": ")" + id + R"(", "enabled": true, "parentId": )" +
           (parent.empty() ? "null" : "\"" + parent + "\"") + R"(, "children": [)" + children +
           R"(], "components": [)" + (transform ? kT : "") + "]}";
}

TEST(SceneValidation, ReportsTheFirstFailureWithItsMessage) {
    struct Case {
        std::string entities;
        std::string roots;
        std::string expected;
    };
    // Some scenes break more than one rule, so the order of the checks matters. In the case with
    // x, the parents run x, a, b and back to a. The children lists are empty as well, but the
    // cycle is what gets reported. The message names x although x is not part of the loop, since
    // walking up from it never reaches a root. The last case is a sound scene, which shows that
    // the checks do not reject everything.
    const std::vector<Case> cases = {
        {entityJson("a", "", "") + "," + entityJson("a", "", ""), R"("a")", "Scene contains duplicate entity IDs"},
        {entityJson("a", "", "", false), R"("a")", "Entity a is missing Transform"},
        {entityJson("a", "ghost", ""), "", "Entity a references a missing parent"},
        {entityJson("a", "", R"("ghost")"), R"("a")", "Entity a references a missing child"},
        {entityJson("a", "", R"("b")") + "," + entityJson("b", "", ""), R"("a", "b")",
         "Entity b has an inconsistent parent relationship"},
        {entityJson("a", "b", R"("b")") + "," + entityJson("b", "a", R"("a")"), "", "Entity a contains a parent cycle"},
        {entityJson("x", "a", "") + "," + entityJson("a", "b", "") + "," + entityJson("b", "a", ""), "",
         "Entity x contains a parent cycle"},
        {entityJson("a", "a", R"("a")"), "", "Entity a contains a parent cycle"},
        {entityJson("a", "", R"("b")") + "," + entityJson("b", "a", ""), R"("a", "b")",
         "Scene contains an invalid root entity b"},
        {entityJson("a", "", ""), R"("nobody")", "Scene contains an invalid root entity nobody"},
        {entityJson("a", "", R"("b")") + "," + entityJson("b", "a", ""), R"("a")", "valid"},
    };
    for (const auto& c : cases) {
        const std::string text = R"({"entities": [)" + c.entities + R"(], "rootEntityIds": [)" + c.roots + "]}";
        SCOPED_TRACE(text);
        EXPECT_EQ(validationMessage(text.c_str()), c.expected);
    }
}

class SceneOperations : public ::testing::Test {
protected:
    // root
    //   child1
    //     grandchild
    //   child2
    void SetUp() override {
        // The Scene lives only during SetUp; what remains is the ids and the snapshot. "other" is
        // a second root, used to show that edits to one tree do not reach its neighbour.
        Scene scene(Scene::create("Level"));
        root = scene.createEntity("root")->id;
        child1 = scene.createEntity("child1", root)->id;
        grandchild = scene.createEntity("grandchild", child1)->id;
        child2 = scene.createEntity("child2", root)->id;
        other = scene.createEntity("other")->id;
        initial = scene.serialize();
    }

    // Returns a reference into the given scene, so the result must not outlive that scene. EXPECT
    // is used because the ASSERT macros cannot appear in a function that returns a value.
    const EntityData& in(const ScenePtr& scene, const std::string& id) {
        const EntityData* entity = scene->findEntity(id);
        EXPECT_NE(entity, nullptr) << id;
        return *entity;
    }

    std::string root, child1, grandchild, child2, other;
    ScenePtr initial;
};

TEST_F(SceneOperations, CreateBuildsAnEmptyScene) {
    const ScenePtr scene = Scene::create();
    EXPECT_EQ(scene->name, "Untitled Scene");
    // rfind with position 0 can match only at the start, so this tests for the prefix.
    EXPECT_EQ(scene->id.rfind("scene_", 0), 0u);
    EXPECT_TRUE(scene->entities.empty());
    ASSERT_TRUE(scene->settings.has_value());
    EXPECT_EQ(scene->settings->ambientColor, "#000000");
    EXPECT_EQ(scene->settings->ambientIntensity, 0);
}

TEST_F(SceneOperations, CreateEntityAppendsWithDefaultsAndComponents) {
    Scene scene(initial);
    // The caller passes only a camera; the Transform is supplied by createEntity and comes first.
    const EntityPtr made = scene.createEntity("cam", child2, {createCamera2D()});
    EXPECT_EQ(made->id.rfind("entity_", 0), 0u);
    EXPECT_EQ(made->layer, "Default");
    EXPECT_EQ(made->tags, std::vector<std::string>{});
    ASSERT_EQ(made->components.size(), 2u);
    EXPECT_EQ(made->components[0]->type(), "Transform");
    EXPECT_EQ(made->components[1]->type(), "Camera2D");
    const ScenePtr result = scene.serialize();
    // The new entity has to appear in two places: last in the scene's entity list and in its
    // parent's children.
    EXPECT_EQ(result->entities.back()->id, made->id);
    EXPECT_EQ(in(result, child2).children, std::vector<std::string>{made->id});

    // The inner catch checks the message and then rethrows, so that EXPECT_THROW can check the
    // type as well. Without the rethrow the outer check would see no exception.
    EXPECT_THROW(
        {
            try {
                scene.createEntity("x", "missing");
            } catch (const SceneError& e) {
                EXPECT_STREQ(e.what(), "Entity missing was not found");
                throw;
            }
        },
        SceneError);
}

TEST_F(SceneOperations, EveryOperationRejectsAnUnknownEntity) {
    Scene scene(initial);
    // The other arguments are harmless, so the unknown id is the only reason to fail. A new
    // operation that takes an entity id belongs in this list.
    const std::vector<std::function<void()>> operations = {
        [&] { scene.updateEntity("nope", {}); },
        [&] { scene.updateComponent("nope", createTransform()); },
        [&] { scene.removeComponent("nope", "Camera2D"); },
        [&] { scene.moveScriptComponent("nope", "s", 1); },
        [&] { scene.reparent("nope", std::nullopt); },
        [&] { scene.duplicate("nope"); },
        [&] { scene.deleteEntity("nope"); },
    };
    for (const auto& operation : operations) {
        try {
            operation();
            // Reached only if the operation returned normally, which would otherwise pass
            // unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const SceneError& e) {
            EXPECT_STREQ(e.what(), "Entity nope was not found");
        }
    }
}

TEST_F(SceneOperations, EnabledFlowsToEveryDescendant) {
    Scene scene(initial);
    // The grandchild is switched off on its own first. Switching the root back on later also turns
    // the grandchild on, so the flag is written into each descendant and the earlier individual
    // setting is not restored.
    scene.updateEntity(grandchild, {.enabled = false});
    scene.updateEntity(root, {.name = "Root", .enabled = false});
    ScenePtr result = scene.serialize();
    EXPECT_EQ(in(result, root).name, "Root");
    for (const auto& id : {root, child1, grandchild, child2}) {
        EXPECT_FALSE(in(result, id).enabled) << id;
    }
    EXPECT_TRUE(in(result, other).enabled);

    scene.updateEntity(root, {.enabled = true});
    result = scene.serialize();
    for (const auto& id : {root, child1, grandchild, child2}) {
        EXPECT_TRUE(in(result, id).enabled) << id;
    }
}

TEST_F(SceneOperations, UpdateComponentReplacesByTypeOrAppends) {
    Scene scene(initial);
    auto moved = createTransform({5, 6});
    scene.updateComponent(other, moved);
    scene.updateComponent(other, createCamera2D());
    auto zoomed = createCamera2D();
    zoomed->zoom = 4;
    scene.updateComponent(other, zoomed);
    const ScenePtr result = scene.serialize();
    const EntityData& entity = in(result, other);
    // Three updates leave two components: the new Transform replaces the old one, the first camera
    // is appended, and the second camera, with zoom 4, takes the place of the first.
    ASSERT_EQ(entity.components.size(), 2u);
    EXPECT_EQ(entity.transform()->position, (Vector2{5, 6}));
    EXPECT_EQ(entity.component<Camera2DComponent>()->zoom, 4);
    // The scene value the edit started from is unchanged.
    EXPECT_EQ(in(initial, other).components.size(), 1u);
    EXPECT_EQ(in(initial, other).transform()->position, (Vector2{0, 0}));
}

TEST_F(SceneOperations, RemoveComponentKeepsTransform) {
    Scene scene(initial);
    scene.updateComponent(other, createCamera2D());
    try {
        // The Transform is refused by type, before a camera is removed normally to show that other
        // components can go.
        scene.removeComponent(other, "Transform");
        ADD_FAILURE() << "no error";
    } catch (const SceneError& e) {
        EXPECT_STREQ(e.what(), "Transform is required and cannot be removed");
    }
    scene.removeComponent(other, "Camera2D");
    EXPECT_EQ(in(scene.serialize(), other).components.size(), 1u);
}

TEST_F(SceneOperations, ReparentMovesToTheEndAndRefusesDescendants) {
    Scene scene(initial);
    try {
        scene.reparent(root, grandchild);
        ADD_FAILURE() << "no error";
    } catch (const SceneError& e) {
        EXPECT_STREQ(e.what(), "An entity cannot be parented to itself or its descendants");
    }
    EXPECT_THROW(scene.reparent(root, root), SceneError);
    // A refused move must leave nothing half done, so the entities are compared with the snapshot.
    EXPECT_EQ(scene.serialize()->entities, initial->entities);

    // The children go from child1, child2 to child2, child1, since the entity is taken out and
    // then appended.
    scene.reparent(child1, root); // same parent: moves to the last place
    ScenePtr result = scene.serialize();
    EXPECT_EQ(in(result, root).children, (std::vector<std::string>{child2, child1}));

    // The roots start as root, other. Moving the grandchild out appends it, and moving other under
    // child2 removes that root, leaving root, grandchild.
    scene.reparent(grandchild, std::nullopt);
    scene.reparent(other, child2);
    result = scene.serialize();
    EXPECT_EQ(ids(result->rootEntityIds), (std::vector<std::string>{root, grandchild}));
    EXPECT_EQ(in(result, child1).children, std::vector<std::string>{});
    EXPECT_EQ(in(result, other).parentId, child2);
    // Constructing a Scene validates again, which covers links the checks above do not look at.
    EXPECT_NO_THROW(Scene{result});
}

TEST_F(SceneOperations, DuplicateCopiesTheSubtreeInOrder) {
    Scene scene(initial);
    const EntityPtr copy = scene.duplicate(root);
    const ScenePtr result = scene.serialize();
    EXPECT_EQ(copy->name, "root Copy");
    // The copy of a root becomes a root itself and is placed at the end, after "other".
    EXPECT_EQ(ids(result->rootEntityIds), (std::vector<std::string>{root, other, copy->id}));
    ASSERT_EQ(copy->children.size(), 2u);
    EXPECT_EQ(in(result, copy->children[0]).name, "child1 Copy");
    EXPECT_EQ(in(result, copy->children[1]).name, "child2 Copy");
    EXPECT_EQ(in(result, copy->children[0]).parentId, copy->id);
    const EntityData& grandCopy = in(result, in(result, copy->children[0]).children.at(0));
    EXPECT_EQ(grandCopy.name, "grandchild Copy");
    // Four entities are added: root, its two children and the grandchild.
    EXPECT_EQ(result->entities.size(), initial->entities.size() + 4);
    EXPECT_EQ(in(result, root).children, (std::vector<std::string>{child1, child2}));
    EXPECT_NO_THROW(Scene{result});

    const EntityPtr leaf = scene.duplicate(grandchild);
    // A nested entity is copied under the same parent, here after the original in child1's
    // children.
    EXPECT_EQ(in(scene.serialize(), child1).children, (std::vector<std::string>{grandchild, leaf->id}));
}

TEST_F(SceneOperations, DeleteRemovesTheSubtree) {
    Scene scene(initial);
    // The grandchild goes with its parent, and the root must drop child1 from its children, or it
    // would reference a missing child.
    scene.deleteEntity(child1);
    ScenePtr result = scene.serialize();
    EXPECT_EQ(result->findEntity(child1), nullptr);
    EXPECT_EQ(result->findEntity(grandchild), nullptr);
    EXPECT_EQ(in(result, root).children, std::vector<std::string>{child2});
    // Only "other" is left, so the root list has to shrink together with the entities.
    scene.deleteEntity(root);
    result = scene.serialize();
    EXPECT_EQ(result->entities.size(), 1u);
    EXPECT_EQ(ids(result->rootEntityIds), std::vector<std::string>{other});
    EXPECT_NO_THROW(Scene{result});
}

TEST(SceneScripts, MoveScriptSwapsOnlyScripts) {
    // Other components sit between the scripts, so a move cannot just swap neighbouring positions.
    const char* text = R"({"entities": [{"id": "e", "name": "e", "enabled": true, "parentId": null, "children": [],
        "components": [{"type": "Script", "id": "s1"}, {"type": "Transform"}, {"type": "Script", "id": "s2"},
                       {"type": "BoxCollider2D", "id": "c1"}, {"type": "Script", "id": "s3"}]}],
        "rootEntityIds": ["e"]})";
    // Renders each component as type:id. The Transform has no id here and so appears as
    // "Transform:".
    const auto order = [](const ScenePtr& scene) {
        std::vector<std::string> result;
        for (const auto& c : scene->findEntity("e")->components) {
            result.push_back(std::string(c->type()) + ":" + c->id);
        }
        return result;
    };
    Scene scene(sceneFromJson(text));
    // A move of +1 swaps the script with the next script, not the next component: s1 at index 0
    // trades places with s2 at index 2, and the Transform between them stays put.
    scene.moveScriptComponent("e", "s1", 1);
    EXPECT_EQ(order(scene.serialize()), (std::vector<std::string>{"Script:s2", "Transform:", "Script:s1",
                                                                   "BoxCollider2D:c1", "Script:s3"}));
    // Moves past either end and unknown script ids change nothing and do not throw, unlike an
    // unknown entity id.
    scene.moveScriptComponent("e", "s3", 1);   // already last
    scene.moveScriptComponent("e", "s2", -1);  // already first
    scene.moveScriptComponent("e", "nope", 1); // no such script
    EXPECT_EQ(order(scene.serialize()), (std::vector<std::string>{"Script:s2", "Transform:", "Script:s1",
                                                                   "BoxCollider2D:c1", "Script:s3"}));
    // s3 at index 4 trades with s1 at index 2, stepping over the collider.
    scene.moveScriptComponent("e", "s3", -1);
    EXPECT_EQ(order(scene.serialize()), (std::vector<std::string>{"Script:s2", "Transform:", "Script:s3",
                                                                   "BoxCollider2D:c1", "Script:s1"}));
}

TEST(SceneScripts, ScriptsAndCollidersAreRemovedById) {
    const char* text = R"({"entities": [{"id": "e", "name": "e", "enabled": true, "parentId": null, "children": [],
        "components": [{"type": "Transform"}, {"type": "Script", "id": "s1"}, {"type": "Script", "id": "s2"}]}],
        "rootEntityIds": ["e"]})";
    Scene scene(sceneFromJson(text));
    // An entity can hold several scripts, so the type alone is ambiguous and the id picks the one
    // to remove.
    scene.removeComponent("e", "Script", "s1");
    const auto& components = scene.serialize()->findEntity("e")->components;
    ASSERT_EQ(components.size(), 2u);
    EXPECT_EQ(components[1]->id, "s2");
    // With no id given, the remaining script is found by its type, leaving just the Transform.
    scene.removeComponent("e", "Script");
    EXPECT_EQ(scene.serialize()->findEntity("e")->components.size(), 1u);
}

} // namespace
} // namespace zantu
