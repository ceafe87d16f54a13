// Whole frames of the scene renderer compared with golden pictures, plus the pixels each case is about. To
// accept a deliberate change of output, run with ZANTU_UPDATE_GOLDEN=1 and review the rewritten PNGs.

#include "SceneRendererFixture.h"

#include "shared/types/components/camera.h"
#include "shared/types/components/light.h"
#include "shared/types/components/parallax.h"
#include "shared/types/components/particles.h"
#include "shared/types/components/sprite.h"
#include "shared/types/components/text.h"
#include "shared/types/components/tilemap.h"

namespace zantu::gfx {
namespace {

using testing::imageAsset;
using testing::makePicture;
using testing::pixelNear;
using testing::SceneBuilder;
using testing::SceneRendererTest;
using testing::transformOf;

// What a frame shows where nothing is drawn. The tilemap probes compare empty cells with it, and
// the half-alpha sprite below is worked out against it, so a different clear colour breaks both.
const testing::Rgba kBackground{0x10, 0x14, 0x18, 255};

// Without an asset id the sprite is a flat rectangle in the tint colour. With one, the tint
// applies to the picture, so such callers pass white to keep the picture's own colours.
std::shared_ptr<SpriteRendererComponent> box(const std::string& tint, Vector2 size, double layer = 0,
                                             std::optional<std::string> assetId = std::nullopt) {
    auto sprite = createSpriteRenderer(std::move(assetId), size);
    sprite->tint = tint;
    sprite->sortingLayer = layer;
    return sprite;
}

/// A 4 × 2 picture: red on the left half, green on the right.
Image redGreen() {
    return makePicture(4, 2, [](int x, int) -> std::array<std::uint8_t, 4> {
        return x < 2 ? std::array<std::uint8_t, 4>{255, 0, 0, 255} : std::array<std::uint8_t, 4>{0, 255, 0, 255};
    });
}

// Each row holds two 20-wide boxes that overlap, and the probe inside the overlap tells which was
// drawn last. On the first row red covers x −20 to 0 and blue −10 to 10, so x −5 must be red
// although blue was added later.
TEST_F(SceneRendererTest, SortingLayersThenSortKeysThenSceneOrder) {
    makeRenderer(64, 48);
    SceneBuilder scene;
    // Row at y −12: a higher sorting layer wins over scene order.
    scene.add("red", {-10, -12}, {box("#ff0000", {20, 10}, 1)});
    scene.add("blue", {0, -12}, {box("#0000ff", {20, 10}, 0)});
    // Row at y 0: equal layers and keys, the later entity on top.
    scene.add("green", {10, 0}, {box("#00ff00", {20, 10})});
    scene.add("white", {18, 0}, {box("#ffffff", {20, 10})});
    // Row at y 12: equal sprite layers, but a text at layer 10 gives the first entity the larger sort key.
    auto label = createTextRenderer("");
    // Both boxes of this row stay at sprite layer 0 and the cyan one comes later, so scene order
    // alone would put cyan on top at x −5. Only the text's layer 10, counted into the entity's
    // sort key, makes yellow win there.
    label->sortingLayer = 10;
    scene.add("tall", {-10, 12}, {box("#ffff00", {20, 10}), label});
    scene.add("plain", {0, 12}, {box("#00ffff", {20, 10})});
    show(scene.build());
    const Image image = snapshot();

    // Positions are in world units. The 64 × 48 view is centred on the world origin, so world (−5,
    // −12) is read at pixel (27, 12).
    struct Probe {
        int x;
        int y;
        testing::Rgba color;
    };
    for (const Probe& p :
         {Probe{-5, -12, {255, 0, 0, 255}}, Probe{5, -12, {0, 0, 255, 255}}, Probe{12, 0, {255, 255, 255, 255}},
          Probe{4, 0, {0, 255, 0, 255}}, Probe{-5, 12, {255, 255, 0, 255}}, Probe{5, 12, {0, 255, 255, 255}}}) {
        EXPECT_TRUE(pixelNear(image, 32 + p.x, 24 + p.y, p.color)) << "world " << p.x << "," << p.y;
    }
    EXPECT_TRUE(testing::matchesGolden("scene_sorting_layers", image));
}

// Six 16-pixel sprites in two rows, centred at screen y 14 and 36 and at screen x 12, 32 and 52.
// Each one changes a single property, or a pair that should cancel out.
TEST_F(SceneRendererTest, FlipsTintAlphaAndHitFlash) {
    makeRenderer(64, 48);
    assets = {imageAsset("img_rg", redGreen())};
    SceneBuilder scene;
    scene.add("plain", {-20, -10}, {box("#ffffff", {16, 16}, 0, "img_rg")});
    auto flipped = box("#ffffff", {16, 16}, 0, "img_rg");
    flipped->flipX = true;
    scene.add("flipped", {0, -10}, {flipped});
    auto doubled = box("#ffffff", {16, 16}, 0, "img_rg");
    doubled->flipX = true;
    // The negative x scale mirrors the picture once and flipX mirrors it again, so the red half is
    // back on the left. An implementation that lets one of the two override the other would show
    // green there.
    transformOf(scene.add("doubled", {20, -10}, {doubled})).scale = {-1, 1};
    auto faded = box("#4080ff", {16, 16});
    faded->alpha = 0.5;
    scene.add("faded", {-20, 12}, {faded});
    auto flash = box("#ffffff", {16, 16}, 0, "img_rg");
    // Hit flash runs from 0, the sprite's own colours, to 1, plain white. The probe reads the red
    // half, where a flash that did nothing would leave green and blue at 0.
    flash->hitFlash = 1;
    scene.add("flash", {0, 12}, {flash});
    auto half = box("#ffffff", {16, 16}, 0, "img_rg");
    half->hitFlash = 0.5;
    scene.add("half", {20, 12}, {half});
    show(scene.build());
    const Image image = snapshot();

    const testing::Rgba red{255, 0, 0, 255};
    const testing::Rgba green{0, 255, 0, 255};
    // Four pixels either side of a sprite's centre is the middle of each 8-pixel half, well away
    // from the red and green seam, where filtering could mix the two.
    EXPECT_TRUE(pixelNear(image, 32 - 20 - 4, 14, red));
    EXPECT_TRUE(pixelNear(image, 32 - 20 + 4, 14, green));
    EXPECT_TRUE(pixelNear(image, 32 - 4, 14, green)) << "flipX mirrors";
    EXPECT_TRUE(pixelNear(image, 32 + 20 - 4, 14, red)) << "flipX on a negative scale draws unflipped";
    // Each channel is the mean of tint and background: (0x40 + 0x10) ÷ 2 = 0x28, (0x80 + 0x14) ÷ 2
    // = 0x4a, and (255 + 24) ÷ 2 = 139.5, which rounds to 0x8c.
    EXPECT_TRUE(pixelNear(image, 12, 36, {0x28, 0x4a, 0x8c, 255})) << "tint at half alpha over the background";
    EXPECT_TRUE(pixelNear(image, 32 - 4, 36, {255, 255, 255, 255})) << "full hit flash is a white silhouette";
    // Red has green and blue at 0, and half way to 255 is 127.5. The wider tolerance of 3 leaves
    // room for how the blend is rounded.
    EXPECT_TRUE(pixelNear(image, 32 + 20 - 4, 36, {255, 128, 128, 255}, 3)) << "half way to white";
    EXPECT_TRUE(testing::matchesGolden("scene_flips_tint_flash", image));
}

TEST_F(SceneRendererTest, WorldSpritesIgnoreNineSliceAndAutoFitScalesBySourceSize) {
    makeRenderer(64, 32);
    // The asset data is copied into an object of its own so that its width can be changed. The
    // picture behind it still has 4 × 2 pixels; only the recorded size differs.
    auto sheet = std::make_shared<AssetData>(*imageAsset("img_rg", redGreen()));
    sheet->width = 8; // pretend the frame is twice as wide as the reference
    assets = {sheet};
    SceneBuilder scene;
    auto sliced = box("#ffffff", {16, 16}, 0, "img_rg");
    // The sprite covers screen x 8 to 24. Stretched evenly, the red half fills 8 to 16, so the
    // probes at 9 and 15 are both red.
    sliced->nineSlice = true;
    scene.add("sliced", {-16, 0}, {sliced});
    auto fitted = box("#ffffff", {8, 16}, 0, "img_rg");
    fitted->autoFit = true;
    // Auto fit multiplies each side by source size ÷ reference size. The width becomes 8 × (8 ÷ 4)
    // = 16, while the height keeps its 16 because the source is as tall as the reference, 2.
    fitted->autoFitReferenceWidth = 4;
    fitted->autoFitReferenceHeight = 2;
    scene.add("fitted", {16, 0}, {fitted});
    show(scene.build());
    const Image image = snapshot();
    EXPECT_TRUE(pixelNear(image, 16 - 7, 16, {255, 0, 0, 255})) << "left half stretched, no border slices";
    EXPECT_TRUE(pixelNear(image, 16 - 1, 16, {255, 0, 0, 255}));
    const auto& objects = renderer->renderObjects();
    // An assertion rather than an expectation, because the lines below index the second object and
    // would read past the end of a shorter list.
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_DOUBLE_EQ(objects[1].width, 16) << "8 × (8 ÷ 4)";
    EXPECT_DOUBLE_EQ(objects[1].height, 16);
    // Without the scaling the sprite would cover only x 44 to 52. Pixels 41 and 55 lie outside
    // that, so they show that the drawn size changed along with the reported one.
    EXPECT_TRUE(pixelNear(image, 48 - 7, 16, {255, 0, 0, 255}));
    EXPECT_TRUE(pixelNear(image, 48 + 7, 16, {0, 255, 0, 255}));
}

TEST_F(SceneRendererTest, Text) {
    makeRenderer(96, 40);
    SceneBuilder scene;
    auto text = createTextRenderer("Hi there");
    text->fontSize = 18;
    text->fill = "#ffcc00";
    text->stroke = "#802000";
    text->strokeWidth = 2;
    scene.add("title", {0, 0}, {text});
    show(scene.build());
    const Image image = snapshot();
    int yellow = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // The comparison adds 1 for each pixel that is bright in red and low in blue. The
            // background (red 0x10) and the stroke (red 0x80) both fail the red limit, so only
            // fill pixels count.
            yellow += image.pixel(x, y)[0] > 200 && image.pixel(x, y)[2] < 100;
        }
    }
    EXPECT_GT(yellow, 20) << "the fill colour shows";
    EXPECT_TRUE(warnings.empty());
    const auto& objects = renderer->renderObjects();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_GT(objects[0].width, 40);
    EXPECT_NE(objects[0].textStyleSignature.find("\"fill\":\"#ffcc00\""), std::string::npos);
    EXPECT_TRUE(testing::matchesGolden("scene_text", image));
}

/// An 8 × 8 tileset of four 4 × 4 tiles: red, green, blue, white.
AssetPtr quadrantTileset(const std::string& id, const std::string& spriteMode) {
    const Image picture = makePicture(8, 8, [](int x, int y) -> std::array<std::uint8_t, 4> {
        // Tiles are numbered row by row from the top left. Pixel (5, 2) gives 0 × 2 + 1 = 1,
        // green; pixel (1, 6) gives 1 × 2 + 0 = 2, blue.
        const int quadrant = (y / 4) * 2 + x / 4;
        constexpr std::array<std::array<std::uint8_t, 4>, 4> colors{
            {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}}};
        return colors[static_cast<std::size_t>(quadrant)];
    });
    auto asset = std::make_shared<AssetData>(*imageAsset(id, picture));
    // The cell size below is filled in for either mode. With "single" it must have no effect,
    // which the one-tile case of the tilemap test relies on.
    asset->spriteImport->spriteMode = spriteMode;
    asset->spriteImport->slice.mode = "cell-size";
    asset->spriteImport->slice.cellWidth = 4;
    asset->spriteImport->slice.cellHeight = 4;
    return asset;
}

// Tiles are listed row by row, columns × rows of them, and −1 leaves a cell empty. Cells are 8 × 8
// units, twice the size of a tile in the sheet, so sliced tiles are drawn enlarged.
std::shared_ptr<TilemapComponent> tilemap(int columns, int rows, std::vector<int> tiles,
                                          std::optional<std::string> tileset = std::nullopt) {
    auto map = createTilemap(columns, rows, {8, 8});
    map->tilesetAssetId = tileset;
    map->layers[0].tiles = std::move(tiles);
    return map;
}

TEST_F(SceneRendererTest, TilemapsWithAndWithoutTileset) {
    makeRenderer(64, 64);
    assets = {quadrantTileset("img_sheet", "multiple"), quadrantTileset("img_single", "single")};
    SceneBuilder scene;
    // The sheet has tiles 0 to 3. The −1 and the 7 must both leave the background visible, one
    // because the cell is empty and the other because no such tile exists.
    scene.add("sliced", {-28, -28}, {tilemap(3, 2, {0, 1, 2, 3, -1, 7}, "img_sheet")});
    scene.add("bare", {4, -28}, {tilemap(3, 2, {0, 1, 2, 3, 4, -1})});
    // The unsliced 8 × 8 picture fills one cell pixel for pixel. The probe at offset 3 therefore
    // lands in its red quadrant, which ends at 4.
    scene.add("single", {-28, 4}, {tilemap(2, 1, {0, 1}, "img_single")});
    show(scene.build());
    const Image image = snapshot();

    // Screen = world + 32; cells are 8 px.
    const auto cell = [](int originX, int originY, int column, int row) {
        // The offset of 3 keeps the probe inside the cell and clear of its edges. Column 1, row 0
        // of the map at (−28, −28) is read at (32 − 28 + 8 + 3, 32 − 28 + 3) = (15, 7).
        return std::pair{32 + originX + column * 8 + 3, 32 + originY + row * 8 + 3};
    };
    struct Probe {
        std::pair<int, int> at;
        testing::Rgba color;
        const char* what;
    };
    const Probe probes[] = {
        {cell(-28, -28, 0, 0), {255, 0, 0, 255}, "tile 0"},
        {cell(-28, -28, 1, 0), {0, 255, 0, 255}, "tile 1"},
        {cell(-28, -28, 2, 0), {0, 0, 255, 255}, "tile 2"},
        {cell(-28, -28, 0, 1), {255, 255, 255, 255}, "tile 3"},
        {cell(-28, -28, 1, 1), kBackground, "an empty cell"},
        {cell(-28, -28, 2, 1), kBackground, "an index beyond the tileset draws nothing"},
        {cell(4, -28, 0, 0), {0x42, 0x58, 0x4a, 255}, "placeholder 0"},
        {cell(4, -28, 1, 0), {0x49, 0x68, 0x4d, 255}, "placeholder 1"},
        {cell(4, -28, 1, 1), {0x5e, 0x98, 0x56, 255}, "placeholder 4"},
        {{32 + 4 + 7, 32 - 28 + 3}, kBackground, "placeholders leave a one-pixel gap"},
        {cell(-28, 4, 0, 0), {255, 0, 0, 255}, "a single image is one tile"},
        {cell(-28, 4, 1, 0), kBackground, "and has no tile 1"},
    };
    for (const Probe& p : probes) {
        EXPECT_TRUE(pixelNear(image, p.at.first, p.at.second, p.color)) << p.what;
    }
    const auto& objects = renderer->renderObjects();
    ASSERT_EQ(objects.size(), 3u);
    // A tilemap hangs from its entity's position by its top-left corner, unlike the sprites above,
    // which are centred on theirs. The cell arithmetic of the probes depends on this.
    EXPECT_EQ(objects[0].origin, "top-left");
    ASSERT_TRUE(objects[0].localBounds);
    // Three columns and two rows of 8 units make 24 × 16. Index 7 in the last cell draws nothing
    // but still counts as painted.
    EXPECT_EQ(*objects[0].localBounds, (Rect{0, 0, 24, 16})) << "painted cells, even beyond the tileset";
    EXPECT_TRUE(testing::matchesGolden("scene_tilemaps", image));
}

/// A scene with one emitter spraying white particles upward.
SceneData fountain() {
    auto emitter = createParticleEmitter();
    emitter->burstCount = 30;
    emitter->rate = 60;
    emitter->shape = "box";
    emitter->shapeSize = {20, 4};
    emitter->startColor = "#ffe080";
    emitter->endColor = "#ff2000";
    emitter->startScale = 0.5;
    emitter->endScale = 0.1;
    SceneBuilder scene;
    scene.add("fountain", {0, 20}, {emitter});
    return scene.build();
}

TEST_F(SceneRendererTest, ParticlesAreTheSameForTheSameSeed) {
    // Every run gets a new renderer, so no particle or random state carries over from the run
    // before. Twenty steps of 1/60 s make a third of a second, in which a rate of 60 adds about 20
    // particles to the burst of 30.
    const auto run = [&](std::uint64_t seed) {
        makeRenderer(64, 64, seed);
        const SceneData scene = fountain();
        show(scene);
        for (int frame = 0; frame < 20; ++frame) {
            // True means the frame was advanced in place. False would ask for a new full render,
            // so the simulation would not have been stepped as this test needs.
            EXPECT_TRUE(renderer->updateRuntimeScene(scene, 1.0 / 60.0));
        }
        return snapshot();
    };
    const Image first = run(5);
    const Image again = run(5);
    // Compared byte for byte, with no tolerance: a single random draw made in another order would
    // be enough to fail.
    EXPECT_EQ(first.pixels, again.pixels);
    EXPECT_GT(testing::coveredPixels(first), 0);
    EXPECT_TRUE(testing::matchesGolden("scene_particles", first));
    // Guards against a seed that is accepted but ignored, which would pass the equality check
    // above.
    EXPECT_NE(run(6).pixels, first.pixels);
}

TEST_F(SceneRendererTest, LightsBrightenTheirLayersUnderAmbientDarkness) {
    makeRenderer(64, 64);
    SceneBuilder scene;
    scene.ambient("#000000", 1);
    scene.add("floor", {0, 0}, {box("#808080", {60, 60}, 0)});
    auto light = createLight2D();
    light->radius = 20;
    light->falloff = 0;
    light->color = "#ffffff";
    // Layer 2 lies between the floor at 0 and the pillar at 3, so the light must brighten the one
    // and be hidden by the other.
    light->sortingLayer = 2;
    scene.add("lamp", {0, 0}, {light});
    scene.add("pillar", {0, 0}, {box("#808080", {6, 6}, 3)});
    show(scene.build());
    const Image dark = snapshot();
    // The three probes sit at distance 25, 10 and 0 from the lamp. The first is beyond the radius
    // of 20 but still on the floor, which reaches 30; the second is lit and clear of the pillar,
    // which reaches 3.
    EXPECT_TRUE(pixelNear(dark, 32 + 25, 32, {0, 0, 0, 255})) << "darkened outside the light";
    EXPECT_TRUE(pixelNear(dark, 32 + 10, 32, {255, 255, 255, 255})) << "the light adds over layer 0";
    EXPECT_TRUE(pixelNear(dark, 32, 32, {0, 0, 0, 255})) << "layer 3 covers the light, and is darkened itself";
    EXPECT_GT(renderer->stats().filterPasses, 0);
    EXPECT_TRUE(testing::matchesGolden("scene_lights_ambient", dark));

    SceneBuilder bright;
    bright.ambient("#000000", 0);
    bright.add("floor", {0, 0}, {box("#808080", {60, 60}, 0)});
    show(bright.build());
    const Image lit = snapshot();
    // The same renderer drew the dark scene just before, so this also shows that the count starts
    // afresh with the new frame and that the ambient setting does not linger.
    EXPECT_EQ(renderer->stats().filterPasses, 0) << "no ambient filter at intensity 0";
    EXPECT_TRUE(pixelNear(lit, 32 + 25, 32, {128, 128, 128, 255}));

    SceneBuilder tinted;
    tinted.ambient("#ff0000", 0.5);
    tinted.add("floor", {0, 0}, {box("#ffffff", {60, 60}, 0)});
    show(tinted.build());
    EXPECT_TRUE(pixelNear(snapshot(), 32, 32, {255, 128, 128, 255})) << "white blended halfway to red";
}

TEST_F(SceneRendererTest, CameraChildrenAndParallax) {
    makeRenderer(128, 64);
    SceneBuilder scene;
    // The camera asks for 64 × 64 on a 128 × 64 screen, which leaves 64 extra pixels of width, 32
    // on either side.
    auto camera = createCamera2D({64, 64});
    scene.add("camera", {100, 0}, {camera});
    // The position is local to the camera, so in the world it is (120, 0). On screen it moves out
    // by 32 as well, to 64 + 20 + 32 = 116, and so keeps its distance from the edge of the wider
    // view.
    scene.add("hud", {20, 0}, {box("#ff0000", {4, 4})}, "camera");
    auto parallax = createParallaxLayer();
    // With factor 0 the camera's 100 units have no effect: the box appears at (64 + 10, 32 + 10) =
    // (74, 42). An ordinary entity at this position would be far off the left edge.
    parallax->scrollFactor = {0, 0};
    scene.add("sky", {10, 10}, {parallax, box("#00ff00", {4, 4})});
    scene.add("rock", {70, 0}, {box("#0000ff", {4, 4})});
    show(scene.build());
    const Image image = snapshot();
    EXPECT_EQ(renderer->camera().position, (Vec2{100, 0}));
    // Screen = world − camera + (64, 32).
    EXPECT_TRUE(pixelNear(image, 64 + 20 + 32, 32, {255, 0, 0, 255})) << "pushed out by half the extra 64 px";
    EXPECT_TRUE(pixelNear(image, 64 + 10, 32 + 10, {0, 255, 0, 255})) << "scroll factor 0 stays on screen";
    EXPECT_TRUE(pixelNear(image, 64 - 30, 32, {0, 0, 255, 255}));
    // The push towards the screen edge and the parallax shift apply to drawing only. The reported
    // position is still 100 + 20, without the extra 32.
    EXPECT_EQ(renderer->renderObjects()[0].position, (Vector2{120, 0})) << "objects keep world positions";
    EXPECT_TRUE(testing::matchesGolden("scene_camera_parallax", image));
}

} // namespace
} // namespace zantu::gfx
