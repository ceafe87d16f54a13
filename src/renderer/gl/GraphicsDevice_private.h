#pragma once

// Internal to the renderer: the GL objects the device shares with the canvas. Only renderer .cpp files
// include this header, so GL headers never reach the public ones.

#include <epoxy/gl.h>

#include "renderer/gl/GraphicsDevice.h"

#include <array>
#include <string_view>

namespace zantu::gfx {

/// Vertex attribute locations shared by every program.
enum AttributeLocation : GLuint { kPositionAttribute = 0, kUvAttribute = 1, kColorAttribute = 2 };

/// A linked program with the uniform locations the canvas sets.
struct ProgramInfo {
    GLuint name = 0;
    GLint projection = -1;
    GLint texture = -1;
    GLint matrix = -1;
    GLint offset = -1;
    GLint mix = -1;
};

struct GraphicsDevice::Impl {
    GlDialect dialect = GlDialect::Desktop33;
    int maxTextureSize = 0;
    ProgramInfo spriteProgram;
    ProgramInfo colorMatrixProgram;
    /// Indexed by `samplerIndex`.
    std::array<GLuint, 4> samplers{};
    std::shared_ptr<Texture> white;

    ~Impl();

    static int samplerIndex(SamplerOptions options) {
        return (options.filter == FilterMode::Nearest ? 1 : 0) + (options.address == AddressMode::Repeat ? 2 : 0);
    }
    GLuint sampler(SamplerOptions options) const { return samplers[samplerIndex(options)]; }
};

/// Builds the full shader text for a dialect: its `#version` line (and precision for GLES) followed by the
/// common body.
std::string shaderSource(GlDialect dialect, std::string_view body);

} // namespace zantu::gfx
