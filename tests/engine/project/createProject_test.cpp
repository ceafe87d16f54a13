/*
 * Pins down what the built-in project templates contain when they are created. Projects are built
 * in memory, either through createProjectFromTemplate by id or straight from the starter and
 * top-down factories, and their scenes, components, animations and assets are compared with
 * literal values. Entities are looked up by name through the two helpers below, because ids are
 * generated anew for each project. One test also writes every template to text and parses it back,
 * which ties the factories to the checks made on loading.
 */
#include "engine/project/ProjectStorage.h"
#include "engine/project/createProject.h"

#include "engine/components/factories.h"

#include <gtest/gtest.h>

namespace zantu {
namespace {

// Throws instead of returning null, so a misspelt or removed entity fails the test with its name
// rather than crashing at the first dereference. With duplicate names the first in scene order
// wins. The reference points into the scene, so the project that owns the scene must stay alive
// while it is used.
const EntityData& named(const SceneData& scene, std::string_view name) {
    for (const auto& entity : scene.entities) {
        if (entity->name == name) {
            return *entity;
        }
    }
    throw std::runtime_error("no entity " + std::string(name));
}

// An empty string stands for an entity at the root. A parent id that is set must name an entity of
// the same scene, since the lookup result is dereferenced without a check.
std::string parentName(const SceneData& scene, const EntityData& entity) {
    return entity.parentId ? scene.findEntity(*entity.parentId)->name : "";
}

TEST(ProjectTemplates, ListTheThreeChoices) {
    ASSERT_EQ(PROJECT_TEMPLATES.size(), 3u);
    EXPECT_EQ(PROJECT_TEMPLATES[0].name, "Empty Project");
    EXPECT_EQ(PROJECT_TEMPLATES[1].description, "Physics movement, jumping, follow camera, and animation.");
    EXPECT_EQ(PROJECT_TEMPLATES[2].features,
              (std::vector<std::string>{"WASD movement", "Camera follow", "Arena collision"}));
    // An unknown id does not fail: it falls back to the platformer, whose project name is the same
    // Liminal Grove as in the next test.
    EXPECT_EQ(createProjectFromTemplate("something else")->name, "Liminal Grove");
}

TEST(ProjectTemplates, AreFreshUnnormalisedDocuments) {
    // Only the first row names std::tuple; the other braced rows take their type from it, so every
    // row must hold three C strings.
    for (const auto& [id, name, background] : {std::tuple{"empty", "Untitled Game", "#171c19"},
                                               {"platformer", "Liminal Grove", "#171c19"},
                                               {"topdown", "Neon Arena", "#151a1d"}}) {
        const ProjectPtr project = createProjectFromTemplate(id);
        EXPECT_EQ(project->name, name);
        EXPECT_EQ(project->settings.backgroundColor, background);
        EXPECT_EQ(project->settings.width, 1280);
        EXPECT_EQ(project->settings.gridSize, 32);
        EXPECT_FALSE(project->settings.collisionMatrix) << id;
        EXPECT_FALSE(project->settings.audioMixer) << id;
        ASSERT_EQ(project->scenes.size(), 1u);
        EXPECT_EQ(project->activeSceneId, project->scenes[0]->id);
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means the id begins with the prefix.
        EXPECT_EQ(project->id.rfind("project_", 0), 0u);
        EXPECT_NE(project->id, createProjectFromTemplate(id)->id) << "every project gets its own id";
        // Type and playback stay unset in a new project and are filled in by parsing. For a
        // template without clips this loop checks nothing.
        for (const auto& clip : project->animations) {
            EXPECT_FALSE(clip->type || clip->playback) << "loading derives them";
        }
        // Each template loads.
        EXPECT_NO_THROW(ProjectStorage::parse(writeCompactJson(writeProject(*project)))) << id;
    }
}

TEST(ProjectTemplates, StarterHierarchyAndComponents) {
    const ProjectPtr project = createStarterProject();
    const SceneData& scene = *project->scenes[0];
    EXPECT_EQ(scene.name, "Main Scene");
    std::vector<std::string> order;
    for (const auto& entity : scene.entities) {
        order.push_back(entity->name);
        EXPECT_NE(entity->transform(), nullptr);
    }
    // The comparison fixes the storage order as well as the names. Parents come before their
    // children here: Environment before Ground, World before Player.
    EXPECT_EQ(order,
              (std::vector<std::string>{"World", "Environment", "Ground", "Player", "Spawn Point", "Main Camera"}));
    EXPECT_EQ(parentName(scene, named(scene, "Ground")), "Environment");
    EXPECT_EQ(parentName(scene, named(scene, "Player")), "World");
    EXPECT_EQ(parentName(scene, named(scene, "Main Camera")), "");

    const EntityData& ground = named(scene, "Ground");
    EXPECT_EQ(ground.transform()->position, (Vector2{0, 230}));
    EXPECT_EQ(ground.component<SpriteRendererComponent>()->size, (Vector2{680, 72}));
    EXPECT_EQ(ground.component<SpriteRendererComponent>()->sortingLayer, -1);
    EXPECT_EQ(ground.component<Rigidbody2DComponent>()->bodyType, "static");
    EXPECT_EQ(ground.component<BoxCollider2DComponent>()->size, (Vector2{680, 72}));
    EXPECT_EQ(ground.layer, "Ground");
    EXPECT_EQ(ground.tags, (std::vector<std::string>{"Ground", "Terrain"}));

    const EntityData& player = named(scene, "Player");
    EXPECT_EQ(player.component<CapsuleCollider2DComponent>()->name, "Main Body");
    EXPECT_EQ(player.component<ScriptComponent>()->scriptAssetId, "builtin:platformer-controller");
    const auto* animator = player.component<AnimatorComponent>();
    // Stops the test here if the animator is gone, because the lines below dereference it.
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->clipIds.size(), 3u);
    EXPECT_EQ(animator->defaultClipId, project->animations[0]->id);
    EXPECT_EQ(animator->controllerId, project->animatorControllers[0]->id);

    EXPECT_EQ(named(scene, "Spawn Point").component<SpriteRendererComponent>()->alpha, 0.9);
    const auto* camera = named(scene, "Main Camera").component<Camera2DComponent>();
    // The camera finds its target by entity id, not by name, so the factory has to use the id
    // generated for this very player.
    EXPECT_EQ(camera->followTargetId, player.id);
    EXPECT_EQ(camera->followSmoothing, 6);
}

TEST(ProjectTemplates, AnimationContent) {
    struct Expected {
        std::string name;
        double duration;
        bool loop;
        double peak;
    };
    // Clips are matched with the expected rows by index, so reordering the clips in a factory
    // breaks this test, and also the starter check that the first clip is the animator's default.
    for (const auto& [project, clips] :
         {std::pair{
              createStarterProject(),
              std::vector<Expected>{{"Idle", 0.8, true, 0.96}, {"Walk", 0.3, true, 0.9}, {"Jump", 0.35, false, 1.08}}},
          std::pair{createTopDownProject(),
                    std::vector<Expected>{{"Idle", 0.8, true, 0.97}, {"Walk", 0.28, true, 0.9}}}}) {
        ASSERT_EQ(project->animations.size(), clips.size());
        const auto& controller = *project->animatorControllers.at(0);
        EXPECT_EQ(controller.name, "Player Animator");
        EXPECT_EQ(controller.defaultStateId, controller.states.at(0).id);
        for (std::size_t i = 0; i < clips.size(); ++i) {
            const AnimationClip& clip = *project->animations[i];
            EXPECT_EQ(clip.name, clips[i].name);
            EXPECT_EQ(clip.duration, clips[i].duration);
            EXPECT_EQ(clip.loop, clips[i].loop);
            ASSERT_EQ(clip.tracks.size(), 1u);
            const auto& keys = clip.tracks[0].keyframes;
            EXPECT_EQ(clip.tracks[0].property, "transform.scale.y");
            ASSERT_EQ(keys.size(), 3u);
            // The middle key sits at half the length, for example 0.4 in the 0.8 second Idle clip.
            // Halving a double is exact, so plain equality is enough.
            EXPECT_EQ(keys[1].time, clips[i].duration / 2);
            EXPECT_EQ(std::get<double>(keys[1].value), clips[i].peak);
            EXPECT_EQ(controller.states[i].name, clips[i].name);
            EXPECT_EQ(controller.states[i].clipId, clip.id);
            // States are laid out in a row 170 apart: 220, 390 and 560 for the three starter
            // clips, all at height 120.
            EXPECT_EQ(controller.states[i].position, (Vector2{220 + 170.0 * static_cast<double>(i), 120}));
        }
        const auto& asset = *project->assets.at(0);
        EXPECT_EQ(asset.name, "Player Animator.controller");
        EXPECT_EQ(asset.mimeType, "application/x-zantu-animator-controller");
        EXPECT_EQ(asset.animatorControllerId, controller.id);
    }
}

TEST(ProjectTemplates, TopDownArena) {
    const ProjectPtr project = createTopDownProject();
    const SceneData& scene = *project->scenes[0];
    EXPECT_EQ(scene.name, "Arena");
    const EntityData& player = named(scene, "Player");
    EXPECT_EQ(player.component<Rigidbody2DComponent>()->gravityScale, 0);
    EXPECT_EQ(player.component<CircleCollider2DComponent>()->radius, 34);
    // Taking positions as centres, the north wall covers y from -324 to -276 and the south wall
    // mirrors it. The side walls are 648 high, the 600 between those centres plus one thickness of
    // 48, so they reach from -324 to 324 and leave no gap at the corners.
    for (const auto& [name, x, y, width, height] : {std::tuple{"North Wall", 0, -300, 900, 48},
                                                    {"South Wall", 0, 300, 900, 48},
                                                    {"West Wall", -450, 0, 48, 648},
                                                    {"East Wall", 450, 0, 48, 648}}) {
        const EntityData& wall = named(scene, name);
        EXPECT_EQ(wall.transform()->position, (Vector2{double(x), double(y)})) << name;
        EXPECT_EQ(wall.component<BoxCollider2DComponent>()->size, (Vector2{double(width), double(height)}));
        EXPECT_EQ(parentName(scene, wall), "World");
    }
    const auto* camera = named(scene, "Main Camera").component<Camera2DComponent>();
    EXPECT_TRUE(camera->bounds.enabled);
    EXPECT_EQ(camera->bounds.min, (Vector2{-250, -120}));
    EXPECT_EQ(camera->followSmoothing, 7);
}

} // namespace
} // namespace zantu
