#pragma once

#include "renderer/gl/GraphicsDevice.h"
#include "renderer/text/FontLibrary.h"
#include "renderer/text/TextStyle.h"

#include <memory>
#include <string_view>

namespace zantu::gfx {

/// Shapes text with HarfBuzz, wraps and aligns it, and rasterises its glyphs with FreeType into a shared
/// glyph atlas. Layouts are values: keep one per text object and lay out again only when the text or its
/// style changes. Uses the device's GL context, which must be current.
class TextEngine {
public:
    /// Starts the font engine and registers the default font when it is installed (see
    /// `FontLibrary::loadDefaultFonts`); without it, only registered project fonts can be drawn.
    explicit TextEngine(GraphicsDevice& device);
    TextEngine(const TextEngine&) = delete;
    TextEngine& operator=(const TextEngine&) = delete;
    ~TextEngine();

    FontLibrary& fonts();

    /// Lays out `text` (UTF-8) in `style`, with glyphs rasterised at `resolution` device pixels per unit so
    /// that scaled-up text stays sharp. Throws std::runtime_error when no font at all is available.
    TextLayout layout(std::string_view text, const TextStyle& style, float resolution = 1.0f);

    /// The size of the box `layout` would give, without rasterising anything.
    Vec2 measure(std::string_view text, const TextStyle& style);

    /// Drops cached faces and glyph pages; existing layouts keep drawing.
    void clearCache();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace zantu::gfx
