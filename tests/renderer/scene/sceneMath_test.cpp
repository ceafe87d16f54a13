// The renderer's free functions: screen snapping, camera children, light maths, UI rectangles, render object
// keys, particle layers, the scene's visual assets and particle simulation. No GL needed.

#include "SceneTestSupport.h"

#include "renderer/scene/ParticleSimulation.h"
#include "renderer/scene/lightGradient.h"
#include "renderer/scene/renderObjects.h"
#include "shared/utils/uiLayout.h"
#include "renderer/scene/sceneRendererMath.h"
#include "shared/types/components/animator.h"
#include "shared/types/components/camera.h"
#include "shared/types/components/light.h"
#include "shared/types/components/particles.h"
#include "shared/types/components/script.h"
#include "shared/types/components/sprite.h"
#include "shared/types/components/text.h"
#include "shared/types/components/tilemap.h"
#include "shared/types/components/ui.h"
#include "shared/types/project.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace zantu::gfx {
namespace {

using testing::SceneBuilder;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The same ratio of 3 gives 1 on android and 2 on web, while 1.5 passes through unchanged on
// windows. NaN, zero and negative ratios fall back to 1, so a bad ratio cannot give an empty or
// invalid drawing size.
TEST(SceneRendererMath, ResolutionForTarget) {
    struct Case {
        double ratio;
        const char* target;
        double expected;
    };
    for (const Case& c : {Case{3, "android", 1}, Case{1.5, "windows", 1.5}, Case{3, "web", 2}, Case{kNaN, "web", 1},
                          Case{-2, "linux", 1}, Case{0, "linux", 1}}) {
        EXPECT_EQ(rendererResolutionForTarget(c.ratio, c.target), c.expected) << c.ratio << " " << c.target;
    }
}

// Snapping scales to device pixels, rounds and scales back: 10.3 at resolution 2 is 20.6, rounds
// to 21 and returns as 10.5. World snapping multiplies zoom into that scale, so zoom 0.5 gives
// 5.15, then 5, then 10. A scale that cannot be divided by, or a value that is not finite, must
// come back unchanged instead of turning into NaN.
TEST(SceneRendererMath, Snapping) {
    EXPECT_DOUBLE_EQ(snapScreenCoordinate(10.3, 2), 10.5);
    EXPECT_DOUBLE_EQ(snapScreenCoordinate(10.2, 1), 10);
    EXPECT_DOUBLE_EQ(snapScreenCoordinate(10.2, 0), 10.2) << "a resolution of 0 leaves the value";
    EXPECT_TRUE(std::isinf(snapScreenCoordinate(kInf, 1)));
    EXPECT_DOUBLE_EQ(snapWorldCoordinate(10.3, 0.5, 1), 10) << "two world units per device pixel";
    EXPECT_DOUBLE_EQ(snapWorldCoordinate(10.3, -2, 1), 10.5) << "the zoom's sign does not matter";
    EXPECT_DOUBLE_EQ(snapWorldCoordinate(10.3, 0, 1), 10.3);
    EXPECT_DOUBLE_EQ(snapWorldCoordinate(10.3, kNaN, 1), 10.3);
}

// Infinity is refused along with NaN, zero and negative values, so a plain "greater than zero"
// test would not be enough here.
TEST(SceneRendererMath, AmbientFilterOnlyForPositiveIntensity) {
    for (const auto& [intensity, expected] :
         {std::pair{0.0, false}, {-1.0, false}, {kNaN, false}, {kInf, false}, {0.01, true}, {5.0, true}}) {
        EXPECT_EQ(shouldApplyAmbientFilter(intensity), expected) << intensity;
    }
}

TEST(SceneRendererMath, CameraChildrenKeepTheirScreenOffsetAndStickToEdges) {
    // A child 400 px right of the camera on a screen 200 px wider than authored: 100 px more to the right.
    Vector2 p = anchorCameraChildPosition({500, 300}, {100, 300}, {1000, 50}, {1280, 720}, {1480, 720}, 1);
    // The offset from the old camera, 500 - 100 = 400, is added to the new camera's 1000, then
    // half the extra width, (1480 - 1280) / 2 = 100, is added on the child's side.
    EXPECT_DOUBLE_EQ(p.x, 1500);
    EXPECT_DOUBLE_EQ(p.y, 50) << "on the camera's axis it stays centred";
    // Left of the camera it moves left; zoom 2 halves the push; zoom 0 counts as 1.
    p = anchorCameraChildPosition({-100, 0}, {0, 0}, {0, 0}, {100, 100}, {300, 100}, 2);
    // Half the extra width is (300 - 100) / 2 = 100 screen pixels, which is 50 world units at zoom
    // 2, so -100 becomes -150.
    EXPECT_DOUBLE_EQ(p.x, -150);
    p = anchorCameraChildPosition({-100, 0}, {0, 0}, {0, 0}, {100, 100}, {300, 100}, 0);
    EXPECT_DOUBLE_EQ(p.x, -200);
}

// Lights with the same key can use one texture, so falloff and source are rounded before the key
// is made. Falloffs 0.52 and 0.54 both land on 0.5 and share, while 0.56 goes to 0.6 and does not.
// Out-of-range falloff is limited first, so 7 gives the bucket for 1.
TEST(LightGradient, BucketsDecideWhichLightsShareATexture) {
    EXPECT_DOUBLE_EQ(lightFalloffBucket(0.52), 0.5);
    EXPECT_DOUBLE_EQ(lightFalloffBucket(0.54), 0.5);
    EXPECT_DOUBLE_EQ(lightFalloffBucket(0.56), 0.6);
    EXPECT_DOUBLE_EQ(lightFalloffBucket(7), 1);
    EXPECT_EQ(lightGradientKey("circle", lightFalloffBucket(0.52), lightSourceBucket("circle", {0.123, -0.5})),
              "circle:0.5:0.12:-0.5");
    EXPECT_EQ(lightGradientKey("box", 0, {0, 0}), "box:0:0:0");

    // The point (1, 1) is about 1.41 from the centre, outside the unit circle, although neither
    // axis alone is out of range. That is why a circle limits the length and a box can limit x and
    // y separately. The limit of 0.98 keeps the source short of the boundary, so there is still
    // some distance left to fade over.
    const Vector2 circle = normalizedLightSource("circle", {1, 1});
    EXPECT_NEAR(std::hypot(circle.x, circle.y), 0.98, 1e-12) << "pulled inside the circle";
    const Vector2 box = normalizedLightSource("box", {2, -2});
    EXPECT_EQ(box, (Vector2{0.98, -0.98})) << "a box source only clamps per axis";
}

// Let t be the distance from the source to the point divided by the distance from the source to
// the boundary along the same ray. Alpha is 1 while t is at most 1 - falloff, then drops as (1 -
// t) / falloff. With falloff 0.5 and t = 0.75 that is 0.25 / 0.5 = 0.5. From a source at x 0.5,
// the point 0.75 is 0.25 of the 0.5 left to the edge, so t is 0.5.
TEST(LightGradient, AlphaFadesFromTheSourceToTheBoundary) {
    struct Case {
        const char* shape;
        double falloff;
        Vector2 source;
        Vector2 point;
        double expected;
    };
    const Case cases[] = {
        {"circle", 0.6, {0, 0}, {0, 0}, 1},      // at the source
        {"circle", 0, {0, 0}, {0.99, 0}, 1},     // hard edge: full up to the boundary
        {"circle", 0, {0, 0}, {1.01, 0}, 0},     // and nothing beyond
        {"circle", 1, {0, 0}, {0.5, 0}, 0.5},    // linear from the source
        {"circle", 0.5, {0, 0}, {0.25, 0}, 1},   // inside the solid part
        {"circle", 0.5, {0, 0}, {0.75, 0}, 0.5}, // half way through the fade
        {"circle", 1, {0.5, 0}, {0.75, 0}, 0.5}, // off-centre source: distance measured along the ray
        {"box", 1, {0, 0}, {0.5, 0.5}, 0.5},     // corners are as far as the box reaches
        {"box", 1, {0, 0}, {0, -0.25}, 0.75},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(lightGradientAlpha(c.shape, c.falloff, c.source, c.point), c.expected, 1e-9)
            << c.shape << " falloff " << c.falloff << " at " << c.point.x << "," << c.point.y;
    }
}

TEST(LightGradient, SourceFromWorldPointUndoesRotationAndSize) {
    auto light = createLight2D();
    light->radius = 100;
    // The world offset is (0, 50). Turning it back by 90 degrees gives (50, 0), and dividing by
    // the radius of 100 gives (0.5, 0).
    const Vector2 source = lightSourceFromWorldPoint(*light, {10, 10}, 90, {10, 60});
    EXPECT_NEAR(source.x, 0.5, 1e-9);
    EXPECT_NEAR(source.y, 0, 1e-9);
    light->shape = "box";
    light->size = {400, 100};
    // A box divides by its half size, 200 by 50: x is 100 / 200 = 0.5, while y is 500 / 50 = 10
    // and is cut to 0.98.
    const Vector2 far = lightSourceFromWorldPoint(*light, {0, 0}, 0, {100, 500});
    EXPECT_NEAR(far.x, 0.5, 1e-9);
    EXPECT_NEAR(far.y, 0.98, 1e-9) << "clamped inside the box";
}

TEST(LightGradient, TextureHoldsTheGradientInItsAlpha) {
    // Falloff 0 makes the inside solid, so the middle probe reads full alpha without having to hit
    // the source exactly.
    const Image image = makeLightGradientImage("circle", 0, {0, 0});
    ASSERT_EQ(image.width, kLightGradientSize);
    EXPECT_EQ(image.pixel(128, 128)[3], 255);
    EXPECT_EQ(image.pixel(0, 0)[3], 0) << "a circle's corner is outside it";
    EXPECT_EQ(image.pixel(0, 0)[0], 255) << "white, so the tint gives the colour";
}

TEST(UIRects, AnchorsPanelsAndStretch) {
    SceneBuilder builder;
    builder.add("canvas", {}, {createUICanvas()});
    // A right or bottom anchor places the far edge, so the size is subtracted as well as the
    // offset: x = 1280 - 16 - 100 = 1164 and y = 720 - 16 - 40 = 664.
    auto corner = createAnchor("bottom-right", {100, 40});
    corner->offset = {-16, -16};
    builder.add("corner", {}, {corner}, "canvas");
    auto panelAnchor = createAnchor("top-left", {300, 100});
    auto panel = createUIPanel();
    panel->layout = "horizontal";
    panel->padding = {};
    panel->padding.left = panel->padding.right = panel->padding.top = panel->padding.bottom = 10;
    panel->spacing = 5;
    builder.add("panel", {}, {panelAnchor, panel}, "canvas");
    // The panel's layout overrides the children's own "center" anchors. They keep their width of
    // 80 but take the inner height, 100 - 10 - 10 = 80, in place of 20. Each starts one width and
    // one spacing after the last: 10, then 10 + 80 + 5 = 95, then 180.
    for (const char* id : {"a", "b", "c"}) {
        builder.add(id, {}, {createAnchor("center", {80, 20})}, "panel");
    }
    auto stretch = createAnchor("stretch");
    // For a stretched anchor the offset is an inset on both sides: inside the 400 by 200 box the
    // width is 400 - 2 * 20 = 360 and the height is 200 - 2 * 10 = 180.
    stretch->offset = {20, 10};
    auto box = createAnchor("top-left", {400, 200});
    builder.add("box", {}, {box}, "canvas");
    builder.add("fill", {}, {stretch}, "box");
    builder.add("stray", {}, {createAnchor()});

    const UIRects rects = resolveUIRects(builder.build(), {1280, 720});
    EXPECT_EQ(rects.at("canvas"), (UIRect{0, 0, 1280, 720}));
    EXPECT_EQ(rects.at("corner"), (UIRect{1164, 664, 100, 40}));
    EXPECT_EQ(rects.at("a"), (UIRect{10, 10, 80, 80}));
    EXPECT_EQ(rects.at("b"), (UIRect{95, 10, 80, 80}));
    EXPECT_EQ(rects.at("c"), (UIRect{180, 10, 80, 80}));
    EXPECT_EQ(rects.at("fill"), (UIRect{20, 10, 360, 180}));
    EXPECT_FALSE(rects.contains("stray")) << "an anchor outside any canvas is not UI";
}

TEST(RenderObjectKeys, FollowEnabledEntitiesAndComponents) {
    SceneBuilder builder;
    builder.add("hero", {}, {createSpriteRenderer(), createTextRenderer(), createParticleEmitter(), createLight2D()});
    builder.add("map", {}, {createTilemap(2, 2)});
    builder.add("off", {}, {createSpriteRenderer()}).enabled = false;
    auto& frozen = builder.add("frozen", {}, {createSpriteRenderer()});
    // The component list holds pointers to const, so disabling the Transform after the entity is
    // added needs a cast. A disabled Transform removes the whole entity from the keys, whereas a
    // disabled sprite removes only its own key, as "hidden" shows by keeping its text.
    auto transform = std::const_pointer_cast<Component>(frozen.components[0]);
    transform->enabled = false;
    auto hidden = createSpriteRenderer();
    hidden->enabled = false;
    builder.add("hidden", {}, {hidden, createTextRenderer()});
    builder.add("label", {}, {createTextRenderer(), createTilemap(1, 1)});

    // The second argument names entities whose text is left out. Only the text goes: "label" still
    // has its tilemap key.
    const auto keys = sceneRenderObjectKeys(builder.build(), {"label"});
    const std::unordered_set<std::string> expected{"hero:sprite", "hero:text",   "hero:particle", "hero:light",
                                                   "map:tilemap", "hidden:text", "label:tilemap"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(sceneRenderObjectKey("e1", WorldRenderKind::Particle), "e1:particle");
}

TEST(ParticleLayers, EmittersDrawInTheLayerOfTheirNearestDrawingAncestor) {
    SceneBuilder builder;
    auto body = createSpriteRenderer();
    body->sortingLayer = 7;
    auto label = createTextRenderer();
    label->sortingLayer = 3;
    builder.add("hero", {}, {body, label});
    // The group draws nothing itself, so the search from "dust" has to go on past it to "hero",
    // where the sprite's 7 wins over the text's 3.
    builder.add("group", {}, {}, "hero");
    builder.add("dust", {}, {createParticleEmitter()}, "group");
    auto lonely = createParticleEmitter();
    lonely->sortingLayer = 12;
    builder.add("lonely", {}, {lonely});
    auto& off = builder.add("sleeping", {}, {createSpriteRenderer()});
    off.enabled = false;
    builder.add("spark", {}, {createParticleEmitter()}, "sleeping");

    const auto layers = resolveParticleSortingLayers(builder.build());
    EXPECT_EQ(layers.at("dust"), 7) << "the largest layer of the character";
    EXPECT_EQ(layers.at("lonely"), 12);
    EXPECT_EQ(layers.at("spark"), 50) << "a disabled ancestor does not count";
}

TEST(ParticleLayers, ParentCyclesEnd) {
    SceneBuilder builder;
    // The two entities name each other as parent, so a walk up from "a" comes back to "a". It has
    // to stop by itself, and as neither entity draws a sprite or text, the result is the same 50
    // as for an emitter without a drawing ancestor.
    builder.add("a", {}, {createParticleEmitter()}, "b");
    builder.add("b", {}, {}, "a");
    EXPECT_EQ(resolveParticleSortingLayers(builder.build()).at("a"), 50);
}

TEST(SceneVisualAssets, CollectsWhatTheSceneCanShow) {
    auto project = std::make_shared<ProjectData>();
    // Returns the shared record after storing it, so the caller can still fill in frame data on
    // the asset the project holds.
    const auto addAsset = [&](const std::string& id, std::string_view type) {
        auto asset = std::make_shared<AssetData>();
        asset->id = id;
        asset->type = std::string(type);
        project->assets.push_back(asset);
        return asset;
    };
    addAsset("img_hero", AssetType::Image);
    addAsset("img_sheet", AssetType::Image);
    auto frame = addAsset("frame_run1", AssetType::SpriteFrame);
    frame->spriteFrame = SpriteFrameData{};
    // A frame asset only points at its sheet, so both ids must be collected; with the frame alone
    // the sheet's picture would be missing.
    frame->spriteFrame->sourceAssetId = "img_sheet";
    addAsset("img_tiles", AssetType::Image);
    addAsset("img_prop", AssetType::Image);
    addAsset("img_keyed", AssetType::Image);
    addAsset("img_unused", AssetType::Image);

    auto clip = std::make_shared<AnimationClip>();
    clip->id = "clip_run";
    clip->frames = std::vector<SpriteAnimationFrame>{SpriteAnimationFrame{}};
    (*clip->frames)[0].spriteAssetId = "frame_run1";
    AnimationTrack track;
    // Keyframes of this property hold asset ids, so an image that appears only during an animation
    // is found as well.
    track.property = "sprite.assetId";
    AnimationKeyframe key;
    key.value = std::string("img_keyed");
    track.keyframes.push_back(key);
    clip->tracks.push_back(track);
    project->animations.push_back(clip);

    SceneBuilder builder;
    auto animator = createAnimator();
    animator->clipIds = {"clip_run"};
    auto script = createScript();
    // A script property counts only if its string matches an asset of the project, which is why
    // "img_prop" is collected and "not an asset" is ignored.
    script->properties["prop"] = "img_prop";
    script->properties["name"] = "not an asset";
    builder.add("hero", {}, {createSpriteRenderer("img_hero"), animator, script});
    auto tilemap = createTilemap(1, 1);
    tilemap->layers[0].tilesetAssetId = "img_tiles";
    builder.add("map", {}, {tilemap});
    builder.add("off", {}, {createSpriteRenderer("img_unused")}).enabled = false;

    const auto ids = collectSceneVisualAssetIds(*project, builder.build());
    const std::unordered_set<std::string> expected{"img_hero",  "frame_run1", "img_sheet",
                                                   "img_tiles", "img_prop",   "img_keyed"};
    EXPECT_EQ(ids, expected);
}

/// An emitter that sends particles straight right at 100 px/s for a second, without gravity or spread.
std::shared_ptr<ParticleEmitterComponent> steadyEmitter() {
    auto emitter = createParticleEmitter();
    emitter->rate = 10;
    emitter->burstCount = 5;
    emitter->direction = 0;
    emitter->spread = 0;
    // Equal ends of a range take chance out of the value, so the tests can work out positions and
    // ages by hand.
    emitter->speed = numberRange(100, 100);
    emitter->lifetime = numberRange(1, 1);
    emitter->gravity = {0, 0};
    emitter->rotationSpeed = numberRange(0, 0);
    return emitter;
}

TEST(ParticleSimulation, BurstThenRate) {
    const auto emitter = steadyEmitter();
    ParticleEmitterState state;
    ParticleRandom random(7);
    // A step of zero time still fires the burst, so particles exist before the first real step.
    // After that, each 0.05 s adds 0.05 * 10 = 0.5 to the accumulator, and a particle is spawned
    // when it reaches 1.
    state.update(*emitter, 0, {0, 0}, random);
    EXPECT_EQ(state.particles().size(), 5u) << "the burst comes at once";
    state.update(*emitter, 0.05, {0, 0}, random);
    EXPECT_EQ(state.particles().size(), 5u);
    state.update(*emitter, 0.05, {0, 0}, random);
    EXPECT_EQ(state.particles().size(), 6u) << "one every 0.1 s";
    EXPECT_NEAR(state.particles()[0].position.x, 10, 1e-9) << "burst particles moved 0.1 s at 100 px/s";
    EXPECT_NEAR(state.particles()[5].position.x, 5, 1e-9) << "the new one moved in the same update";

    // The copy is changed, not the shared emitter, which is used again below. Stopping clears the
    // accumulator and readies the burst, so switching back on brings 6 + 5 = 11 particles.
    auto stopped = *emitter;
    stopped.emitting = false;
    state.update(stopped, 0.05, {0, 0}, random);
    EXPECT_EQ(state.spawnAccumulator(), 0);
    state.update(*emitter, 0, {0, 0}, random);
    EXPECT_EQ(state.particles().size(), 11u) << "turning on again spawns the burst again";
}

TEST(ParticleSimulation, ParticlesAgeFadeAndDie) {
    auto emitter = steadyEmitter();
    emitter->rate = 0;
    emitter->burstCount = 1;
    emitter->startScale = 1;
    emitter->endScale = 3;
    emitter->startAlpha = 1;
    emitter->endAlpha = 0;
    emitter->startColor = "#ff0000";
    emitter->endColor = "#0000ff";
    ParticleEmitterState state;
    ParticleRandom random;
    state.update(*emitter, 0, {50, 60}, random);
    state.update(*emitter, 0.5, {900, 900}, random);
    ASSERT_EQ(state.particles().size(), 1u);
    const Particle& p = state.particles()[0];
    EXPECT_NEAR(p.position.x, 100, 1e-9) << "moving the emitter does not move spawned particles";
    EXPECT_NEAR(p.position.y, 60, 1e-9);
    EXPECT_NEAR(p.scale, 2, 1e-9);
    EXPECT_NEAR(p.alpha, 0.5, 1e-9);
    // Halfway through, red falls from 255 to 127.5 and blue rises from 0 to 127.5; both round up
    // to 128, which is 0x80.
    EXPECT_EQ(p.tint, 0x800080u) << "each channel blended and rounded";
    state.update(*emitter, 0.5, {0, 0}, random);
    EXPECT_TRUE(state.particles().empty());
}

TEST(ParticleSimulation, LimitHoldsAndFreedSlotsFillAtOnce) {
    auto emitter = steadyEmitter();
    emitter->burstCount = 0;
    emitter->maxParticles = 3;
    emitter->lifetime = numberRange(0.45, 0.45);
    ParticleEmitterState state;
    ParticleRandom random;
    // Each step adds 0.1 * 10 = 1 to the accumulator. Three steps spawn one particle each, and the
    // fourth finds the limit of 3 reached, so its 1 stays unspent.
    for (int i = 0; i < 4; ++i) {
        state.update(*emitter, 0.1, {0, 0}, random);
    }
    EXPECT_EQ(state.particles().size(), 3u);
    EXPECT_NEAR(state.spawnAccumulator(), 1, 1e-9) << "it keeps counting while full";
    // Spawning comes before ageing. This step still finds three particles and spawns none, then
    // the first one reaches 0.5 s, past its 0.45, and is removed.
    state.update(*emitter, 0.1, {0, 0}, random);
    EXPECT_EQ(state.particles().size(), 2u) << "the first particle died";
    EXPECT_NEAR(state.spawnAccumulator(), 2, 1e-9);
    state.update(*emitter, 0.1, {0, 0}, random);
    ASSERT_FALSE(state.particles().empty());
    // The new particle ages in the step that spawns it, so 0.45 - 0.1 = 0.35 s remain. The second
    // one dies in this same step, which keeps the count at 2.
    EXPECT_NEAR(state.particles().back().life, 0.35, 1e-9) << "the freed slot filled at once";
    EXPECT_NEAR(state.spawnAccumulator(), 2, 1e-9);
}

TEST(ParticleSimulation, SameSeedSameParticles) {
    auto emitter = createParticleEmitter();
    emitter->shape = "circle";
    emitter->burstCount = 20;
    const auto run = [&](std::uint64_t seed) {
        // Both the state and the random source are new for each run, so nothing carries over and
        // the seed alone decides the result. Positions are therefore compared exactly, without a
        // tolerance.
        ParticleEmitterState state;
        ParticleRandom random(seed);
        for (int i = 0; i < 30; ++i) {
            state.update(*emitter, 1.0 / 60.0, {0, 0}, random);
        }
        return state.particles();
    };
    const auto a = run(3);
    const auto b = run(3);
    const auto c = run(4);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position);
        EXPECT_LE(std::hypot(a[i].position.x, a[i].position.y), 16 + 90 * 0.5 + 16) << "inside the circle's reach";
    }
    EXPECT_NE(a[0].position, c[0].position);
}

// Only "#" followed by six hex digits is read. The three-digit short form is not expanded, and one
// bad digit rejects the whole string, so no half-read colour gets through.
TEST(ParticleSimulation, ColoursOtherThanSixDigitsAreWhite) {
    for (const auto& [text, expected] :
         {std::pair{"#102030", 0x102030}, {"#abc", 0xffffff}, {"102030", 0xffffff}, {"#10203g", 0xffffff}}) {
        int channels[3];
        parseParticleColor(text, channels);
        EXPECT_EQ(channels[0] << 16 | channels[1] << 8 | channels[2], expected) << text;
    }
}

} // namespace
} // namespace zantu::gfx
