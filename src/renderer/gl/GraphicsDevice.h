#pragma once

#include "renderer/gl/Texture.h"
#include "renderer/image/Image.h"

#include <memory>
#include <string>

namespace zantu::gfx {

/// The flavour of OpenGL the device runs on; shaders are the same apart from their `#version` line.
enum class GlDialect { Desktop33, Es30 };

/// The GL device: owns the shader programs and samplers and makes textures and render targets. It draws
/// nothing itself (see `Canvas`). Create it with a GL 3.3 core or GLES 3.0 context current, and keep that
/// context current whenever it or anything it made is used or destroyed.
class GraphicsDevice {
public:
    /// Loads the GL entry points of the current context and builds the programs. Throws std::runtime_error
    /// with a clear sentence when no context is current, the version is too old or a shader fails.
    static std::unique_ptr<GraphicsDevice> create();

    GraphicsDevice(const GraphicsDevice&) = delete;
    GraphicsDevice& operator=(const GraphicsDevice&) = delete;
    ~GraphicsDevice();

    GlDialect dialect() const;

    /// The GL renderer string (for logs and `--version` style reports).
    std::string rendererName() const;

    /// The largest texture side the context accepts.
    int maxTextureSize() const;

    /// Uploads a straight-alpha RGBA8 picture as a texture. Throws when the picture is empty or larger than
    /// `maxTextureSize()`.
    std::shared_ptr<Texture> createTexture(const Image& image, SamplerOptions sampling = {});

    /// A transparent texture of the given size, to be filled with `Texture::updateRegion`.
    std::shared_ptr<Texture> createTexture(int width, int height, SamplerOptions sampling = {});

    /// The shared 1 × 1 white texture used for flat colours and sprites without a picture.
    const std::shared_ptr<Texture>& whiteTexture() const;

    /// A texture that can be drawn into.
    std::shared_ptr<RenderTarget> createRenderTarget(int width, int height, SamplerOptions sampling = {});

    /// Reads a frame target's pixels back as straight-alpha RGBA8, rows from the top.
    Image readPixels(const FrameTarget& target) const;

    /// Reads a texture's texels back as straight-alpha RGBA8. Texels are stored premultiplied, so colours of
    /// nearly transparent texels come back rounded.
    Image readTexture(const Texture& texture) const;

    /// Waits until the GPU has finished all submitted work (benchmarks, read-back timing).
    void finish() const;

private:
    friend class Canvas;
    struct Impl;
    std::shared_ptr<Texture> allocateTexture(int width, int height, SamplerOptions sampling);
    explicit GraphicsDevice(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace zantu::gfx
