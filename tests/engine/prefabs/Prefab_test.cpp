/*
 * Tests saving an entity with its descendants as a prefab and placing copies of it in scenes. A
 * prefab keeps the ids of its source entities; placing it gives the copies fresh ids, redirects
 * references between them and records the prefab and source entity of each copy. One form of
 * instantiatePrefab returns a new scene with the root's id, the other changes the given scene in
 * place and returns the id. The fixture's scene is built through Scene and serialized, while
 * damaged prefabs are read from JSON text.
 */
#include "engine/prefabs/Prefab.h"

#include "engine/core/Scene.h"
#include "shared/types/components/camera.h"
#include "shared/types/components/dialogue.h"
#include "shared/types/components/transform.h"
#include "shared/utils/json.h"

#include <gtest/gtest.h>

#include <set>

namespace zantu {
namespace {

// World > Rig (camera following its Target) > Target, Label; plus an unrelated Player at the top level.
class PrefabTest : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so every test gets its own scene and ids. Just the ids
    // and the serialized data outlive the local Scene.
    void SetUp() override {
        Scene scene(Scene::create("Main"));
        world = scene.createEntity("World")->id;
        rig = scene.createEntity("Rig", world)->id;
        scene.updateComponent(rig, createTransform({5, 6}));
        target = scene.createEntity("Target", rig)->id;
        label = scene.createEntity("Label", rig)->id;
        player = scene.createEntity("Player")->id;
        auto camera = createCamera2D();
        // This reference stays inside the subtree that gets saved, so a copy must point to the
        // copied Target.
        camera->followTargetId = target;
        scene.updateComponent(rig, camera);
        auto dialogue = createDialogueBox();
        dialogue->textEntityId = label;
        // Player lies outside Rig, so this reference must come through copying unchanged, while
        // textEntityId on the line before is redirected.
        dialogue->speakerEntityId = player;
        scene.updateComponent(target, dialogue);
        // Differs from Rig's {5, 6}, so a test can tell whether placing a prefab moved the child
        // or the root.
        auto moved = createTransform({7, 8});
        scene.updateComponent(target, moved);
        data = scene.serialize();
    }

    const EntityData& entity(const SceneData& scene, const std::string& id) {
        const EntityData* found = scene.findEntity(id);
        EXPECT_NE(found, nullptr) << id;
        return *found;
    }

    ScenePtr data;
    std::string world, rig, target, label, player;
};

TEST_F(PrefabTest, SavingCopiesTheSubtreeAndDetachesItsRoot) {
    const PrefabPtr prefab = createPrefab(*data, rig);
    EXPECT_EQ(prefab->id.rfind("prefab_", 0), 0u);
    EXPECT_EQ(prefab->name, "Rig");
    // Saving keeps the scene's ids; fresh ones are given out when the prefab is placed.
    EXPECT_EQ(prefab->rootEntityId, rig);
    ASSERT_EQ(prefab->entities.size(), 3u);
    // The root comes first and its descendants follow in child order. World and Player are left
    // out.
    EXPECT_EQ(prefab->entities[0]->id, rig);
    EXPECT_EQ(prefab->entities[1]->id, target);
    EXPECT_EQ(prefab->entities[2]->id, label);
    // World is not part of the prefab, so keeping the parent id would leave a link to nothing.
    EXPECT_FALSE(prefab->entities[0]->parentId.has_value());
    EXPECT_EQ(prefab->entities[0]->children, (std::vector<std::string>{target, label}));
    // The scene keeps the entity under its parent, and the entity is not linked to the prefab.
    EXPECT_EQ(*entity(*data, rig).parentId, world);
    EXPECT_FALSE(entity(*data, rig).prefab.has_value());

    EXPECT_EQ(createPrefab(*data, rig, "Camera Rig")->name, "Camera Rig");
    EXPECT_NE(createPrefab(*data, rig)->id, prefab->id);
}

TEST_F(PrefabTest, SavingAMissingEntityFails) {
    // The message is checked too, which a plain EXPECT_THROW would not do. FAIL catches the case
    // where nothing is thrown.
    try {
        createPrefab(*data, "entity_missing");
        FAIL() << "expected an error";
    } catch (const SceneError& error) {
        EXPECT_STREQ(error.what(), "Entity entity_missing was not found");
    }
    auto broken = std::make_shared<SceneData>(*data);
    // Rig is copied, changed and then swapped in by index, because the copied scene can still
    // share its entity records with data.
    auto rigCopy = std::make_shared<EntityData>(entity(*data, rig));
    rigCopy->children.push_back("entity_ghost");
    broken->entities.set(*broken->indexOf(rig), rigCopy);
    // Here the entity to save exists but one of its children does not, and that is an error as
    // well, not a child to skip.
    EXPECT_THROW(createPrefab(*broken, rig), SceneError);
}

TEST_F(PrefabTest, InstancesAreIndependentTreesWithLinksAndFreshIds) {
    const PrefabPtr prefab = createPrefab(*data, rig);
    const PrefabInstance first = instantiatePrefab(data, *prefab);
    // The second instance goes into the scene that already holds the first, so clashes between the
    // two would show. 5 entities plus 3 for each instance make 11.
    const PrefabInstance second = instantiatePrefab(first.scene, *prefab);
    const SceneData& scene = *second.scene;
    EXPECT_NO_THROW(Scene{second.scene});
    EXPECT_EQ(scene.entities.size(), data->entities.size() + 6);
    EXPECT_EQ(data->entities.size(), 5u) << "the given scene value is not changed";

    std::set<std::string> ids;
    for (const auto& e : scene.entities) {
        // insert reports false in second when the id is already in the set.
        EXPECT_TRUE(ids.insert(e->id).second) << "duplicate id " << e->id;
    }
    for (const std::string& rootId : {first.rootId, second.rootId}) {
        const EntityData& root = entity(scene, rootId);
        EXPECT_FALSE(root.parentId.has_value());
        EXPECT_EQ(root.name, "Rig");
        EXPECT_EQ(root.prefab->prefabId, prefab->id);
        // The source id is the entity's id within the prefab, which lets a copy be matched to its
        // original. Both instances therefore carry the same one.
        EXPECT_EQ(root.prefab->sourceEntityId, rig);
        ASSERT_EQ(root.children.size(), 2u);
        for (const std::string& childId : root.children) {
            const EntityData& child = entity(scene, childId);
            EXPECT_EQ(*child.parentId, rootId);
            EXPECT_EQ(child.prefab->prefabId, prefab->id);
        }
        EXPECT_EQ(entity(scene, root.children[0]).prefab->sourceEntityId, target);
    }
    EXPECT_NE(entity(scene, first.rootId).children[0], entity(scene, second.rootId).children[0]);
    const auto& roots = scene.rootEntityIds;
    // New instances go to the end of the root list in the order they were placed, after World and
    // Player.
    EXPECT_EQ(roots[roots.size() - 2], first.rootId);
    EXPECT_EQ(roots[roots.size() - 1], second.rootId);
}

TEST_F(PrefabTest, APositionMovesOnlyTheRoot) {
    const PrefabPtr prefab = createPrefab(*data, rig);
    const PrefabInstance placed = instantiatePrefab(data, *prefab, Vector2{10, 20});
    const EntityData& root = entity(*placed.scene, placed.rootId);
    EXPECT_EQ(root.transform()->position, (Vector2{10, 20}));
    // The child's stored position is left alone; adding the offset to it as well would give
    // something other than {7, 8}.
    EXPECT_EQ(entity(*placed.scene, root.children[0]).transform()->position, (Vector2{7, 8}));
    // Without a position the root keeps its saved {5, 6}. The same data can be used again because
    // the first call returned a separate scene.
    const PrefabInstance unplaced = instantiatePrefab(data, *prefab);
    EXPECT_EQ(entity(*unplaced.scene, unplaced.rootId).transform()->position, (Vector2{5, 6}));
}

TEST_F(PrefabTest, ReferencesInsideTheInstanceFollowTheCopies) {
    const PrefabPtr prefab = createPrefab(*data, rig);
    const PrefabInstance instance = instantiatePrefab(data, *prefab);
    const EntityData& root = entity(*instance.scene, instance.rootId);
    // Copies keep the child order of the source, so index 0 is the copied Target and index 1 the
    // copied Label.
    const std::string copiedTarget = root.children[0];
    const std::string copiedLabel = root.children[1];
    EXPECT_EQ(*root.component<Camera2DComponent>()->followTargetId, copiedTarget);
    const auto* dialogue = entity(*instance.scene, copiedTarget).component<DialogueBoxComponent>();
    EXPECT_EQ(*dialogue->textEntityId, copiedLabel);
    EXPECT_EQ(*dialogue->speakerEntityId, player) << "a reference outside the prefab stays";
    // The prefab itself still names its own entities.
    EXPECT_EQ(*prefab->entities[0]->component<Camera2DComponent>()->followTargetId, target);
}

TEST_F(PrefabTest, SavedThroughJsonAndReadBackItInstantiatesTheSame) {
    const PrefabPtr prefab = createPrefab(*data, rig);
    const Json written = toJson(*prefab);
    EXPECT_EQ(written["schemaVersion"], 1);
    EXPECT_EQ(written["rootEntityId"], rig);
    EXPECT_EQ(written["entities"].size(), 3u);

    PrefabData reread;
    // The round trip goes through real text, and writing the result again exposes any field that
    // was lost or changed on the way.
    readJson(parseJson(writeJson(written)), reread);
    EXPECT_EQ(toJson(reread), written);

    const PrefabInstance instance = instantiatePrefab(data, reread, Vector2{1, 2});
    EXPECT_NO_THROW(Scene{instance.scene});
    const EntityData& root = entity(*instance.scene, instance.rootId);
    EXPECT_EQ(root.prefab->prefabId, prefab->id);
    // Redirecting references also has to work from the reread prefab, with nothing to go on but
    // the ids in the JSON.
    EXPECT_EQ(*root.component<Camera2DComponent>()->followTargetId, root.children.at(0));
}

TEST_F(PrefabTest, ProjectPrefabList) {
    ProjectData project;
    project.scenes = {data};
    const PrefabPtr prefab = createPrefab(*data, rig);
    const ProjectPtr withPrefab = withPrefabAdded(project, prefab);
    ASSERT_NE(findPrefab(*withPrefab, prefab->id), nullptr);
    // Adding returns a new project, so the one passed in still lacks the prefab.
    EXPECT_EQ(findPrefab(project, prefab->id), nullptr);

    auto placed = std::make_shared<ProjectData>(*withPrefab);
    const PrefabInstance instance = instantiatePrefab(data, *prefab);
    placed->scenes = {instance.scene};
    const ProjectPtr deleted = withPrefabDeleted(*placed, prefab->id);
    EXPECT_TRUE(deleted->prefabs.empty());
    // Deleting a prefab leaves its instances alone, including their link. Code that follows
    // prefabId must expect that no such prefab is found.
    EXPECT_EQ(entity(*deleted->scenes[0], instance.rootId).prefab->prefabId, prefab->id);
}

TEST(PrefabDamage, ADamagedPrefabStillGivesAValidScene) {
    // The damage covers a root with a foreign parent, a child listed twice, a child that does not
    // exist, a child whose own parentId disagrees with the list, a repeated id and an entity with
    // an unknown parent.
    const Json stored = parseJson(R"({"schemaVersion":1,"id":"prefab_x","name":"Broken","rootEntityId":"r",
        "entities":[
          {"id":"r","name":"Root","parentId":"elsewhere","children":["a","a","ghost","b"],
           "components":[{"type":"Transform"}]},
          {"id":"a","name":"A","parentId":"r","children":[],"components":[{"type":"Transform"}]},
          {"id":"b","name":"B","parentId":"a","children":[],"components":[{"type":"Transform"}]},
          {"id":"a","name":"Duplicate","parentId":"r","children":[],"components":[{"type":"Transform"}]},
          {"id":"c","name":"Lost","parentId":"nowhere","children":[],"components":[{"type":"Transform"}]}]})");
    PrefabData prefab;
    readJson(stored, prefab);
    // Copied into a new object because this form of instantiatePrefab adds to the scene it is
    // given.
    auto scene = std::make_shared<SceneData>(*Scene::create("Main"));
    const std::string rootId = instantiatePrefab(*scene, prefab, Vector2{3, 4});
    EXPECT_NO_THROW(Scene{scene});
    // Five entities are stored and the second "a" is dropped, which leaves r, a, b and c.
    EXPECT_EQ(scene->entities.size(), 4u);
    const EntityData* root = scene->findEntity(rootId);
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(root->parentId.has_value());
    EXPECT_EQ(root->children.size(), 1u) << "a listed once, ghost and b (whose parent is a) dropped";
    const EntityData* a = scene->findEntity(root->children[0]);
    ASSERT_NE(a, nullptr);
    // The first entity with a repeated id wins, so the name is "A" and not "Duplicate".
    EXPECT_EQ(a->name, "A");
    // Where the two sides disagree, the child's parentId decides over the parent's children list.
    ASSERT_EQ(a->children.size(), 1u) << "b moves under the parent it names";
    EXPECT_EQ(scene->findEntity(a->children[0])->name, "B");
    EXPECT_EQ(scene->rootEntityIds.size(), 2u) << "the entity whose parent is missing is listed as a root";
}

TEST(PrefabDamage, ARootIdThatNamesNoEntityFallsBackToTheFirstTopEntity) {
    const Json stored = parseJson(R"({"id":"prefab_y","name":"Y","rootEntityId":"missing",
        "entities":[{"id":"r","name":"Root","parentId":null,"children":[],"components":[{"type":"Transform"}]}]})");
    PrefabData prefab;
    readJson(stored, prefab);
    auto scene = std::make_shared<SceneData>(*Scene::create("Main"));
    // r has no parent, so it can stand in for the root that was not found. The single root entry
    // below shows that it is listed once.
    const std::string rootId = instantiatePrefab(*scene, prefab);
    EXPECT_FALSE(rootId.empty());
    EXPECT_EQ(scene->rootEntityIds.size(), 1u);
}

} // namespace
} // namespace zantu
