/*
 * Collects textured triangles in CPU-side lists and sends them to OpenGL in batches that share
 * texture, sampler and blend mode. Sprites, shapes and text become quads or meshes with
 * premultiplied colours, pass through prepareBatch, and reach the GPU in flush. Drawing has to
 * happen between begin and end, because begin binds the vertex array and target that flush relies
 * on. Colour matrix groups redirect drawing into a pooled texture, and closing a group composites
 * that texture into the target that was bound before it.
 */
#include "renderer/draw/Canvas.h"

#include "renderer/draw/ShapeGeometry.h"
#include "renderer/gl/GraphicsDevice_private.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>

namespace zantu::gfx {

namespace {

// The vertex attributes in the Canvas constructor read this layout by offset, so a change to the
// order or type of the fields has to be made there too. The colour is stored premultiplied.
struct Vertex {
    float x, y, u, v, r, g, b, a;
};

/// A batch is flushed before it grows past this many vertices, which bounds the upload size.
constexpr std::size_t kMaxBatchVertices = 1u << 18;

/// A tiling sub-texture is laid tile by tile; this many tiles is plenty for any sane pattern.
constexpr long kMaxTiles = 65536;

// One open colour matrix group. The outer target is what popColorMatrix returns to, and target is
// the texture the group draws into meanwhile. The bounds are in logical units; without them the
// group covers the whole outer target.
struct FilterLayer {
    FrameTarget outer;
    std::shared_ptr<RenderTarget> target;
    ColorMatrixFilter filter;
    std::optional<Rect> bounds;
};

// Colour channels are clamped to 0..1 before the multiplication, while alpha only has a lower
// limit of 0. Tint (1, 0.5, 0, 0.5) with alpha 0.5 gives a = 0.25 and the result (0.25, 0.125, 0,
// 0.25).
Color premultiply(const Color& tint, float alpha) {
    const float a = std::max(0.0f, tint.a * alpha);
    return {std::clamp(tint.r, 0.0f, 1.0f) * a, std::clamp(tint.g, 0.0f, 1.0f) * a, std::clamp(tint.b, 0.0f, 1.0f) * a,
            a};
}

/// Texture coordinates of a point given in the frame's displayed orientation.
Vec2 frameUv(const TextureRegion& region, const Texture& texture, Vec2 point) {
    const Rect& f = region.frame;
    // For a rotated frame at (10, 20) with displayed height 8, the displayed point (0, 0) reads
    // texel (18, 20) and (0, 8) reads (10, 20). Frame width and height therefore describe the
    // displayed picture, not the stored block.
    Vec2 texel;
    if (region.rotated) {
        // Stored turned 90° clockwise: the displayed top edge runs down the right side of the stored block.
        texel = {f.x + f.height - point.y, f.y + point.x};
    } else {
        texel = {f.x + point.x, f.y + point.y};
    }
    return {texel.x / static_cast<float>(texture.width()), texel.y / static_cast<float>(texture.height())};
}

// Mirrors about the local origin, which is where the callers put the anchor, so a flipped picture
// keeps its anchor point. It has to run before the transform is applied.
Vec2 flipped(Vec2 p, const SpriteOptions& options) {
    return {options.flipX ? -p.x : p.x, options.flipY ? -p.y : p.y};
}

} // namespace

struct Canvas::State {
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ebo = 0;
    // The pending batch: triangles collected since the last flush, with indices counted from the
    // start of this list.
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    // The batch texture, sampler and blend mode below mean something only while this is true.
    bool hasBatch = false;
    GLuint batchTexture = 0;
    GLuint batchSampler = 0;
    BlendMode batchBlend = BlendMode::Normal;
    bool inFrame = false;
    // The target now bound. Its resolution has been made positive by bindTarget, so other methods
    // can divide by it.
    FrameTarget target;
    std::vector<FilterLayer> filters;
    // Group textures free for reuse. A texture leaves the pool while its group is open and comes
    // back when the group is popped.
    std::vector<std::shared_ptr<RenderTarget>> pool;
    // The outline and the mesh are scratch space for drawShape, kept here so their memory is
    // reused from one shape to the next.
    std::vector<Vec2> outline;
    Mesh2D mesh;
    TextureRegion whiteRegion;
};

Canvas::Canvas(GraphicsDevice& device) : m_device(device), m_state(std::make_unique<State>()) {
    State& s = *m_state;
    glGenVertexArrays(1, &s.vao);
    glGenBuffers(1, &s.vbo);
    glGenBuffers(1, &s.ebo);
    glBindVertexArray(s.vao);
    glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
    // The element buffer binding is part of the vertex array's state, so flush gets it back by
    // having the vertex array bound. The array buffer binding is not, which is why flush binds
    // that one itself.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ebo);
    glEnableVertexAttribArray(kPositionAttribute);
    glEnableVertexAttribArray(kUvAttribute);
    glEnableVertexAttribArray(kColorAttribute);
    glVertexAttribPointer(kPositionAttribute, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(kUvAttribute, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, u)));
    glVertexAttribPointer(kColorAttribute, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, r)));
    // The vertex array is unbound before the array buffer. The attribute pointers have already
    // recorded their buffer, so clearing that binding does not disturb them.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Room for 1024 quads, at 4 vertices and 6 indices each, before the lists have to grow.
    s.vertices.reserve(4096);
    s.indices.reserve(6144);
    s.whiteRegion = TextureRegion::whole(device.whiteTexture());
}

// The context that owns these GL names has to be current here, as the deletions are direct GL
// calls.
Canvas::~Canvas() {
    State& s = *m_state;
    s.pool.clear();
    for (auto& layer : s.filters) {
        layer.target.reset();
    }
    glDeleteBuffers(1, &s.vbo);
    glDeleteBuffers(1, &s.ebo);
    glDeleteVertexArrays(1, &s.vao);
}

// Callers have to flush or drop the pending batch first, since those triangles would otherwise
// land in the new target with the new projection.
void Canvas::bindTarget(const FrameTarget& target) {
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(0, 0, target.width, target.height);
    const float resolution = target.resolution > 0.0f ? target.resolution : 1.0f;
    // Scales logical units to the clip range of width 2. With a width of 800 pixels and resolution
    // 2, sx is 0.005, so logical x = 400 gives 2, and the offset of -1 takes it to the right edge
    // at 1.
    const float sx = 2.0f * resolution / static_cast<float>(std::max(1, target.width));
    float sy = 2.0f * resolution / static_cast<float>(std::max(1, target.height));
    float oy = -1.0f;
    if (target.bottomUp) {
        // A shown framebuffer has row 0 at the bottom; textures we draw into keep row 0 at the top, like
        // uploaded pictures, so they can be sampled without flipping.
        sy = -sy;
        // With y negated, logical y = 0 now lands on clip y = 1, the top of the shown picture.
        oy = 1.0f;
    }
    const auto& impl = *m_device.m_impl;
    // Both programs get the projection so that a group can be composited into this target too. The
    // sprite program comes last and so stays in use.
    for (const ProgramInfo* program : {&impl.colorMatrixProgram, &impl.spriteProgram}) {
        glUseProgram(program->name);
        glUniform4f(program->projection, sx, sy, -1.0f, oy);
    }
    m_state->target = target;
    m_state->target.resolution = resolution;
}

void Canvas::begin(const FrameTarget& target, std::optional<Color> clear) {
    if (target.width <= 0 || target.height <= 0) {
        throw std::invalid_argument("Canvas::begin: the target has no pixels.");
    }
    State& s = *m_state;
    // Groups left open by a frame that never ended give their textures back; their drawings are dropped.
    for (auto& layer : s.filters) {
        s.pool.push_back(std::move(layer.target));
    }
    // The batch is emptied here without being drawn, so triangles left over from an unfinished
    // frame do not appear in this one.
    s.filters.clear();
    s.inFrame = true;
    s.hasBatch = false;
    s.vertices.clear();
    s.indices.clear();
    m_stats = {};
    // Other GL code may have changed these states. An enabled scissor test, for instance, would
    // limit the clear below to part of the target.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glActiveTexture(GL_TEXTURE0);
    // Stays bound until end(), because flush and popColorMatrix upload indices through it.
    glBindVertexArray(s.vao);
    bindTarget(target);
    // Without a clear colour the target keeps its present pixels and the frame is drawn over them.
    if (clear) {
        const Color c = premultiply(*clear, 1.0f);
        glClearColor(c.r, c.g, c.b, c.a);
        glClear(GL_COLOR_BUFFER_BIT);
    }
}

void Canvas::end() {
    State& s = *m_state;
    // Calling end() without an open frame, or a second time, does nothing.
    if (!s.inFrame) {
        return;
    }
    // Groups still open are closed from the innermost outwards, so their drawings reach the
    // frame's own target.
    while (!s.filters.empty()) {
        popColorMatrix();
    }
    flush();
    // A bound sampler object overrides a texture's own parameters, so it is removed from unit 0
    // for whatever GL code runs next.
    glBindSampler(0, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    glUseProgram(0);
    s.inFrame = false;
}

void Canvas::flush() {
    State& s = *m_state;
    if (s.indices.empty()) {
        s.hasBatch = false;
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
    // Re-specifying the whole store each time lets the driver hand out fresh memory instead of waiting for
    // the previous draw to finish reading it.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.vertices.size() * sizeof(Vertex)), s.vertices.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.indices.size() * sizeof(std::uint32_t)),
                 s.indices.data(), GL_STREAM_DRAW);
    // Set again on every flush, so a batch does not depend on which program was used last.
    glUseProgram(m_device.m_impl->spriteProgram.name);
    glBindTexture(GL_TEXTURE_2D, s.batchTexture);
    glBindSampler(0, s.batchSampler);
    // The source factor is GL_ONE in both modes because colours are already multiplied by alpha.
    // Additive leaves the colour behind at full strength, while alpha is combined as in normal
    // blending.
    if (s.batchBlend == BlendMode::Additive) {
        glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    // The null pointer is an offset of 0 into the bound element buffer.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(s.indices.size()), GL_UNSIGNED_INT, nullptr);
    ++m_stats.drawCalls;
    m_stats.vertices += static_cast<int>(s.vertices.size());
    s.vertices.clear();
    s.indices.clear();
    s.hasBatch = false;
}

// Call this before reading the base index or adding vertices, because it may flush and empty both
// lists. The vertex count is what the caller is about to add.
void Canvas::prepareBatch(const Texture& texture, SamplerOptions sampling, BlendMode blend, std::size_t vertices) {
    State& s = *m_state;
    if (!s.inFrame) {
        throw std::logic_error("Canvas: drawing outside begin() and end().");
    }
    const GLuint sampler = m_device.m_impl->sampler(sampling);
    // The limit is checked against a batch already begun. A single mesh larger than the limit is
    // therefore not split: what came before it is flushed and the mesh goes out in one draw.
    if (s.hasBatch && (s.batchTexture != texture.glName() || s.batchSampler != sampler || s.batchBlend != blend ||
                       s.vertices.size() + vertices > kMaxBatchVertices)) {
        flush();
    }
    s.hasBatch = true;
    s.batchTexture = texture.glName();
    s.batchSampler = sampler;
    s.batchBlend = blend;
}

// Corners and texture coordinates go round the quad in the same order, so triangles 0-1-2 and
// 0-2-3 share one diagonal and fill it without overlap.
void Canvas::emitQuad(const Texture& texture, SamplerOptions sampling, BlendMode blend, const Vec2 (&corners)[4],
                      const Vec2 (&uvs)[4], const Color& c, bool roundPixels) {
    prepareBatch(texture, sampling, blend, 4);
    State& s = *m_state;
    const auto base = static_cast<std::uint32_t>(s.vertices.size());
    const float resolution = s.target.resolution;
    for (int i = 0; i < 4; ++i) {
        Vec2 p = corners[i];
        if (roundPixels) {
            // Snaps to target pixels, not to logical units: at resolution 2, x = 10.3 becomes
            // 20.6, rounds to 21 and gives 10.5. Corners are rounded one by one, so the drawn size
            // can change slightly.
            p = {std::round(p.x * resolution) / resolution, std::round(p.y * resolution) / resolution};
        }
        s.vertices.push_back({p.x, p.y, uvs[i].x, uvs[i].y, c.r, c.g, c.b, c.a});
    }
    s.indices.insert(s.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Positions are transformed on the CPU, which lets meshes with different transforms share a batch.
void Canvas::emitMesh(std::span<const Vec2> positions, std::span<const std::uint32_t> indices,
                      const Affine2D& transform, const Color& c, BlendMode blend) {
    const Texture& white = *m_device.whiteTexture();
    prepareBatch(white, {}, blend, positions.size());
    State& s = *m_state;
    const auto base = static_cast<std::uint32_t>(s.vertices.size());
    for (const Vec2& local : positions) {
        const Vec2 p = transform.apply(local);
        // Sampling the middle of the white texture leaves the vertex colour as it is.
        s.vertices.push_back({p.x, p.y, 0.5f, 0.5f, c.r, c.g, c.b, c.a});
    }
    for (std::uint32_t index : indices) {
        // Mesh indices start at 0, so they are shifted past the vertices already in the batch.
        s.indices.push_back(base + index);
    }
}

void Canvas::drawSprite(const TextureRegion& given, const SpriteOptions& options) {
    // A region without a texture is drawn with the white one, giving a plain rectangle in the tint
    // colour.
    const TextureRegion& region = given.texture ? given : m_state->whiteRegion;
    const Vec2 full = region.size();
    if (full.x <= 0.0f || full.y <= 0.0f) {
        return;
    }
    const Vec2 size = options.size.value_or(full);
    const Vec2 scale{size.x / full.x, size.y / full.y};
    // Anchor and scale refer to the full size, and the quad covers just the trimmed part. With
    // full width 100, drawn width 200, anchor 0.5, trim x 10 and trim width 80, the scale is 2, x0
    // is (10 - 50) * 2 = -80 and x1 is 80.
    const Rect trim = region.trimRect();
    const float x0 = (trim.x - options.anchor.x * full.x) * scale.x;
    const float y0 = (trim.y - options.anchor.y * full.y) * scale.y;
    const float x1 = x0 + trim.width * scale.x;
    const float y1 = y0 + trim.height * scale.y;
    const Affine2D& m = options.transform;
    const Vec2 corners[4] = {m.apply(flipped({x0, y0}, options)), m.apply(flipped({x1, y0}, options)),
                             m.apply(flipped({x1, y1}, options)), m.apply(flipped({x0, y1}, options))};
    const Texture& texture = *region.texture;
    // Texture coordinates start at the frame's own corner, since the trim offset concerns
    // placement and not the stored pixels.
    const Vec2 uvs[4] = {frameUv(region, texture, {0.0f, 0.0f}), frameUv(region, texture, {trim.width, 0.0f}),
                         frameUv(region, texture, {trim.width, trim.height}),
                         frameUv(region, texture, {0.0f, trim.height})};
    emitQuad(texture, texture.sampling(), options.blend, corners, uvs, premultiply(options.tint, options.alpha),
             options.roundPixels);
}

void Canvas::drawNineSlice(const TextureRegion& given, const NineSliceBorders& borders, const SpriteOptions& options) {
    const TextureRegion& region = given.texture ? given : m_state->whiteRegion;
    // Slices are measured on the stored frame, so the trim offset plays no part here, unlike in
    // drawSprite.
    const Vec2 source{region.frame.width, region.frame.height};
    const Vec2 size = options.size.value_or(source);
    std::array<NineSlicePatch, 9> patches;
    // Only the first count patches are read below; the rest of the array is left alone.
    const int count = computeNineSlice(source, size, borders, patches);
    const Vec2 origin{-options.anchor.x * size.x, -options.anchor.y * size.y};
    const Affine2D& m = options.transform;
    const Texture& texture = *region.texture;
    const Color color = premultiply(options.tint, options.alpha);
    for (int i = 0; i < count; ++i) {
        const Rect& d = patches[static_cast<std::size_t>(i)].destination;
        const Rect& r = patches[static_cast<std::size_t>(i)].source;
        const Vec2 corners[4] = {m.apply(flipped(origin + Vec2{d.x, d.y}, options)),
                                 m.apply(flipped(origin + Vec2{d.right(), d.y}, options)),
                                 m.apply(flipped(origin + Vec2{d.right(), d.bottom()}, options)),
                                 m.apply(flipped(origin + Vec2{d.x, d.bottom()}, options))};
        // Patch sources are relative to the frame in its displayed orientation, so frameUv handles
        // a rotated region here as well.
        const Vec2 uvs[4] = {frameUv(region, texture, {r.x, r.y}), frameUv(region, texture, {r.right(), r.y}),
                             frameUv(region, texture, {r.right(), r.bottom()}),
                             frameUv(region, texture, {r.x, r.bottom()})};
        emitQuad(texture, texture.sampling(), options.blend, corners, uvs, color, options.roundPixels);
    }
}

void Canvas::drawTiling(const TextureRegion& given, const SpriteOptions& options, const TilingOptions& tiling) {
    const TextureRegion& region = given.texture ? given : m_state->whiteRegion;
    const Texture& texture = *region.texture;
    const Vec2 frameSize{region.frame.width, region.frame.height};
    const Vec2 size = options.size.value_or(frameSize);
    const float tileWidth = frameSize.x * tiling.tileScale.x;
    const float tileHeight = frameSize.y * tiling.tileScale.y;
    const auto positive = [](float value) { return std::isfinite(value) && value > 0.0f; };
    // Zero, negative, infinite and NaN values stop here, before they reach the divisions and the
    // casts to long below.
    if (!positive(tileWidth) || !positive(tileHeight) || !positive(size.x) || !positive(size.y) ||
        !std::isfinite(tiling.tileOffset.x) || !std::isfinite(tiling.tileOffset.y)) {
        return;
    }
    const Vec2 origin{-options.anchor.x * size.x, -options.anchor.y * size.y};
    const Affine2D& m = options.transform;
    const Color color = premultiply(options.tint, options.alpha);
    const auto place = [&](float x, float y) { return m.apply(flipped(origin + Vec2{x, y}, options)); };

    // The sampler repeats the full texture, so the one-quad path needs a frame that covers all of
    // it and is not rotated.
    const bool wholeTexture = !region.rotated && region.frame.x == 0.0f && region.frame.y == 0.0f &&
                              frameSize.x == static_cast<float>(texture.width()) &&
                              frameSize.y == static_cast<float>(texture.height());
    if (wholeTexture) {
        const Vec2 corners[4] = {place(0, 0), place(size.x, 0), place(size.x, size.y), place(0, size.y)};
        const auto uvAt = [&](float x, float y) {
            // One unit is one tile. With tile width 32 and offset 8, x = 0 gives -0.25, which
            // repeat addressing wraps to 0.75, so the pattern starts 8 units to the right.
            return Vec2{(x - tiling.tileOffset.x) / tileWidth, (y - tiling.tileOffset.y) / tileHeight};
        };
        const Vec2 uvs[4] = {uvAt(0, 0), uvAt(size.x, 0), uvAt(size.x, size.y), uvAt(0, size.y)};
        SamplerOptions sampling = texture.sampling();
        sampling.address = AddressMode::Repeat;
        emitQuad(texture, sampling, options.blend, corners, uvs, color, options.roundPixels);
        return;
    }

    // A sub-texture cannot repeat through the sampler (its neighbours in the atlas would show), so each tile
    // is its own quad, the ones at the edges cut to the box.
    const float startX = tiling.tileOffset.x - std::ceil(tiling.tileOffset.x / tileWidth) * tileWidth;
    // Moves the offset back by whole tiles until the first one starts at or just before the box
    // edge. Offset 40 with tile height 32 gives 40 - 2 * 32 = -24, so the first tile is cut at the
    // top.
    const float startY = tiling.tileOffset.y - std::ceil(tiling.tileOffset.y / tileHeight) * tileHeight;
    // Counted from the start position and not from 0, as the cut first tile takes a column too.
    // Width 100 with start -24 and tile width 32 gives 124 / 32 = 3.875, hence 4 columns.
    const long columns = static_cast<long>(std::ceil((size.x - startX) / tileWidth));
    const long rows = static_cast<long>(std::ceil((size.y - startY) / tileHeight));
    // A pattern that needs more tiles than the limit is not drawn at all.
    if (columns <= 0 || rows <= 0 || columns * rows > kMaxTiles) {
        return;
    }
    for (long row = 0; row < rows; ++row) {
        const float ty = startY + static_cast<float>(row) * tileHeight;
        const float top = std::max(0.0f, ty);
        const float bottom = std::min(size.y, ty + tileHeight);
        // Rounding in the start and count can leave a tile with no height inside the box.
        if (bottom <= top) {
            continue;
        }
        for (long column = 0; column < columns; ++column) {
            const float tx = startX + static_cast<float>(column) * tileWidth;
            const float left = std::max(0.0f, tx);
            const float right = std::min(size.x, tx + tileWidth);
            if (right <= left) {
                continue;
            }
            const auto uvAt = [&](float x, float y) {
                // Dividing by the tile scale goes back to frame pixels. With ty = -24 and scale 2,
                // the box edge at 0 reads row 12 of the frame, so a cut tile shows its remaining
                // part unsquashed.
                return frameUv(region, texture, {(x - tx) / tiling.tileScale.x, (y - ty) / tiling.tileScale.y});
            };
            const Vec2 corners[4] = {place(left, top), place(right, top), place(right, bottom), place(left, bottom)};
            const Vec2 uvs[4] = {uvAt(left, top), uvAt(right, top), uvAt(right, bottom), uvAt(left, bottom)};
            emitQuad(texture, texture.sampling(), options.blend, corners, uvs, color, options.roundPixels);
        }
    }
}

// Builds the outline in local units, then fills and strokes it as separate meshes. Both go through
// emitMesh with the white texture, so plain shapes with the same blend mode can share a batch.
void Canvas::drawShape(const Shape& shape, const ShapeStyle& style, const Affine2D& transform, float alpha,
                       BlendMode blend) {
    State& s = *m_state;
    s.outline.clear();
    // Curves get as many pieces as their size on the target needs.
    const float pixelScale = std::sqrt(std::abs(transform.determinant())) * s.target.resolution;
    bool convex = true;
    bool closed = true;
    switch (shape.kind) {
    case Shape::Kind::Rectangle:
        appendRectangleOutline(shape.rect, s.outline);
        break;
    case Shape::Kind::RoundedRectangle:
        // A corner is a quarter circle, so it gets a quarter of the segments, but at least 2 to
        // keep small corners from becoming a single cut.
        appendRoundedRectangleOutline(shape.rect, shape.radius,
                                      std::max(2, circleSegmentCount(shape.radius * pixelScale) / 4), s.outline);
        break;
    case Shape::Kind::Circle:
        appendEllipseOutline(shape.center, shape.radius, shape.radius, circleSegmentCount(shape.radius * pixelScale),
                             s.outline);
        break;
    case Shape::Kind::Ellipse:
        appendEllipseOutline(shape.center, shape.radii.x, shape.radii.y,
                             circleSegmentCount(std::max(shape.radii.x, shape.radii.y) * pixelScale), s.outline);
        break;
    case Shape::Kind::Polygon:
        s.outline.assign(shape.points.begin(), shape.points.end());
        // The points may form a concave outline, for which the triangle fan below would cover area
        // outside the shape. These go through fillPolygon instead.
        convex = false;
        break;
    case Shape::Kind::Polyline:
        s.outline.assign(shape.points.begin(), shape.points.end());
        convex = false;
        closed = shape.closed;
        break;
    }
    // Open polylines have no inside and are not filled; fewer than 3 points make no triangle.
    if (style.fill && closed && s.outline.size() >= 3) {
        s.mesh.clear();
        if (convex) {
            s.mesh.positions.assign(s.outline.begin(), s.outline.end());
            // A fan from point 0: four points give 0-1-2 and 0-2-3. Writing the test as i + 1 <
            // size avoids subtracting from an unsigned size.
            for (std::uint32_t i = 1; i + 1 < s.outline.size(); ++i) {
                s.mesh.indices.insert(s.mesh.indices.end(), {0u, i, i + 1});
            }
        } else {
            fillPolygon(s.outline, s.mesh);
        }
        emitMesh(s.mesh.positions, s.mesh.indices, transform, premultiply(*style.fill, alpha), blend);
    }
    // Drawn after the fill so it lies on top. The width is applied before the transform, so a
    // transform that scales the shape scales its stroke too.
    if (style.strokeWidth > 0.0f) {
        s.mesh.clear();
        if (strokePolyline(s.outline, closed, style.strokeWidth, s.mesh)) {
            emitMesh(s.mesh.positions, s.mesh.indices, transform, premultiply(style.stroke, alpha), blend);
        }
    }
}

// The anchor is a fraction of the layout's size, so (0.5, 0.5) centres the text on the transform's
// origin. Quads are emitted in layout order, and a change of page texture starts a new batch.
void Canvas::drawText(const TextLayout& text, const Affine2D& transform, Vec2 anchor, float alpha) {
    const Vec2 origin{-anchor.x * text.width, -anchor.y * text.height};
    const Color fill = premultiply(text.fill, alpha);
    const Color stroke = premultiply(text.stroke, alpha);
    for (const GlyphQuad& quad : text.quads) {
        // A quad whose page index is outside the list is skipped, and the rest of the text is
        // still drawn.
        if (quad.page < 0 || static_cast<std::size_t>(quad.page) >= text.pages.size()) {
            continue;
        }
        const Texture& page = *text.pages[static_cast<std::size_t>(quad.page)];
        const Rect& d = quad.destination;
        const Rect& r = quad.source;
        const Vec2 corners[4] = {
            transform.apply(origin + Vec2{d.x, d.y}), transform.apply(origin + Vec2{d.right(), d.y}),
            transform.apply(origin + Vec2{d.right(), d.bottom()}), transform.apply(origin + Vec2{d.x, d.bottom()})};
        const float w = static_cast<float>(page.width());
        const float h = static_cast<float>(page.height());
        const Vec2 uvs[4] = {
            {r.x / w, r.y / h}, {r.right() / w, r.y / h}, {r.right() / w, r.bottom() / h}, {r.x / w, r.bottom() / h}};
        emitQuad(page, page.sampling(), BlendMode::Normal, corners, uvs, quad.outline ? stroke : fill, false);
    }
}

void Canvas::pushColorMatrix(const ColorMatrixFilter& filter, std::optional<Rect> bounds) {
    State& s = *m_state;
    if (!s.inFrame) {
        throw std::logic_error("Canvas: pushColorMatrix outside begin() and end().");
    }
    // What is pending belongs to the outer target and has to be drawn before the binding changes.
    flush();
    // A copy is needed because bindTarget overwrites the current target.
    const FrameTarget outer = s.target;
    // A group texture has to match the outer target pixel for pixel, so textures of other sizes
    // are dropped, for instance after a resize.
    std::erase_if(s.pool, [&](const auto& t) { return t->width() != outer.width || t->height() != outer.height; });
    std::shared_ptr<RenderTarget> target;
    if (s.pool.empty()) {
        target = m_device.createRenderTarget(outer.width, outer.height);
    } else {
        target = std::move(s.pool.back());
        s.pool.pop_back();
    }
    bindTarget(FrameTarget::of(*target, outer.resolution));
    if (bounds) {
        // Only the covered area is cleared and later composited. The group texture keeps row 0 at the top.
        const float r = outer.resolution;
        // Edges are rounded outwards so partly covered pixels are cleared too. At resolution 2,
        // bounds from 1.3 to 4.4 become pixels 2 to 9.
        const int x0 = std::clamp(static_cast<int>(std::floor(bounds->x * r)), 0, outer.width);
        const int y0 = std::clamp(static_cast<int>(std::floor(bounds->y * r)), 0, outer.height);
        const int x1 = std::clamp(static_cast<int>(std::ceil(bounds->right() * r)), 0, outer.width);
        const int y1 = std::clamp(static_cast<int>(std::ceil(bounds->bottom() * r)), 0, outer.height);
        glEnable(GL_SCISSOR_TEST);
        glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    }
    // A reused texture still holds its last group, so it is cleared to transparent black, which
    // adds nothing when composited.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The scissor limits the clear alone. Drawing inside the group is not clipped, but
    // popColorMatrix composites no more than the bounds.
    glDisable(GL_SCISSOR_TEST);
    s.filters.push_back({outer, std::move(target), filter, bounds});
}

void Canvas::popColorMatrix() {
    State& s = *m_state;
    // A pop without an open group is ignored.
    if (s.filters.empty()) {
        return;
    }
    // The group's last triangles have to be drawn while its texture is still the bound target.
    flush();
    FilterLayer layer = std::move(s.filters.back());
    s.filters.pop_back();
    bindTarget(layer.outer);

    const Vec2 logical = layer.outer.logicalSize();
    Rect area{0.0f, 0.0f, logical.x, logical.y};
    if (layer.bounds) {
        const float left = std::max(0.0f, layer.bounds->x);
        const float top = std::max(0.0f, layer.bounds->y);
        const float right = std::min(logical.x, layer.bounds->right());
        const float bottom = std::min(logical.y, layer.bounds->bottom());
        // Limiting the area to the target keeps the texture coordinates within 0..1. Bounds wholly
        // outside give a size of 0, and the draw is skipped.
        area = {left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top)};
    }
    if (area.width > 0.0f && area.height > 0.0f) {
        // The group texture has the outer target's size, so a logical position divided by the
        // logical size finds the same pixel in it.
        const auto uv = [&](float x, float y) { return Vec2{x / logical.x, y / logical.y}; };
        const Vertex quad[4] = {
            {area.x, area.y, uv(area.x, area.y).x, uv(area.x, area.y).y, 1, 1, 1, 1},
            {area.right(), area.y, uv(area.right(), area.y).x, uv(area.right(), area.y).y, 1, 1, 1, 1},
            {area.right(), area.bottom(), uv(area.right(), area.bottom()).x, uv(area.right(), area.bottom()).y, 1, 1, 1,
             1},
            {area.x, area.bottom(), uv(area.x, area.bottom()).x, uv(area.x, area.bottom()).y, 1, 1, 1, 1},
        };
        const std::uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
        const ProgramInfo& program = m_device.m_impl->colorMatrixProgram;
        glUseProgram(program.name);
        // GL wants the matrix column by column; the filter lists it row by row with the offset fifth.
        float columns[16];
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 4; ++column) {
                // Each filter row has five entries. Row 1, column 2 is read from index 7 and
                // stored at 2 * 4 + 1 = 9.
                columns[column * 4 + row] = layer.filter.matrix[static_cast<std::size_t>(row * 5 + column)];
            }
        }
        glUniformMatrix4fv(program.matrix, 1, GL_FALSE, columns);
        // The fifth entry of each row, at indices 4, 9, 14 and 19, is the offset for that channel.
        glUniform4f(program.offset, layer.filter.matrix[4], layer.filter.matrix[9], layer.filter.matrix[14],
                    layer.filter.matrix[19]);
        glUniform1f(program.mix, std::clamp(layer.filter.mix, 0.0f, 1.0f));
        // The batch buffers can be reused here because flush has just emptied the batch and
        // uploads its data anew each time.
        glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STREAM_DRAW);
        glBindTexture(GL_TEXTURE_2D, layer.target->texture()->glName());
        // Group pixels and target pixels line up one to one, so nearest sampling copies them
        // without blur.
        glBindSampler(0, m_device.m_impl->sampler({FilterMode::Nearest, AddressMode::ClampToEdge}));
        glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
        glUseProgram(m_device.m_impl->spriteProgram.name);
        ++m_stats.drawCalls;
        ++m_stats.filterPasses;
        m_stats.vertices += 4;
    }
    // Returned even when nothing was composited, so the next group of the same size can use this
    // texture without creating one.
    s.pool.push_back(std::move(layer.target));
}

} // namespace zantu::gfx
