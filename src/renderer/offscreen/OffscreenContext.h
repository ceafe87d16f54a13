#pragma once

#include "renderer/gl/GraphicsDevice.h"

#include <memory>

namespace zantu::gfx {

/// A GL context with no window, on Mesa's surfaceless EGL platform, for tests and command-line rendering.
/// It has no default framebuffer: draw into a `RenderTarget`.
class OffscreenContext {
public:
    /// Creates an OpenGL 3.3 core context (or an OpenGL ES 3.0 one) and makes it current on this thread.
    /// Throws std::runtime_error with a sentence naming the failing step when EGL cannot provide it.
    static std::unique_ptr<OffscreenContext> create(GlDialect dialect = GlDialect::Desktop33);

    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    /// Releases the context. Destroy everything made in it first.
    ~OffscreenContext();

    /// Makes this context current on the calling thread.
    void makeCurrent();

    GlDialect dialect() const { return m_dialect; }

private:
    struct Handles;
    OffscreenContext(std::unique_ptr<Handles> handles, GlDialect dialect);
    std::unique_ptr<Handles> m_handles;
    GlDialect m_dialect;
};

} // namespace zantu::gfx
