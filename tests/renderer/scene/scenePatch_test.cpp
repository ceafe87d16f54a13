// The per-frame and editor patches: what they update in place, and every change that must send the host to a
// full render instead.

#include "SceneRendererFixture.h"

#include "shared/types/components/camera.h"
#include "shared/types/components/light.h"
#include "shared/types/components/particles.h"
#include "shared/types/components/sprite.h"
#include "shared/types/components/text.h"
#include "shared/types/components/tilemap.h"
#include "shared/types/components/ui.h"
#include "shared/types/project.h"

#include <cmath>
#include <functional>
#include <unordered_set>

namespace zantu::gfx {
namespace {

using testing::imageAsset;
using testing::pixelNear;
using testing::SceneBuilder;
using testing::SceneRendererTest;

/// What one scene of the patch tests holds; each case changes one thing.
struct PatchScene {
    // World units equal pixels in these tests, since no camera entity leaves the view at the
    // origin with zoom 1. The origin is the middle of the target, so the default hero sits on the
    // centre pixel that most cases sample.
    Vector2 heroPosition{0, 0};
    double heroLayer = 0;
    std::optional<std::string> heroAsset;
    std::string heroTint = "#ff0000";
    bool heroEnabled = true;
    bool extraEntity = false;
    // Chosen to sit near a bucket edge: the cases below show 0.54 sharing a gradient bucket with
    // 0.52, while 0.56 falls in the next one.
    double lightFalloff = 0.52;
    std::string lightShape = "circle";
    Vector2 lightSource{0, 0};
    double lightLayer = 0;
    double lightIntensity = 1;
    std::string text = "Score";
    double textLayer = 100;
    double textSize = 16;
    std::vector<int> tiles{0, -1, -1, 0};
    double tilemapLayer = 0;
    bool emitting = true;
    double emitterLayer = 50;
};

// Builds the whole scene anew on each call, so two scenes from this helper share no records and a
// patch has to compare values. The hero is added first and keeps layer 0 by default, which lets a
// test find it at index 0 of the render objects.
SceneData sceneOf(const PatchScene& setup) {
    SceneBuilder scene;
    auto sprite = createSpriteRenderer(setup.heroAsset, {8, 8});
    sprite->tint = setup.heroTint;
    sprite->sortingLayer = setup.heroLayer;
    scene.add("hero", setup.heroPosition, {sprite}).enabled = setup.heroEnabled;
    auto light = createLight2D();
    light->falloff = setup.lightFalloff;
    light->shape = setup.lightShape;
    light->source = setup.lightSource;
    light->sortingLayer = setup.lightLayer;
    light->intensity = setup.lightIntensity;
    light->radius = 4;
    scene.add("lamp", {-20, -20}, {light});
    auto text = createTextRenderer(setup.text);
    text->sortingLayer = setup.textLayer;
    text->fontSize = setup.textSize;
    scene.add("score", {0, -20}, {text});
    auto map = createTilemap(2, 2, {4, 4});
    map->layers[0].id = "layer_base"; // fixed, so two builds of one setup are equal
    map->layers[0].tiles = setup.tiles;
    map->sortingLayer = setup.tilemapLayer;
    scene.add("map", {20, 20}, {map});
    auto emitter = createParticleEmitter();
    // With the rate at 0 the burst is the emitter's one source of particles. The test of restarted
    // emitters depends on that: what it sees after a rebuild can only be the burst.
    emitter->burstCount = 3;
    emitter->rate = 0;
    emitter->emitting = setup.emitting;
    emitter->sortingLayer = setup.emitterLayer;
    scene.add("smoke", {-20, 20}, {emitter});
    // Added last, so the other entities keep their places and the extra one is the sole
    // difference.
    if (setup.extraEntity) {
        scene.add("extra", {}, {createSpriteRenderer()});
    }
    return scene.build();
}

TEST_F(SceneRendererTest, PatchMovesDrawablesWithoutRebuilding) {
    makeRenderer(64, 64);
    show(sceneOf({}));
    // Three kinds of drawable change at once (sprite position, text content, light intensity), and
    // one patch has to take them all.
    PatchScene moved;
    moved.heroPosition = {10, 5};
    moved.text = "Score 10";
    moved.lightIntensity = 0.5;
    ASSERT_TRUE(renderer->updateRuntimeScene(sceneOf(moved), 1.0 / 60.0));
    // The one full render is the show above; a patch that quietly rebuilt would make it two.
    EXPECT_EQ(renderer->stats().fullRenders, 1);
    const Image image = snapshot();
    // World (10, 5) maps to pixel (42, 37) on a 64 by 64 target. The sprite is 8 units wide, so a
    // shift of 10 takes it fully off the old pixel (32, 32).
    EXPECT_TRUE(pixelNear(image, 32 + 10, 32 + 5, {255, 0, 0, 255}));
    EXPECT_FALSE(pixelNear(image, 32, 32, {255, 0, 0, 255})) << "nothing left at the old place";
    EXPECT_EQ(renderer->renderObjects()[0].position, (Vector2{10, 5}));
}

TEST_F(SceneRendererTest, PatchRefusesWhatOnlyARebuildCanShow) {
    struct Case {
        const char* what;
        std::function<void(PatchScene&)> change;
        // The return value expected from updateRuntimeScene: true when the change is shown in
        // place, false when the host must do a full render.
        bool patched;
    };
    const Case cases[] = {
        {"an entity appears", [](PatchScene& s) { s.extraEntity = true; }, false},
        {"an entity is disabled", [](PatchScene& s) { s.heroEnabled = false; }, false},
        {"a sprite changes sorting layer", [](PatchScene& s) { s.heroLayer = 5; }, false},
        {"a sprite takes a texture not loaded yet", [](PatchScene& s) { s.heroAsset = "img_late"; }, false},
        {"a sprite takes a loaded texture", [](PatchScene& s) { s.heroAsset = "img_ready"; }, true},
        {"a sprite names an asset the project lacks", [](PatchScene& s) { s.heroAsset = "img_gone"; }, true},
        {"a text changes sorting layer", [](PatchScene& s) { s.textLayer = 3; }, false},
        {"a text is restyled", [](PatchScene& s) { s.textSize = 30; }, true},
        {"falloff stays in its bucket", [](PatchScene& s) { s.lightFalloff = 0.54; }, true},
        {"falloff moves to another bucket", [](PatchScene& s) { s.lightFalloff = 0.56; }, false},
        {"the light changes shape", [](PatchScene& s) { s.lightShape = "box"; }, false},
        {"the light source moves a bucket",
         [](PatchScene& s) {
             // The light source is bucketed as the falloff is, and half a unit on one axis is
             // enough to leave the bucket, so another gradient is needed.
             s.lightSource = {0.5, 0};
         },
         false},
        {"a light changes sorting layer", [](PatchScene& s) { s.lightLayer = 1; }, false},
        {"a tilemap changes sorting layer", [](PatchScene& s) { s.tilemapLayer = 1; }, false},
        {"tiles are painted (not checked in game)",
         [](PatchScene& s) {
             // The runtime patch accepts this without looking at the tiles, so its true result
             // says nothing about them. The editor patch refuses the same change.
             s.tiles = {0, 0, 0, 0};
         },
         true},
        {"an emitter changes layer", [](PatchScene& s) { s.emitterLayer = 7; }, false},
        {"an emitter stops", [](PatchScene& s) { s.emitting = false; }, true},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh renderer, so neither a refused patch nor a texture loaded
        // by an earlier case can affect the next result.
        makeRenderer(64, 64);
        assets = {imageAsset("img_ready", Image::filled(2, 2, 0, 0, 255, 255)),
                  imageAsset("img_late", Image::filled(2, 2, 0, 255, 0, 255))};
        // Splits the three asset cases. img_ready is loaded and can be swapped in; img_late is in
        // the project but not loaded, so it needs a rebuild; img_gone is in neither list and is
        // drawn plain, which needs no texture.
        const std::unordered_set<std::string> preload{"img_ready"};
        renderer->render(sceneOf({}), assets, {}, false, "move", &preload);
        PatchScene setup;
        c.change(setup);
        EXPECT_EQ(renderer->updateRuntimeScene(sceneOf(setup), 1.0 / 60.0), c.patched) << c.what;
    }
}

TEST_F(SceneRendererTest, RebuildAfterARefusedPatchShowsTheNewTexture) {
    makeRenderer(32, 32);
    assets = {imageAsset("img_late", Image::filled(2, 2, 0, 255, 0, 255))};
    // An empty set still counts as a preload list: img_late stays unloaded although it is among
    // the assets, which is what makes the patch below fail.
    const std::unordered_set<std::string> nothingPreloaded;
    renderer->render(sceneOf({}), assets, {}, false, "move", &nothingPreloaded);
    PatchScene setup;
    setup.heroAsset = "img_late";
    // White leaves the texture's own colour unchanged, so the green pixel at the end proves that
    // the picture itself is drawn.
    setup.heroTint = "#ffffff";
    ASSERT_FALSE(renderer->updateRuntimeScene(sceneOf(setup), 0));
    show(sceneOf(setup));
    // The full render loaded the texture, so the scene that was just refused is now accepted.
    // Otherwise the host would fall back to a full render on every frame.
    EXPECT_TRUE(renderer->updateRuntimeScene(sceneOf(setup), 1.0 / 60.0));
    EXPECT_TRUE(pixelNear(snapshot(), 16, 16, {0, 255, 0, 255}));
}

// An animation that flips a sprite between a picture and an asset the project lacks keeps patching: the missing
// one is drawn plain, as a full render draws it.
TEST_F(SceneRendererTest, ASpriteNamingAMissingAssetCostsNoFullRender) {
    makeRenderer(32, 32);
    assets = {imageAsset("img_ready", Image::filled(2, 2, 0, 0, 255, 255))};
    PatchScene setup;
    setup.heroAsset = "img_gone";
    setup.heroTint = "#ffffff";
    show(sceneOf(setup));
    // Even frames show the picture and odd frames the missing asset, so every patch swaps the
    // texture. The last frame is 19, which is odd, so the snapshot below must show the
    // placeholder.
    for (int frame = 0; frame < 20; ++frame) {
        setup.heroAsset = frame % 2 == 0 ? "img_ready" : "img_gone";
        ASSERT_TRUE(renderer->updateRuntimeScene(sceneOf(setup), 1.0 / 60.0)) << "frame " << frame;
    }
    EXPECT_EQ(renderer->stats().fullRenders, 1);
    EXPECT_EQ(renderer->stats().failedPatches, 0);
    EXPECT_TRUE(pixelNear(snapshot(), 16, 16, {255, 255, 255, 255})) << "the plain placeholder";
}

TEST_F(SceneRendererTest, LightsShareGradientsByBucket) {
    makeRenderer(32, 32);
    SceneBuilder scene;
    // Only the first element spells out std::pair; the others take their type, a const char* and a
    // double, from it.
    for (const auto& [id, falloff] : {std::pair{"a", 0.52}, {"b", 0.54}, {"c", 0.56}}) {
        auto light = createLight2D();
        light->falloff = falloff;
        scene.add(id, {}, {light});
    }
    show(scene.build());
    // Three lights need two textures: 0.52 and 0.54 share one, and 0.56 gets its own.
    EXPECT_EQ(renderer->stats().lightTextures, 2);
}

TEST_F(SceneRendererTest, EditorPatchValidatesStaticContentAndAssets) {
    makeRenderer(64, 64);
    // A renderer from makeRenderer is in game mode, so it has to leave the runtime before the
    // editor patch can be tested.
    renderer->exitRuntime();
    assets = {imageAsset("img_ready", Image::filled(2, 2, 0, 0, 255, 255))};
    PatchScene setup;
    setup.heroAsset = "img_ready";
    renderer->render(sceneOf(setup), assets, {}, true);
    EXPECT_TRUE(renderer->updateEditorScene(sceneOf(setup), assets, {"hero"}, "move"));

    PatchScene painted = setup;
    painted.tiles = {0, 0, 0, 0};
    // The id list is empty, so the refusal comes from comparing the tiles and not from being told
    // that the map was edited.
    EXPECT_FALSE(renderer->updateEditorScene(sceneOf(painted), assets, {}, "move"))
        << "tiles are checked in the editor";

    // Sets the baseline back to the unpainted scene, so that the next refusal can only be caused
    // by the changed asset.
    renderer->render(sceneOf(setup), assets, {}, true);
    // Same id and same size as before, with only the colour and the record new. Matching assets by
    // id alone would miss this and keep the old picture on screen.
    auto replaced = std::make_shared<AssetData>(*imageAsset("img_ready", Image::filled(2, 2, 255, 255, 0, 255)));
    const std::vector<AssetPtr> repainted{replaced};
    EXPECT_FALSE(renderer->updateEditorScene(sceneOf(setup), repainted, {}, "move")) << "a new picture";

    auto font = std::make_shared<AssetData>();
    font->id = "font_title";
    font->type = std::string(AssetType::Font);
    // Starts from the original assets, not the repainted ones, so the font is the only difference.
    // No entity here is given that font, yet its arrival alone is enough to refuse the patch.
    std::vector<AssetPtr> withFont = assets;
    withFont.push_back(font);
    EXPECT_FALSE(renderer->updateEditorScene(sceneOf(setup), withFont, {}, "move")) << "a new font";
}

// The editor hands over scenes in which only the edited entities are new records. A patch then restyles only
// those and what hangs under them; what it leaves must be exactly what a full render of the edited scene
// makes: the same render objects, the same pixels, the same overlay.
TEST_F(SceneRendererTest, EditorPatchOfReplacedRecordsMatchesAFullRender) {
    SceneBuilder builder;
    // Lays out 10 columns and 6 rows, 6 units apart; i / 10 is meant as integer division. Tile 33
    // is in column 3 and row 3, so it starts at (-10, -10).
    for (int i = 0; i < 60; ++i) {
        auto sprite = createSpriteRenderer(std::nullopt, {6, 6});
        sprite->tint = i % 2 ? "#40c0ff" : "#ffc040";
        builder.add("tile_" + std::to_string(i), {-28.0 + (i % 10) * 6, -28.0 + (i / 10) * 6}, {sprite});
    }
    auto body = createSpriteRenderer(std::nullopt, {8, 8});
    body->sortingLayer = 5;
    builder.add("group", {10, 10}, {body});
    // Makes a chain of three, group, child and smoke, so a move of the group has to reach two
    // levels down. The child starts at world (14, 10) and is at (7, 14) after the group moves by
    // (-7, 4).
    builder.add("child", {4, 0}, {createSpriteRenderer(std::nullopt, {4, 4})}, std::string("group"));
    auto smoke = createParticleEmitter();
    // Keeps live particles out of the comparison; the patched renderer could otherwise hold some
    // that a freshly built reference does not.
    smoke->emitting = false;
    builder.add("smoke", {0, 4}, {smoke}, std::string("child")); // draws in the group's layer
    auto light = createLight2D();
    light->radius = 6;
    builder.add("lamp", {-20, 20}, {light});
    builder.add("label", {0, -24}, {createTextRenderer("Hi")});
    const SceneData original = builder.build();

    // A copy of the scene with one entity's record replaced by an edited copy, as the store makes it.
    const auto edited = [&](const SceneData& scene, const std::string& id,
                            const std::function<void(EntityData&)>& edit) {
        // The copy shares its entity records with the old scene, and only the edited one is
        // replaced below. Untouched entities therefore keep the same pointers, which is the
        // condition this test is about.
        SceneData next = scene;
        // The id must exist in the scene, since the result is dereferenced directly.
        const std::size_t index = *scene.indexOf(id);
        auto record = std::make_shared<EntityData>(*scene.entities[index]);
        edit(*record);
        next.entities.set(index, record);
        return next;
    };
    const auto moveBy = [](Vector2 delta) {
        return [delta](EntityData& entity) {
            const TransformComponent* old = entity.transform();
            // The copied entity still points at the components of the old record. Changing the
            // transform in place would also change the previous scene, so a copy is edited and
            // then swapped in where the old pointer is found.
            auto transform = std::make_shared<TransformComponent>(*old);
            transform->position = {transform->position.x + delta.x, transform->position.y + delta.y};
            for (auto& component : entity.components) {
                if (component.get() == old) {
                    component = transform;
                }
            }
        };
    };
    const auto withComponent = [](ComponentPtr added) {
        return [added](EntityData& entity) { entity.components.push_back(added); };
    };
    auto flipped = createSpriteRenderer(std::nullopt, {6, 6});
    flipped->tint = "#ffffff";
    flipped->flipX = true;
    struct Step {
        const char* what;
        std::string id;
        std::function<void(EntityData&)> edit;
    };
    // The steps build on each other, each editing the result of the one before. Tile 33 goes from
    // (-10, -10) to (-7, -12) and then to (-6, -11), so a second patch that started from the
    // original place would be caught.
    const std::vector<Step> steps{
        {"a leaf moves", "tile_33", moveBy({3, -2})},
        {"the same leaf again", "tile_33", moveBy({1, 1})},
        {"a parent moves its subtree", "group", moveBy({-7, 4})},
        {"a child under it moves", "child", moveBy({0, -3})},
        {"a light moves", "lamp", moveBy({5, 0})},
        {"a text moves", "label", moveBy({2, 2})},
        {"a camera appears (the overlay frames it)", "tile_5", withComponent(createCamera2D({40, 30}))},
        {"the camera moves", "tile_5", moveBy({1, 0})},
        {"a sprite is restyled", "tile_7",
         [&](EntityData& entity) {
             for (auto& component : entity.components) {
                 if (componentAs<SpriteRendererComponent>(component.get())) {
                     component = flipped;
                 }
             }
         }},
    };

    makeRenderer(64, 64);
    renderer->exitRuntime();
    // The first render is given the group's id while each step passes its own, so the overlay has
    // to follow the ids handed to the patch.
    renderer->render(original, assets, {"group"}, true);
    SceneData current = original;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        current = edited(current, step.id, step.edit);
        ASSERT_TRUE(renderer->updateEditorScene(current, assets, {step.id}, "move"));
        // Stays at 1 through all the steps, which proves that the match below comes from patching
        // and not from a hidden rebuild.
        EXPECT_EQ(renderer->stats().fullRenders, 1);

        SceneRendererOptions options;
        options.logicalSize = Vec2{64, 64};
        options.resolution = 1.0f;
        // A new renderer for each step has no earlier state, so its full render shows what the
        // current scene should look like. It uses the same device and logical size, which keeps
        // the pixels comparable.
        SceneRenderer reference(*device, options);
        reference.render(current, assets, {step.id}, true);
        const std::vector<RenderObject>& patched = renderer->renderObjects();
        const std::vector<RenderObject>& rebuilt = reference.renderObjects();
        ASSERT_EQ(patched.size(), rebuilt.size());
        // Compared index by index, so the order of the objects must match as well as their
        // content. The size assertion above keeps both lookups in range.
        for (std::size_t i = 0; i < patched.size(); ++i) {
            EXPECT_TRUE(patched[i] == rebuilt[i]) << patched[i].entityId << " " << i;
        }
        EXPECT_EQ(renderer->editorOverlay().size(), reference.editorOverlay().size());
        const auto target = device->createRenderTarget(64, 64);
        // The clear colour has to be the one snapshot uses, because whole frames are compared,
        // background included.
        reference.draw(FrameTarget::of(*target), Color::fromRgb(0x101418));
        EXPECT_TRUE(snapshot().pixels == device->readPixels(FrameTarget::of(*target)).pixels);
        EXPECT_EQ(renderer->pick({32 + 3, 32 + 3}), reference.pick({32 + 3, 32 + 3}));
    }
}

TEST_F(SceneRendererTest, BrokenFontsWarnAndTextFallsBack) {
    makeRenderer(64, 32);
    auto font = std::make_shared<AssetData>();
    font->id = "font_title";
    font->name = "Title.ttf";
    font->type = std::string(AssetType::Font);
    font->src = "data:font/ttf;base64,AAAA";
    assets = {font};
    SceneBuilder scene;
    auto text = createTextRenderer("Hi");
    // The family name carries the font's asset id, font_title, after a prefix.
    text->fontFamily = "ZantuFont_font_title";
    scene.add("label", {}, {text});
    show(scene.build());
    // Exactly one warning is expected, and the assertion stops the test before warnings[0] is read
    // from an empty list. The message gives the asset's name, not its id.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Unable to load font asset Title.ttf");
    EXPECT_GT(testing::coveredPixels(snapshot()), 0) << "drawn with the default font";
}

TEST_F(SceneRendererTest, FullRebuildRestartsEmittersWithTheirBurst) {
    makeRenderer(64, 64);
    // The same scene is used throughout, so any difference between the snapshots comes from
    // particles alone.
    const SceneData scene = sceneOf({});
    show(scene);
    ASSERT_TRUE(renderer->updateRuntimeScene(scene, 0.1));
    const Image before = snapshot();
    show(scene);
    const Image cleared = snapshot();
    EXPECT_NE(before.pixels, cleared.pixels) << "the rebuild discarded the live particles";
    // A full render only clears the emitter; the burst comes with the first update after it. A
    // step of zero seconds is enough, as the burst does not depend on elapsed time.
    ASSERT_TRUE(renderer->updateRuntimeScene(scene, 0.0));
    EXPECT_NE(snapshot().pixels, cleared.pixels) << "and the burst came again";
}

TEST_F(SceneRendererTest, GameplayCameraFollowsItsTargetSmoothly) {
    makeRenderer(64, 64);
    const auto sceneWithHeroAt = [](Vector2 hero) {
        SceneBuilder scene;
        auto camera = createCamera2D({64, 64});
        camera->followTargetId = "hero";
        camera->zoom = 9;
        camera->bounds.enabled = true;
        // The bounds limit the follow target: a hero at y 300 is followed only to y 50, while x
        // 200 lies well inside.
        camera->bounds.min = {-1000, -50};
        camera->bounds.max = {1000, 50};
        scene.add("camera", {}, {camera});
        scene.add("hero", hero, {createSpriteRenderer()});
        return scene.build();
    };
    show(sceneWithHeroAt({100, 0}));
    EXPECT_EQ(renderer->camera().position, (Vec2{100, 0})) << "a new scene starts on the target";
    EXPECT_EQ(renderer->camera().zoom, 4.0f) << "zoom is clamped";
    ASSERT_TRUE(renderer->updateRuntimeScene(sceneWithHeroAt({200, 300}), 0.1));
    // The camera covers 1 - exp(-8 * dt) of the remaining distance. For 0.1 seconds that is about
    // 0.551, which puts it near x 155.1 on the way from 100 to 200, and near y 27.5 on the way
    // from 0 to 50.
    const float fraction = static_cast<float>(1.0 - std::exp(-8.0 * 0.1));
    EXPECT_NEAR(renderer->camera().position.x, 100 + 100 * fraction, 1e-3);
    EXPECT_NEAR(renderer->camera().position.y, 50 * fraction, 1e-3) << "toward the clamped target";
    // A full render of a scene already on show keeps the camera where it was. Snapping to the
    // target, as the first show did, would give x 200 and make the view jump at every rebuild
    // during play.
    show(sceneWithHeroAt({200, 300}));
    EXPECT_NEAR(renderer->camera().position.x, 100 + 100 * fraction, 1e-3) << "the same scene does not reset";
}

TEST_F(SceneRendererTest, ExitRuntimeRestoresTheEditorView) {
    makeRenderer(64, 64);
    renderer->exitRuntime();
    const RenderCamera editor = renderer->camera();
    EXPECT_EQ(editor, (RenderCamera{{0, 80}, 0.85f}));
    renderer->enterRuntime();
    // The game view moves the shared camera to the origin at zoom 1, so the last check only passes
    // if the editor's view was kept aside and put back.
    show(sceneOf({}));
    EXPECT_FALSE(renderer->editorGuides());
    EXPECT_EQ(renderer->camera(), (RenderCamera{{0, 0}, 1.0f})) << "no primary camera";
    renderer->exitRuntime();
    EXPECT_TRUE(renderer->editorGuides());
    EXPECT_EQ(renderer->camera(), editor);
}

TEST_F(SceneRendererTest, LeavingTheGameDropsLightsAndParticles) {
    makeRenderer(64, 64);
    const SceneData scene = sceneOf({});
    show(scene);
    // Gives the emitter its burst, so there are live particles as well as lights to drop on
    // leaving.
    ASSERT_TRUE(renderer->updateRuntimeScene(scene, 0.1));
    renderer->exitRuntime();
    for (const RenderObject& object : renderer->renderObjects()) {
        EXPECT_NE(object.kind, WorldRenderKind::Light) << "light drawables are gone";
    }
    // The scene and assets have not changed; the patch is refused because the dropped drawables
    // can only come back through a full render. Once that is done, the same call succeeds.
    EXPECT_FALSE(renderer->updateEditorScene(scene, assets, {}, "move")) << "so the editor rebuilds to see them";
    renderer->render(scene, assets, {}, true);
    EXPECT_TRUE(renderer->updateEditorScene(scene, assets, {}, "move"));
}

TEST_F(SceneRendererTest, UIEntitiesHaveNoWorldSprite) {
    makeRenderer(64, 64);
    SceneBuilder scene;
    scene.add("canvas", {}, {createUICanvas()});
    // Has a sprite renderer just like the world entity, but sits under the canvas with an anchor,
    // so it must add nothing to the world's render objects.
    scene.add("button", {}, {createAnchor(), createSpriteRenderer()}, "canvas");
    scene.add("world", {}, {createSpriteRenderer()});
    show(scene.build());
    ASSERT_EQ(renderer->renderObjects().size(), 1u);
    EXPECT_EQ(renderer->renderObjects()[0].entityId, "world");
}

} // namespace
} // namespace zantu::gfx
