#pragma once

#include "renderer/gfx/Geometry.h"

#include <cstdint>
#include <memory>

namespace zantu::gfx {

/// How a texture is sampled between texels.
enum class FilterMode { Linear, Nearest };

/// What a texture shows outside 0..1 texture coordinates.
enum class AddressMode { ClampToEdge, Repeat };

/// The sampling state of a texture source. It belongs to the source, so every sub-texture cut from one
/// texture filters alike.
struct SamplerOptions {
    FilterMode filter = FilterMode::Linear;
    AddressMode address = AddressMode::ClampToEdge;

    friend constexpr bool operator==(const SamplerOptions&, const SamplerOptions&) = default;
};

/// A GPU texture holding premultiplied RGBA8 texels, rows from the top. Made by `GraphicsDevice`; the GL
/// context it was made in must be current when it is destroyed or changed.
class Texture {
public:
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture();

    int width() const { return m_width; }
    int height() const { return m_height; }
    Vec2 size() const { return {static_cast<float>(m_width), static_cast<float>(m_height)}; }

    /// The sampling mode and address mode used when this texture is drawn.
    SamplerOptions sampling() const { return m_sampling; }

    /// Changes how the texture is sampled from the next draw on (no GPU work).
    void setSampling(SamplerOptions sampling) { m_sampling = sampling; }

    /// Replaces a block of texels with straight-alpha RGBA8 pixels (`rowPixels` texels per source row).
    /// The block must lie inside the texture; it is premultiplied on the way in.
    void updateRegion(int x, int y, int width, int height, const std::uint8_t* pixels, int rowPixels);

    /// The GL texture name, for a host that needs to hand the texture to other GL code.
    unsigned glName() const { return m_name; }

private:
    friend class GraphicsDevice;
    Texture(unsigned name, int width, int height, SamplerOptions sampling)
        : m_name(name), m_width(width), m_height(height), m_sampling(sampling) {}

    unsigned m_name = 0;
    int m_width = 0;
    int m_height = 0;
    SamplerOptions m_sampling;
};

/// A sub-texture: a frame rectangle cut from a texture source, with the untrimmed size it stands for and
/// where the frame sits inside it. A default region of a texture shows the whole texture.
struct TextureRegion {
    std::shared_ptr<Texture> texture;
    /// The frame in texels, width and height as displayed. A rotated frame occupies height × width texels
    /// at (x, y) because the atlas stored its pixels turned 90° clockwise.
    Rect frame;
    /// The untrimmed size the frame stands for; zero means the frame's own size.
    Vec2 originalSize;
    /// Where the frame's pixels sit inside the untrimmed size; a zero size means at (0, 0) with the frame's size.
    Rect trim;
    bool rotated = false;

    /// The region that covers a whole texture.
    static TextureRegion whole(std::shared_ptr<Texture> texture);

    /// The untrimmed size: what a sprite of this region shows at scale 1.
    Vec2 size() const;

    /// The trim rectangle with its defaults applied.
    Rect trimRect() const;
};

/// A texture that can be drawn into. Its texture can then be drawn like any other.
class RenderTarget {
public:
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;
    ~RenderTarget();

    int width() const { return m_texture->width(); }
    int height() const { return m_texture->height(); }
    const std::shared_ptr<Texture>& texture() const { return m_texture; }

    /// The GL framebuffer name.
    unsigned framebufferName() const { return m_framebuffer; }

private:
    friend class GraphicsDevice;
    RenderTarget(unsigned framebuffer, std::shared_ptr<Texture> texture)
        : m_framebuffer(framebuffer), m_texture(std::move(texture)) {}

    unsigned m_framebuffer = 0;
    std::shared_ptr<Texture> m_texture;
};

/// Where a frame is drawn: a host framebuffer (for example the one a Qt widget hands over) or a render
/// target. Sizes are in device pixels; `resolution` is device pixels per drawing unit.
struct FrameTarget {
    unsigned framebuffer = 0;
    int width = 0;
    int height = 0;
    /// True for a framebuffer shown on screen (row 0 at the bottom); false for a texture drawn later.
    bool bottomUp = true;
    float resolution = 1.0f;

    /// A framebuffer owned by the host window system, such as a widget's default framebuffer object.
    static FrameTarget hostFramebuffer(unsigned framebuffer, int width, int height, float resolution = 1.0f) {
        return {framebuffer, width, height, true, resolution};
    }

    /// A render target of ours.
    static FrameTarget of(const RenderTarget& target, float resolution = 1.0f) {
        return {target.framebufferName(), target.width(), target.height(), false, resolution};
    }

    /// The drawing-unit size of the target.
    Vec2 logicalSize() const { return {width / resolution, height / resolution}; }
};

} // namespace zantu::gfx
