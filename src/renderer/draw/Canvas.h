#pragma once

#include "renderer/draw/NineSlice.h"
#include "renderer/gfx/Color.h"
#include "renderer/gfx/Geometry.h"
#include "renderer/gl/GraphicsDevice.h"
#include "renderer/gl/Texture.h"
#include "renderer/text/TextStyle.h"

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace zantu::gfx {

/// How a drawing is combined with what is already there.
enum class BlendMode {
    Normal,   ///< source over, with premultiplied alpha
    Additive, ///< colours add up (lights, glows)
};

/// Where and how a sprite, nine-slice or tiling picture is drawn.
struct SpriteOptions {
    /// The object's transform (position, rotation, scale) in drawing units.
    Affine2D transform;
    /// The drawn size before the transform; the region's untrimmed size when absent.
    std::optional<Vec2> size;
    /// The pivot as a fraction of the size: (0, 0) is the top-left, (0.5, 0.5) the centre.
    Vec2 anchor;
    Color tint = Color::white();
    float alpha = 1.0f;
    BlendMode blend = BlendMode::Normal;
    /// Mirror about the anchor.
    bool flipX = false;
    bool flipY = false;
    /// Snap corners to whole device pixels (crisp pixel art).
    bool roundPixels = false;
};

/// Options of a tiling (repeating) picture.
struct TilingOptions {
    /// The size of one tile relative to the picture's own size.
    Vec2 tileScale{1.0f, 1.0f};
    /// Where the pattern starts, in drawing units inside the box.
    Vec2 tileOffset;
};

/// A vector shape, in the coordinates of the transform it is drawn with.
struct Shape {
    enum class Kind { Rectangle, RoundedRectangle, Circle, Ellipse, Polygon, Polyline };

    Kind kind = Kind::Rectangle;
    Rect rect;                ///< rectangle and rounded rectangle
    float radius = 0.0f;      ///< corner radius, or the circle's radius
    Vec2 center;              ///< circle and ellipse
    Vec2 radii;               ///< ellipse
    std::vector<Vec2> points; ///< polygon (closed) and polyline (open unless `closed`)
    bool closed = false;

    static Shape rectangle(Rect rect) {
        Shape shape;
        shape.rect = rect;
        return shape;
    }
    static Shape roundedRectangle(Rect rect, float radius) {
        Shape shape;
        shape.kind = Kind::RoundedRectangle;
        shape.rect = rect;
        shape.radius = radius;
        return shape;
    }
    static Shape circle(Vec2 center, float radius) {
        Shape shape;
        shape.kind = Kind::Circle;
        shape.center = center;
        shape.radius = radius;
        return shape;
    }
    static Shape ellipse(Vec2 center, Vec2 radii) {
        Shape shape;
        shape.kind = Kind::Ellipse;
        shape.center = center;
        shape.radii = radii;
        return shape;
    }
    static Shape polygon(std::vector<Vec2> points) {
        Shape shape;
        shape.kind = Kind::Polygon;
        shape.points = std::move(points);
        shape.closed = true;
        return shape;
    }
    static Shape polyline(std::vector<Vec2> points, bool closed = false) {
        Shape shape;
        shape.kind = Kind::Polyline;
        shape.points = std::move(points);
        shape.closed = closed;
        return shape;
    }
};

/// Fill and outline of a vector shape. A colour's own alpha is the fill or stroke alpha.
struct ShapeStyle {
    std::optional<Color> fill;
    float strokeWidth = 0.0f;
    Color stroke = Color::black();
};

/// A 4 × 5 colour matrix applied to straight colour channels in 0..1: row i gives output channel i (r, g, b,
/// a) as m[i·5]·r + m[i·5+1]·g + m[i·5+2]·b + m[i·5+3]·a + m[i·5+4]. `mix` blends from the unfiltered
/// colour (0) to the filtered one (1).
struct ColorMatrixFilter {
    std::array<float, 20> matrix{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    float mix = 1.0f;
};

/// Counts for the frame so far (since `begin`).
struct DrawStats {
    int drawCalls = 0;
    int vertices = 0;
    int filterPasses = 0;
};

/// The 2D drawing surface over a `GraphicsDevice`: sprites, nine-slices, tiling pictures, vector shapes and
/// text, batched so that consecutive drawings with the same texture, sampling and blend mode share one
/// draw call. Coordinates are drawing units with y down and the origin at the top-left of the target.
/// Drawings appear in call order (painter's algorithm).
class Canvas {
public:
    /// Creates the vertex buffers; the device's context must be current.
    explicit Canvas(GraphicsDevice& device);
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas();

    /// Starts a frame on a target, cleared to `clear` when given. Sets all GL state it relies on, so a host
    /// framebuffer may have been used by other GL code in between.
    void begin(const FrameTarget& target, std::optional<Color> clear = Color::transparent());

    /// Sends everything still batched and leaves the target bound. Unclosed colour-matrix groups are closed.
    void end();

    /// Sends the current batch now.
    void flush();

    void drawSprite(const TextureRegion& region, const SpriteOptions& options);

    /// A picture whose corners keep their size while edges and centre stretch to `options.size`.
    void drawNineSlice(const TextureRegion& region, const NineSliceBorders& borders, const SpriteOptions& options);

    /// A picture repeated to fill `options.size`. A whole texture repeats on the GPU (its address mode is
    /// overridden with repeat); a sub-texture is laid tile by tile.
    void drawTiling(const TextureRegion& region, const SpriteOptions& options, const TilingOptions& tiling = {});

    /// A vector shape, filled and/or outlined, faded by `alpha`.
    void drawShape(const Shape& shape, const ShapeStyle& style, const Affine2D& transform, float alpha = 1.0f,
                   BlendMode blend = BlendMode::Normal);

    /// A laid-out text placed by `anchor` (a fraction of its box) under `transform`, tinted by its style colours.
    void drawText(const TextLayout& text, const Affine2D& transform, Vec2 anchor = {}, float alpha = 1.0f);

    /// Starts a group drawn through a colour matrix: everything until the matching `popColorMatrix` is drawn
    /// into an offscreen texture, which is then filtered onto the target. `bounds` (in drawing units of the
    /// target) limits the pass to the area the group covers; the whole target when absent.
    void pushColorMatrix(const ColorMatrixFilter& filter, std::optional<Rect> bounds = std::nullopt);
    void popColorMatrix();

    const DrawStats& stats() const { return m_stats; }
    GraphicsDevice& device() { return m_device; }

private:
    struct State;
    void emitQuad(const Texture& texture, SamplerOptions sampling, BlendMode blend, const Vec2 (&corners)[4],
                  const Vec2 (&uvs)[4], const Color& premultiplied, bool roundPixels);
    void emitMesh(std::span<const Vec2> positions, std::span<const std::uint32_t> indices, const Affine2D& transform,
                  const Color& premultiplied, BlendMode blend);
    void prepareBatch(const Texture& texture, SamplerOptions sampling, BlendMode blend, std::size_t vertices);
    void bindTarget(const FrameTarget& target);

    GraphicsDevice& m_device;
    std::unique_ptr<State> m_state;
    DrawStats m_stats;
};

} // namespace zantu::gfx
