// Sprite batching offscreen: 10,000 sprites per frame into a 1280 × 720 target on the surfaceless EGL
// context. "OneTexture" is the common case (an atlas); "FourTextures" interleaves four textures so every
// sprite breaks the batch, the worst case and the baseline the batched case is measured against.

#include "renderer/draw/Canvas.h"
#include "renderer/gl/GraphicsDevice.h"
#include "renderer/offscreen/OffscreenContext.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace zantu::gfx;

// Declaration order matters: the context must exist before the device, and the device before the
// canvas, target and textures made from it.
struct Fixture {
    std::unique_ptr<OffscreenContext> context = OffscreenContext::create();
    std::unique_ptr<GraphicsDevice> device = GraphicsDevice::create();
    std::unique_ptr<Canvas> canvas = std::make_unique<Canvas>(*device);
    std::shared_ptr<RenderTarget> target = device->createRenderTarget(1280, 720);
    std::vector<TextureRegion> textures;

    Fixture() {
        for (int i = 0; i < 4; ++i) {
            // The four textures differ in one channel only: 0, 60, 120 and 180.
            textures.push_back(TextureRegion::whole(
                device->createTexture(Image::filled(32, 32, static_cast<std::uint8_t>(60 * i), 128, 200, 255))));
        }
    }
    // GPU objects are released before the device. The context goes last, since members are
    // destroyed after this body has run.
    ~Fixture() {
        textures.clear();
        target.reset();
        canvas.reset();
        device.reset();
    }
};

// Made on first use and shared by both benchmarks, so setup is paid once and outside the timed
// loops.
Fixture& fixture() {
    static Fixture instance;
    return instance;
}

void drawSprites(benchmark::State& state, int textureCount) {
    Fixture& f = fixture();
    const int count = static_cast<int>(state.range(0));
    SpriteOptions options;
    options.size = Vec2{16, 16};
    options.anchor = {0.5f, 0.5f};
    float time = 0.0f;
    for (auto _ : state) {
        f.canvas->begin(FrameTarget::of(*f.target), Color::black());
        for (int i = 0; i < count; ++i) {
            // Scatters sprites without random numbers: sprite 100 lands at x = 3700 % 1280 = 1140,
            // y = 9100 % 720 = 460. A position repeats only after 11,520 sprites.
            const float x = static_cast<float>((i * 37) % 1280);
            const float y = static_cast<float>((i * 91) % 720);
            options.transform =
                Affine2D::fromPositionRotationScale({x, y}, time + static_cast<float>(i) * 0.01f, {1, 1});
            options.alpha = 0.5f + 0.5f * std::sin(static_cast<float>(i));
            // With one texture the index is always 0; with four it runs 0, 1, 2, 3, so neighbours
            // never share a texture.
            f.canvas->drawSprite(f.textures[static_cast<std::size_t>(i % textureCount)], options);
        }
        f.canvas->end();
        // Waits for the GPU, so the frame's drawing is timed and not merely queued.
        f.device->finish();
        time += 0.016f;
    }
    state.counters["drawCalls"] = f.canvas->stats().drawCalls;
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_SpriteBatch_OneTexture(benchmark::State& state) {
    drawSprites(state, 1);
}

void BM_SpriteBatch_FourTextures(benchmark::State& state) {
    drawSprites(state, 4);
}

BENCHMARK(BM_SpriteBatch_OneTexture)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpriteBatch_FourTextures)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
