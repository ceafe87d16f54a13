#pragma once

#include "renderer/gfx/Color.h"
#include "renderer/gfx/Geometry.h"
#include "renderer/gl/Texture.h"

#include <memory>
#include <string>
#include <vector>

namespace zantu::gfx {

enum class FontWeight { Normal, Bold };
enum class TextAlign { Left, Center, Right };

/// How spaces and line breaks in the text are treated, as in CSS `white-space`.
enum class WhiteSpace {
    Normal,  ///< every run of spaces and line breaks becomes one space
    Pre,     ///< spaces and line breaks stay as written
    PreLine, ///< runs of spaces become one space, line breaks stay
};

/// The look of a text object. Sizes are in drawing units (pixels at resolution 1).
struct TextStyle {
    /// A CSS-style family list ("Arial, sans-serif"); the first registered family wins, else the default font.
    std::string fontFamily = "Arial, sans-serif";
    float fontSize = 32.0f;
    FontWeight fontWeight = FontWeight::Normal;
    Color fill = Color::white();
    Color stroke = Color::black();
    /// Outline width, centred on the glyph edges; 0 draws no outline.
    float strokeWidth = 0.0f;
    TextAlign align = TextAlign::Left;
    /// Extra space between neighbouring characters.
    float letterSpacing = 0.0f;
    /// Distance between baselines; 0 uses the font's natural line height.
    float lineHeight = 0.0f;
    bool wordWrap = false;
    float wordWrapWidth = 420.0f;
    WhiteSpace whiteSpace = WhiteSpace::PreLine;
};

/// One glyph picture of a laid-out text: where it is drawn inside the text box and where it sits in an
/// atlas page.
struct GlyphQuad {
    int page = 0;
    Rect destination;
    Rect source;
    bool outline = false;
};

/// One line of a laid-out text, in drawing units inside the text box.
struct TextLine {
    std::string text;
    float x = 0.0f;        ///< left edge after alignment
    float baseline = 0.0f; ///< baseline from the top of the box
    float width = 0.0f;
};

/// A shaped, wrapped and aligned text, ready to draw with `Canvas::drawText` and measured: the box is
/// `width` × `height` with the origin at its top-left. Outline quads come before fill quads so fills cover them.
struct TextLayout {
    float width = 0.0f;
    float height = 0.0f;
    std::vector<TextLine> lines;
    std::vector<GlyphQuad> quads;
    std::vector<std::shared_ptr<Texture>> pages;
    Color fill = Color::white();
    Color stroke = Color::black();
    /// The scale the glyphs were rasterised at (device pixels per drawing unit).
    float resolution = 1.0f;

    /// The bounding box size in drawing units.
    Vec2 size() const { return {width, height}; }
};

} // namespace zantu::gfx
