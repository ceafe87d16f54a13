/*
 * Checks how local entity transforms combine into world transforms along the chain of parents, and
 * how world points are turned back into local ones. Small scenes are built from entities that name
 * their parent by id, then resolved singly or all at once. Missing parents, parent cycles and zero
 * scales must still give defined results. Two further groups cover the choice of the runtime
 * resolution and the form of created ids.
 */
#include "shared/types/components/camera.h"
#include "shared/types/components/transform.h"
#include "shared/types/project.h"
#include "shared/utils/id.h"
#include "shared/utils/runtimeViewport.h"
#include "shared/utils/transforms.h"

#include <gtest/gtest.h>

#include <cmath>

#include <regex>

namespace zantu {
namespace {

// Links the entity to its parent through parentId alone and leaves the parent's list of children
// untouched. The transform is the first component added, which a later test relies on when it
// replaces components[0].
std::shared_ptr<EntityData> entity(std::string id, std::optional<std::string> parent, Vector2 position,
                                   double rotation = 0, Vector2 scale = {1, 1}) {
    auto e = std::make_shared<EntityData>();
    e->id = std::move(id);
    if (parent) {
        e->parentId = *parent;
    }
    auto transform = createTransform(position);
    transform->rotation = rotation;
    transform->scale = scale;
    e->components.push_back(transform);
    return e;
}

SceneData sceneOf(std::vector<std::shared_ptr<EntityData>> entities) {
    SceneData scene;
    for (auto& e : entities) {
        scene.entities.push_back(e);
    }
    return scene;
}

// Rotation goes through sine and cosine, which are not exact at 90 degrees, so positions are
// compared with a small tolerance.
void expectNear(Vector2 actual, Vector2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

TEST(Transforms, ChildIsScaledRotatedAndMovedByItsParent) {
    const SceneData scene =
        sceneOf({entity("parent", {}, {100, 50}, 90, {2, 3}), entity("child", "parent", {10, 5}, 15, {0.5, 2})});
    const WorldTransform world = resolveWorldTransform(*scene.entities[1], scene);
    // (10*2, 5*3) = (20, 15) rotated by 90 degrees clockwise (y down) is (-15, 20).
    expectNear(world.position, {85, 70});
    // Rotations add up, 90 + 15 = 105, and scales multiply per axis: 2 * 0.5 = 1 and 3 * 2 = 6.
    EXPECT_DOUBLE_EQ(world.rotation, 105);
    expectNear(world.scale, {1, 6});
}

TEST(Transforms, MissingParentMeansLocalIsWorld) {
    const SceneData scene = sceneOf({entity("orphan", "ghost", {3, 4}, 10)});
    EXPECT_EQ(resolveWorldTransform(*scene.entities[0], scene).position, (Vector2{3, 4}));
}

TEST(Transforms, ParentCycleEndsWithTheLocalTransformOfTheEntityMetAgain) {
    // a -> b -> a: resolving a meets a again, which counts with its local transform.
    const SceneData scene = sceneOf({entity("a", "b", {1, 0}), entity("b", "a", {10, 0})});
    const auto all = resolveWorldTransforms(scene);
    ASSERT_EQ(all.size(), 2u);
    expectNear(all[1].position, {11, 0}); // b under a's local transform
    expectNear(all[0].position, {12, 0}); // a under b's world transform
    // The offset of a counts twice, at the start and again where the walk meets a: 1 + 10 + 1 =
    // 12.
    expectNear(resolveWorldTransform(*scene.entities[0], scene).position, {12, 0});
}

TEST(Transforms, ResolvingAllMatchesResolvingOneAtATime) {
    std::vector<std::shared_ptr<EntityData>> chain;
    for (int i = 0; i < 50; ++i) {
        chain.push_back(entity("e" + std::to_string(i), i ? std::optional("e" + std::to_string(i - 1)) : std::nullopt,
                               {1.0 * i, 2.0}, 3.0 * i, {1.01, 0.99}));
    }
    for (const bool cycle : {false, true}) {
        // A long chain, and the same chain closed into a cycle by a broken document.
        chain.front()->parentId = cycle ? std::optional<std::string>("e49") : std::nullopt;
        // Built after the parent of the first entity is set, so both rounds resolve the chain in
        // its current form.
        const SceneData scene = sceneOf(chain);
        const auto all = resolveWorldTransforms(scene);
        for (std::size_t i = 0; i < chain.size(); ++i) {
            const auto one = resolveWorldTransform(*scene.entities[i], scene);
            if (cycle) {
                // Each walk breaks the cycle where it started, so only termination and finiteness are shared.
                EXPECT_TRUE(std::isfinite(one.position.x) && std::isfinite(one.rotation)) << i;
                continue;
            }
            expectNear(all[i].position, one.position);
            EXPECT_NEAR(all[i].rotation, one.rotation, 1e-9) << "entity " << i;
        }
    }
}

TEST(Transforms, WorldToLocalInvertsTheParentEvenWithZeroScale) {
    const SceneData scene = sceneOf({entity("p", {}, {100, 0}, 90, {2, 1}), entity("c", "p", {0, 0}),
                                     entity("flat", "z", {0, 0}), entity("z", {}, {0, 0}, 0, {0, 2})});
    const Vector2 world{90, 20};
    // Undoes the parent step by step: (90, 20) minus (100, 0) is (-10, 20), rotated back by 90
    // degrees it is (20, 10), and divided by the scale (2, 1) it is (10, 10).
    const Vector2 local = worldToLocalPosition(*scene.entities[1], scene, world);
    // The moved copy is not part of the scene. Resolving it still works because it keeps the
    // parent id p, which is looked up there.
    auto moved = std::make_shared<EntityData>(*scene.entities[1]);
    moved->components[0] = createTransform(local);
    expectNear(resolveWorldTransform(*moved, scene).position, world);

    // The parent z has scale (0, 2). The x axis cannot be divided by zero and keeps its 5, while y
    // becomes 8 / 2 = 4.
    expectNear(worldToLocalPosition(*scene.entities[2], scene, {5, 8}), {5, 4});
    expectNear(worldToLocalPosition(*scene.entities[0], scene, {5, 8}), {5, 8});
    // The start (1, 2) and the drag (4, 6) add up to the world point (5, 8) used above, so the
    // local result is the same.
    expectNear(worldDragToLocalPosition(*scene.entities[2], scene, {1, 2}, {4, 6}), {5, 4});
}

TEST(RuntimeViewport, TheFirstEnabledPrimaryCameraGivesTheResolution) {
    auto project = std::make_shared<ProjectData>();
    project->settings.width = 800;
    project->settings.height = 600;
    auto disabled = entity("disabled", {}, {});
    disabled->enabled = false;
    disabled->components.push_back(createCamera2D({100, 100}));
    auto secondary = entity("secondary", {}, {});
    auto notPrimary = createCamera2D({200, 200});
    notPrimary->primary = false;
    secondary->components.push_back(notPrimary);
    auto main = entity("main", {}, {});
    // A zero height leaves that axis to the project settings, so the expected size takes 320 from
    // this camera and 600 from the project.
    main->components.push_back(createCamera2D({320, 0}));
    auto later = entity("later", {}, {});
    later->components.push_back(createCamera2D({999, 999}));
    auto scene = std::make_shared<SceneData>(sceneOf({disabled, secondary, main, later}));
    scene->id = "s";
    project->scenes.push_back(scene);
    // No scene has this id, yet the cameras of the scene in the list must still be found.
    project->activeSceneId = "missing";

    EXPECT_EQ(runtimeViewport(*project), (Vector2{320, 600}));
}

TEST(Ids, HavePrefixAndVersionFourUuid) {
    // The fixed 4 is the version digit of the UUID, and the class [89ab] covers the four digits
    // its variant allows.
    const std::regex form("entity_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    const std::string a = createId("entity");
    EXPECT_TRUE(std::regex_match(a, form)) << a;
    EXPECT_NE(a, createId("entity"));
}

} // namespace
} // namespace zantu
