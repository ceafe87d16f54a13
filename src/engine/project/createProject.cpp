/*
 * Builds the starting documents of new projects in memory, one function per template. Each takes a
 * base document with settings, layers and input, fills a temporary Scene entity by entity, and
 * ends by storing the serialised scene in the document. Player clips and their controller are
 * written straight into the document, and the component that links to them is then handed to the
 * player entity. Ids returned while building serve as parents and as the camera's follow target,
 * so an entity must be added before whatever refers to it.
 */
#include "engine/project/createProject.h"

#include "engine/animation/animator.h"
#include "engine/components/factories.h"
#include "engine/core/Scene.h"
#include "engine/input/inputMap.h"
#include "shared/utils/id.h"

namespace zantu {

// createProjectFromTemplate tests for `empty` and `topdown` and lets `platformer` fall through, so
// an id renamed here but not there would silently build the platformer.
const std::vector<ProjectTemplateDefinition> PROJECT_TEMPLATES = {
    {"empty", "Empty Project", "A clean scene with a configured camera.", {"Camera", "Input map", "Blank scene"}},
    {"platformer",
     "Platformer",
     "Physics movement, jumping, follow camera, and animation.",
     {"Gravity", "Ground", "Jump", "Idle clip"}},
    {"topdown",
     "Top-down Game",
     "Four-direction movement in a bounded arena.",
     {"WASD movement", "Camera follow", "Arena collision"}},
};

namespace {

/// Templates are fresh documents, not loaded ones: they carry no collision matrix, mixer or normalised
/// clip keys until they first pass through loading.
std::shared_ptr<ProjectData> baseProject(std::string name, std::string backgroundColor) {
    auto project = std::make_shared<ProjectData>();
    // Loading accepts no other value than 1; see hasProjectShape.
    project->schemaVersion = 1;
    project->id = createId("project");
    project->name = std::move(name);
    // Loading refuses a width below 320 or a height below 180, so these sizes must not go under
    // that.
    project->settings.width = 1280;
    project->settings.height = 720;
    project->settings.gridSize = 32;
    project->settings.backgroundColor = std::move(backgroundColor);
    project->settings.layers = defaultLayers();
    project->input = DEFAULT_INPUT_CONFIGURATION;
    return project;
}

// Takes the active id and the only scene from the same serialised data, so the two agree; loading
// throws when the active id names no scene. Each builder calls it after its last `add`.
void finish(ProjectData& project, const Scene& scene) {
    const ScenePtr data = scene.serialize();
    project.activeSceneId = data->id;
    project.scenes = {data};
}

std::shared_ptr<TransformComponent> at(double x, double y) {
    return createTransform({x, y});
}

std::shared_ptr<SpriteRendererComponent> sprite(double width, double height, std::string tint) {
    auto renderer = createSpriteRenderer(std::nullopt, {width, height});
    renderer->tint = std::move(tint);
    return renderer;
}

/// Adds an entity with the given components (a Transform among them replaces the default one).
std::string add(Scene& scene, std::string name, std::optional<std::string> parent, std::vector<ComponentPtr> components,
                std::optional<std::string> layer = std::nullopt, std::vector<std::string> tags = {}) {
    const std::string id = scene.createEntity(std::move(name), std::move(parent))->id;
    for (auto& component : components) {
        scene.updateComponent(id, std::move(component));
    }
    // With neither a layer nor tags, the entity keeps what createEntity gave it. An empty tag list
    // is left out of the update instead of being sent as a new value.
    if (layer || !tags.empty()) {
        EntityUpdate update;
        update.layer = layer;
        if (!tags.empty()) {
            update.tags = std::move(tags);
        }
        scene.updateEntity(id, update);
    }
    return id;
}

// `peak` is the scale.y reached at half of `duration`: below 1 it squashes, as 0.96 for Idle, and
// above 1 it stretches, as 1.08 for Jump.
struct SquashClip {
    const char* name;
    double duration;
    bool loop;
    double peak;
};

/// A squash-and-stretch clip: scale.y goes 1 → peak → 1 over the duration.
AnimationClipPtr scaleClip(const SquashClip& shape) {
    auto clip = std::make_shared<AnimationClip>();
    clip->id = createId("animation");
    clip->name = shape.name;
    clip->duration = shape.duration;
    clip->loop = shape.loop;
    clip->speed = 1;
    AnimationTrack track;
    track.id = createId("track");
    track.property = "transform.scale.y";
    // For duration 0.8 and peak 0.96 the keys are (0, 1), (0.4, 0.96) and (0.8, 1). Starting and
    // ending on the same value lets a looping clip restart without a jump.
    for (const auto& [time, value] : {std::pair{0.0, 1.0}, {shape.duration / 2, shape.peak}, {shape.duration, 1.0}}) {
        AnimationKeyframe key;
        key.id = createId("key");
        key.time = time;
        key.value = value;
        track.keyframes.push_back(std::move(key));
    }
    clip->tracks.push_back(std::move(track));
    return clip;
}

/// The player's clips, its controller with one state per clip, the controller's asset and the Animator.
std::shared_ptr<AnimatorComponent> addPlayerAnimation(ProjectData& project, std::initializer_list<SquashClip> shapes) {
    auto controller = std::make_shared<AnimatorController>();
    controller->id = createId("animator_controller");
    controller->name = "Player Animator";
    auto animator = createAnimator();
    std::size_t index = 0;
    for (const auto& shape : shapes) {
        const auto clip = scaleClip(shape);
        project.animations.push_back(clip);
        AnimationState state;
        state.id = createId("animation_state");
        state.name = clip->name;
        state.clipId = clip->id;
        state.speed = 1;
        // Sets the states in a row: x is 220, 390 and 560 for three shapes, while y stays 120.
        state.position = {220 + 170.0 * static_cast<double>(index++), 120};
        controller->states.push_back(std::move(state));
        animator->clipIds.push_back(clip->id);
    }
    // The first shape becomes the default state and the default clip, so callers list Idle first.
    // front() needs at least one shape, and `project.animations` must be empty before the call for
    // its first clip to be the player's.
    controller->defaultStateId = controller->states.front().id;
    animator->defaultClipId = project.animations.front()->id;
    animator->controllerId = controller->id;

    // Carries the controller's id, so addControllerAssets finds the controller listed and adds no
    // second asset on loading.
    auto asset = std::make_shared<AssetData>();
    asset->id = createId("asset");
    asset->name = controller->name + ".controller";
    asset->type = "animator-controller";
    asset->mimeType = "application/x-zantu-animator-controller";
    asset->size = 0;
    asset->animatorControllerId = controller->id;
    project.assets.push_back(std::move(asset));
    // Moved last, because the lines above still read the controller's id and name.
    project.animatorControllers.push_back(std::move(controller));
    return animator;
}

// A gravityScale of 0 keeps a dynamic body from being pulled down, as the top-down player needs.
std::shared_ptr<Rigidbody2DComponent> body(std::string type, double gravityScale = 1) {
    auto rigidbody = createRigidbody2D(std::move(type));
    rigidbody->gravityScale = gravityScale;
    return rigidbody;
}

} // namespace

ProjectPtr createEmptyProject() {
    auto project = baseProject("Untitled Game", "#171c19");
    Scene scene(Scene::create("Main Scene"));
    add(scene, "Main Camera", std::nullopt, {createCamera2D({1280, 720})});
    finish(*project, scene);
    return project;
}

ProjectPtr createStarterProject() {
    auto project = baseProject("Liminal Grove", "#171c19");
    Scene scene(Scene::create("Main Scene"));

    const std::string world = add(scene, "World", std::nullopt, {});
    const std::string environment = add(scene, "Environment", world, {});
    auto groundSprite = sprite(680, 72, "#3b4841");
    groundSprite->sortingLayer = -1;
    add(scene, "Ground", environment, {at(0, 230), groundSprite, body("static"), createBoxCollider2D({680, 72})},
        "Ground", {"Ground", "Terrain"});

    auto capsule = createCapsuleCollider2D({68, 100});
    capsule->name = "Main Body";
    const auto animator = addPlayerAnimation(
        *project, {{"Idle", 0.8, true, 0.96}, {"Walk", 0.3, true, 0.9}, {"Jump", 0.35, false, 1.08}});
    const std::string player = add(scene, "Player", world,
                                   {at(-120, 120), sprite(82, 104, "#9fe870"), body("dynamic"), capsule, animator,
                                    createScript("builtin:platformer-controller")},
                                   "Player", {"Player"});

    auto spawnSprite = sprite(54, 54, "#f0a45d");
    spawnSprite->alpha = 0.9;
    add(scene, "Spawn Point", world, {at(120, 140), spawnSprite});

    auto camera = createCamera2D({1280, 720});
    // The id comes from `add`, which is why the camera is made after the player.
    camera->followTargetId = player;
    camera->followSmoothing = 6;
    add(scene, "Main Camera", std::nullopt, {camera});
    finish(*project, scene);
    return project;
}

ProjectPtr createTopDownProject() {
    auto project = baseProject("Neon Arena", "#151a1d");
    Scene scene(Scene::create("Arena"));

    const std::string world = add(scene, "World", std::nullopt, {});
    const auto animator = addPlayerAnimation(*project, {{"Idle", 0.8, true, 0.97}, {"Walk", 0.28, true, 0.9}});
    const std::string player = add(scene, "Player", world,
                                   {at(0, 0), sprite(72, 72, "#86afc2"), body("dynamic", 0), createCircleCollider2D(34),
                                    animator, createScript("builtin:top-down-controller")},
                                   "Player", {"Player"});

    struct Wall {
        const char* name;
        double x, y, width, height;
    };
    // Measured about their centres, the north and south walls reach out to y = ±324 (300 + 24),
    // and the side walls are 648 high to match, so the corners are closed. The inner faces lie at
    // x = ±426 and y = ±276.
    for (const Wall& wall : {Wall{"North Wall", 0, -300, 900, 48}, Wall{"South Wall", 0, 300, 900, 48},
                             Wall{"West Wall", -450, 0, 48, 648}, Wall{"East Wall", 450, 0, 48, 648}}) {
        auto wallSprite = sprite(wall.width, wall.height, "#3b4841");
        wallSprite->sortingLayer = -1;
        add(scene, wall.name, world,
            {at(wall.x, wall.y), wallSprite, body("static"), createBoxCollider2D({wall.width, wall.height})}, "Ground",
            {"Ground", "Terrain"});
    }

    auto camera = createCamera2D({1280, 720});
    camera->followTargetId = player;
    camera->followSmoothing = 7;
    camera->bounds.enabled = true;
    camera->bounds.min = {-250, -120};
    camera->bounds.max = {250, 120};
    add(scene, "Main Camera", std::nullopt, {camera});
    finish(*project, scene);
    return project;
}

ProjectPtr createProjectFromTemplate(std::string_view templateId) {
    if (templateId == "empty") {
        return createEmptyProject();
    }
    if (templateId == "topdown") {
        return createTopDownProject();
    }
    // Unknown ids do not fail but end here, so a new template needs its own branch above.
    return createStarterProject();
}

} // namespace zantu
