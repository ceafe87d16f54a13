/*
 * Handles the GL side of the renderer: shader programs, sampler objects, textures, render targets
 * and pixel read-back. create checks the current context, builds the programs and samplers, and
 * then uses the finished device to make its white texture. Pixels arrive straight, are
 * premultiplied in updateRegion on their way to the GPU, and are unpremultiplied again by the read
 * functions. Textures and render targets delete their own GL names when destroyed, and those calls
 * need the context to be current too.
 */
#include "renderer/gl/GraphicsDevice_private.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace zantu::gfx {

namespace {

// uProjection holds the scale in xy and the offset in zw. For an 800 × 600 target with y down,
// (2/800, −2/600, −1, 1) would map (0, 0) to (−1, 1), the top-left of clip space.
constexpr std::string_view kSpriteVertexShader = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition * uProjection.xy + uProjection.zw, 0.0, 1.0);
}
)";

// Texels and vertex colours are both premultiplied, so a plain product is the tinted, faded texel.
constexpr std::string_view kSpriteFragmentShader = R"(
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv) * vColor;
}
)";

// The matrix works on straight colour (like the filter of a web canvas), so the texel is unpremultiplied
// first and premultiplied again afterwards.
constexpr std::string_view kColorMatrixFragmentShader = R"(
uniform sampler2D uTexture;
uniform mat4 uMatrix;
uniform vec4 uOffset;
uniform float uMix;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    vec4 texel = texture(uTexture, vUv);
    vec4 straight = texel.a > 0.0 ? vec4(texel.rgb / texel.a, texel.a) : vec4(0.0);
    vec4 filtered = clamp(uMatrix * straight + uOffset, 0.0, 1.0);
    vec4 result = mix(straight, filtered, uMix);
    fragColor = vec4(result.rgb * result.a, result.a) * vColor;
}
)";

GLuint compileShader(GLenum stage, const std::string& source) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        glDeleteShader(shader);
        throw std::runtime_error("The renderer could not compile a shader: " + log);
    }
    return shader;
}

ProgramInfo linkProgram(GlDialect dialect, std::string_view vertexBody, std::string_view fragmentBody) {
    const GLuint vertex = compileShader(GL_VERTEX_SHADER, shaderSource(dialect, vertexBody));
    GLuint fragment = 0;
    // The vertex shader is a bare GL name with no owner, so a failing fragment compile has to
    // delete it before the error goes on.
    try {
        fragment = compileShader(GL_FRAGMENT_SHADER, shaderSource(dialect, fragmentBody));
    } catch (...) {
        glDeleteShader(vertex);
        throw;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // An attached shader is only marked for deletion here; GL frees it together with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
        glGetProgramInfoLog(program, length, nullptr, log.data());
        glDeleteProgram(program);
        throw std::runtime_error("The renderer could not link a shader program: " + log);
    }
    // A uniform the program lacks gets location −1, which glUniform calls ignore; the sprite
    // program has no uMatrix, uOffset or uMix.
    ProgramInfo info;
    info.name = program;
    info.projection = glGetUniformLocation(program, "uProjection");
    info.texture = glGetUniformLocation(program, "uTexture");
    info.matrix = glGetUniformLocation(program, "uMatrix");
    info.offset = glGetUniformLocation(program, "uOffset");
    info.mix = glGetUniformLocation(program, "uMix");
    // glUniform1i writes to the program in use. The unit number 0 stays stored in the program, so
    // later draws only have to bind their texture to unit 0.
    glUseProgram(program);
    glUniform1i(info.texture, 0);
    glUseProgram(0);
    return info;
}

GLuint makeSampler(SamplerOptions options) {
    GLuint sampler = 0;
    glGenSamplers(1, &sampler);
    // Minification uses the same filter without mipmaps, as allocateTexture creates level 0 only;
    // a mipmap filter would make the texture incomplete.
    const GLint filter = options.filter == FilterMode::Nearest ? GL_NEAREST : GL_LINEAR;
    const GLint wrap = options.address == AddressMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, filter);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filter);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wrap);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wrap);
    return sampler;
}

void premultiplyInto(const std::uint8_t* source, std::size_t pixelCount, std::uint8_t* target) {
    for (std::size_t i = 0; i < pixelCount; ++i) {
        const unsigned alpha = source[i * 4 + 3];
        for (int channel = 0; channel < 3; ++channel) {
            // Adding 127 rounds to the nearest value: 200 at alpha 128 is 25727 / 255, which gives
            // 100. The largest sum, 65152, yields 255, so the cast loses nothing.
            target[i * 4 + channel] = static_cast<std::uint8_t>((source[i * 4 + channel] * alpha + 127) / 255);
        }
        target[i * 4 + 3] = static_cast<std::uint8_t>(alpha);
    }
}

void unpremultiply(Image& image) {
    for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
        const unsigned alpha = image.pixels[i + 3];
        // Alpha 0 would divide by zero, and its colour is gone anyway; alpha 255 changes nothing.
        if (alpha == 0 || alpha == 255) {
            continue;
        }
        for (int channel = 0; channel < 3; ++channel) {
            // The round trip is lossy: 200 at alpha 128 was stored as 100 and returns as 199. A
            // channel above its alpha, such as 200 at alpha 100, gives 510 and is cut to 255
            // below.
            const unsigned value = (image.pixels[i + channel] * 255u + alpha / 2) / alpha;
            image.pixels[i + channel] = static_cast<std::uint8_t>(std::min(255u, value));
        }
    }
}

void flipRows(Image& image) {
    const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
    std::vector<std::uint8_t> row(stride);
    for (int top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom) {
        std::uint8_t* a = image.pixels.data() + stride * top;
        std::uint8_t* b = image.pixels.data() + stride * bottom;
        std::memcpy(row.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, row.data(), stride);
    }
}

// Reads from whichever framebuffer is bound for reading, so callers bind theirs first and restore
// the previous one afterwards.
Image readBoundFramebuffer(int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    // Makes rows follow each other without padding, whatever alignment other GL code left: with 8,
    // a row of 3 pixels would take 16 bytes instead of 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    return image;
}

} // namespace

std::string shaderSource(GlDialect dialect, std::string_view body) {
    // The #version line has to come first, so the shader bodies leave it out. ES has no default
    // float precision in fragment shaders, hence its extra precision line.
    std::string source =
        dialect == GlDialect::Es30 ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
    source += body;
    return source;
}

GraphicsDevice::Impl::~Impl() {
    // The white texture deletes its GL name here if nobody else shares it; like the calls below,
    // that needs the current context.
    white.reset();
    glDeleteSamplers(static_cast<GLsizei>(samplers.size()), samplers.data());
    glDeleteProgram(spriteProgram.name);
    glDeleteProgram(colorMatrixProgram.name);
}

GraphicsDevice::GraphicsDevice(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

GraphicsDevice::~GraphicsDevice() = default;

std::unique_ptr<GraphicsDevice> GraphicsDevice::create() {
    const int version = epoxy_gl_version();
    const bool desktop = epoxy_is_desktop_gl();
    if (version == 0) {
        throw std::runtime_error("The renderer needs a current OpenGL context, and none is current.");
    }
    // epoxy reports ten times the major version plus the minor one, so 33 is 3.3 and 30 is 3.0.
    if ((desktop && version < 33) || (!desktop && version < 30)) {
        throw std::runtime_error("The renderer needs OpenGL 3.3 or OpenGL ES 3.0; this context offers " +
                                 std::string(desktop ? "OpenGL " : "OpenGL ES ") + std::to_string(version / 10) + "." +
                                 std::to_string(version % 10) + ".");
    }
    auto impl = std::make_unique<Impl>();
    // Set before linkProgram and createTexture run: the first needs the dialect for its version
    // line, the second checks sizes against maxTextureSize.
    impl->dialect = desktop ? GlDialect::Desktop33 : GlDialect::Es30;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &impl->maxTextureSize);
    impl->spriteProgram = linkProgram(impl->dialect, kSpriteVertexShader, kSpriteFragmentShader);
    impl->colorMatrixProgram = linkProgram(impl->dialect, kSpriteVertexShader, kColorMatrixFragmentShader);
    for (int index = 0; index < 4; ++index) {
        SamplerOptions options;
        // Bit 0 picks the filter and bit 1 the address mode, so 0 to 3 cover the four
        // combinations; 3 is nearest with repeat.
        options.filter = (index & 1) ? FilterMode::Nearest : FilterMode::Linear;
        options.address = (index & 2) ? AddressMode::Repeat : AddressMode::ClampToEdge;
        impl->samplers[static_cast<std::size_t>(Impl::samplerIndex(options))] = makeSampler(options);
    }
    std::unique_ptr<GraphicsDevice> device(new GraphicsDevice(std::move(impl)));
    // createTexture is a member function reading m_impl, so the white pixel waits until the device
    // exists.
    device->m_impl->white = device->createTexture(Image::filled(1, 1, 255, 255, 255, 255));
    return device;
}

GlDialect GraphicsDevice::dialect() const {
    return m_impl->dialect;
}

std::string GraphicsDevice::rendererName() const {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return name ? name : "";
}

int GraphicsDevice::maxTextureSize() const {
    return m_impl->maxTextureSize;
}

std::shared_ptr<Texture> GraphicsDevice::allocateTexture(int width, int height, SamplerOptions sampling) {
    if (width <= 0 || height <= 0) {
        throw std::runtime_error("Unable to create a texture of " + std::to_string(width) + " × " +
                                 std::to_string(height) + " pixels: both sides must be at least 1.");
    }
    // Checked up front because glTexImage2D would only record a GL error and leave the texture
    // without storage.
    if (width > m_impl->maxTextureSize || height > m_impl->maxTextureSize) {
        throw std::runtime_error("Unable to create a texture of " + std::to_string(width) + " × " +
                                 std::to_string(height) + " pixels: the graphics driver allows at most " +
                                 std::to_string(m_impl->maxTextureSize) + " pixels per side.");
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Sampling comes from sampler objects; these only keep the texture complete without one.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Reserves storage with undefined contents; both createTexture overloads overwrite the full
    // area right away.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    return std::shared_ptr<Texture>(new Texture(name, width, height, sampling));
}

std::shared_ptr<Texture> GraphicsDevice::createTexture(int width, int height, SamplerOptions sampling) {
    auto texture = allocateTexture(width, height, sampling);
    const std::vector<std::uint8_t> clear(static_cast<std::size_t>(width) * height * 4, 0);
    texture->updateRegion(0, 0, width, height, clear.data(), width);
    return texture;
}

std::shared_ptr<Texture> GraphicsDevice::createTexture(const Image& image, SamplerOptions sampling) {
    // updateRegion takes a bare pointer and reads width · height · 4 bytes through it, so the
    // vector's length has to be settled here.
    if (image.empty() || image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        throw std::runtime_error("Unable to create a texture from an empty or malformed picture.");
    }
    auto texture = allocateTexture(image.width, image.height, sampling);
    texture->updateRegion(0, 0, image.width, image.height, image.pixels.data(), image.width);
    return texture;
}

const std::shared_ptr<Texture>& GraphicsDevice::whiteTexture() const {
    return m_impl->white;
}

std::shared_ptr<RenderTarget> GraphicsDevice::createRenderTarget(int width, int height, SamplerOptions sampling) {
    auto texture = createTexture(width, height, sampling);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->glName(), 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // The status is already in a local, so the earlier binding comes back before a failure throws.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        glDeleteFramebuffers(1, &framebuffer);
        throw std::runtime_error("Unable to create a render target of " + std::to_string(width) + " × " +
                                 std::to_string(height) + " pixels: the framebuffer is incomplete.");
    }
    return std::shared_ptr<RenderTarget>(new RenderTarget(framebuffer, std::move(texture)));
}

Image GraphicsDevice::readPixels(const FrameTarget& target) const {
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer);
    Image image = readBoundFramebuffer(target.width, target.height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    // GL returns the lowest framebuffer row first. In a bottom-up target that is the picture's
    // bottom, so the rows are reversed; otherwise the picture's top already comes first.
    if (target.bottomUp) {
        flipRows(image);
    }
    unpremultiply(image);
    return image;
}

Image GraphicsDevice::readTexture(const Texture& texture) const {
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    // A temporary framebuffer is used because OpenGL ES has no glGetTexImage. Rows are not
    // flipped: updateRegion stores the picture's first row at texture row 0, and reading starts
    // there.
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.glName(), 0);
    Image image = readBoundFramebuffer(texture.width(), texture.height());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &framebuffer);
    unpremultiply(image);
    return image;
}

void GraphicsDevice::finish() const {
    // Blocks until the GPU has finished the commands issued so far; drawings a Canvas still
    // batches are not among them.
    glFinish();
}

Texture::~Texture() {
    glDeleteTextures(1, &m_name);
}

void Texture::updateRegion(int x, int y, int width, int height, const std::uint8_t* pixels, int rowPixels) {
    if (width <= 0 || height <= 0) {
        return;
    }
    if (x < 0 || y < 0 || x + width > m_width || y + height > m_height || rowPixels < width) {
        throw std::out_of_range("Texture::updateRegion: the block lies outside the texture.");
    }
    std::vector<std::uint8_t> premultiplied(static_cast<std::size_t>(width) * height * 4);
    for (int row = 0; row < height; ++row) {
        // rowPixels is the source stride in pixels, so a block can come out of a wider picture: 10
        // wide out of 64, row 2 is read at byte 512 and written at byte 80.
        premultiplyInto(pixels + static_cast<std::size_t>(row) * rowPixels * 4, static_cast<std::size_t>(width),
                        premultiplied.data() + static_cast<std::size_t>(row) * width * 4);
    }
    glBindTexture(GL_TEXTURE_2D, m_name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, premultiplied.data());
    // Leaves the active unit without a 2D texture, so code that had one bound must bind it again.
    glBindTexture(GL_TEXTURE_2D, 0);
}

RenderTarget::~RenderTarget() {
    glDeleteFramebuffers(1, &m_framebuffer);
}

TextureRegion TextureRegion::whole(std::shared_ptr<Texture> texture) {
    TextureRegion region;
    if (texture) {
        region.frame = {0.0f, 0.0f, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    }
    region.texture = std::move(texture);
    return region;
}

Vec2 TextureRegion::size() const {
    // Both sides must be positive for the untrimmed size to count; otherwise the picture is taken
    // as untrimmed and the frame gives the size.
    if (originalSize.x > 0.0f && originalSize.y > 0.0f) {
        return originalSize;
    }
    return {frame.width, frame.height};
}

Rect TextureRegion::trimRect() const {
    if (trim.width > 0.0f && trim.height > 0.0f) {
        return trim;
    }
    // Without a trim size, the visible part has the frame's size but still honours a trim offset.
    return {trim.x, trim.y, frame.width, frame.height};
}

} // namespace zantu::gfx
