/*
 * Turns styled text into lines and textured quads using FreeType, HarfBuzz and the glyph atlas. A
 * build resolves the font, fetches a face at the device pixel size, shapes each paragraph and
 * breaks it into lines, then fetches a picture for each glyph and places it. Work is done in
 * device pixels and divided by the resolution on the way out. Sized faces and glyph pictures are
 * cached; the pictures hold atlas page indices, so they have to be dropped whenever the atlas is
 * cleared. Measuring takes the same path but stops before any glyph is drawn.
 */
#include "renderer/text/TextEngine.h"

#include "renderer/text/FontLibrary_private.h"
#include "renderer/text/GlyphAtlas.h"
#include "renderer/text/whiteSpace.h"

#include FT_GLYPH_H
#include FT_STROKER_H
#include FT_SYNTHESIS_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <unordered_map>

namespace zantu::gfx {

namespace {

/// Past this many atlas pages the cache starts over, so long sessions with many sizes stay bounded.
constexpr std::size_t kMaxAtlasPages = 8;
/// Past this many sized faces the face cache starts over.
constexpr std::size_t kMaxSizedFonts = 64;

/// One face at one pixel size, with its HarfBuzz font.
struct SizedFont {
    // Part of the glyph key; a new number for each sized face, so the same glyph at another size
    // is a different picture.
    std::uint32_t id = 0;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes; // keeps FreeType's memory alive
    FT_Face face = nullptr;
    hb_font_t* hbFont = nullptr;
    bool syntheticBold = false;
    float ascender = 0.0f;
    float descender = 0.0f;
    float lineHeight = 0.0f;
    // Extra advance in device pixels for emboldened glyphs, zero for the others.
    float boldAdvance = 0.0f;

    SizedFont() = default;
    SizedFont(const SizedFont&) = delete;
    SizedFont& operator=(const SizedFont&) = delete;
    // The members are destroyed after this body, so the font bytes outlive the FreeType face that
    // reads them.
    ~SizedFont() {
        if (hbFont != nullptr) {
            hb_font_destroy(hbFont); // releases the face reference taken by hb_ft_font_create_referenced
        }
        if (face != nullptr) {
            FT_Done_Face(face);
        }
    }
};

// Size and emboldening need no fields here, because both already lead to a different font id.
struct GlyphKey {
    std::uint32_t font = 0;
    std::uint32_t glyph = 0;
    std::int32_t stroke = 0; // outline width in 1/64 device pixels, 0 for the fill

    friend bool operator==(const GlyphKey&, const GlyphKey&) = default;
};

struct GlyphKeyHash {
    std::size_t operator()(const GlyphKey& key) const {
        std::size_t hash = key.font;
        hash = hash * 1000003u ^ key.glyph;
        hash = hash * 1000003u ^ static_cast<std::uint32_t>(key.stroke);
        return hash;
    }
};

// A cached glyph. There is no slot for a blank glyph such as a space, or for one that could not be
// drawn; left and top lead from the pen position to the picture's top-left corner, with top
// counted upwards from the baseline.
struct GlyphPicture {
    std::optional<GlyphAtlas::Slot> slot;
    int left = 0;
    int top = 0;
};

/// A shaped glyph on a line, in device pixels from the line's start.
struct PlacedGlyph {
    std::uint32_t glyph = 0;
    float x = 0.0f;
    // Positive is upwards, as in HarfBuzz, so it is subtracted from the baseline.
    float yOffset = 0.0f;
};

struct BuiltLine {
    std::string text;
    std::vector<PlacedGlyph> glyphs;
    // Leaves out the letter spacing after the last glyph.
    float width = 0.0f;
};

} // namespace

struct TextEngine::Impl {
    GraphicsDevice& device;
    FontLibrary fonts;
    GlyphAtlas atlas;
    FT_Stroker stroker = nullptr;
    hb_buffer_t* buffer = nullptr;
    // Keyed by the source id combined with the synthetic bold flag, and by the size in 1/64 device
    // pixels.
    std::map<std::pair<std::uint32_t, int>, std::unique_ptr<SizedFont>> sizedFonts;
    std::unordered_map<GlyphKey, GlyphPicture, GlyphKeyHash> glyphs;
    // The font library's generation that the cached faces were made under.
    std::uint64_t fontGeneration = 0;
    std::uint32_t nextSizedId = 1;

    explicit Impl(GraphicsDevice& d) : device(d), atlas(d) {
        FT_Stroker_New(fonts.m_impl->library, &stroker);
        buffer = hb_buffer_create();
    }
    ~Impl() {
        // The faces and the stroker belong to the FreeType library, which the fonts member shuts
        // down after this body, so they have to be released first.
        sizedFonts.clear();
        hb_buffer_destroy(buffer);
        FT_Stroker_Done(stroker);
    }

    SizedFont& sizedFont(const ResolvedFont& resolved, int size64);
    const GlyphPicture& glyph(const SizedFont& font, std::uint32_t glyphIndex, std::int32_t stroke64);
    void shapeLines(const std::string& paragraph, const SizedFont& font, const TextStyle& style, float resolution,
                    std::vector<BuiltLine>& lines);
    TextLayout build(std::string_view text, const TextStyle& style, float resolution, bool rasterize);
};

// Finds or opens a face at a size. The reference is valid until the cache is next cleared, which a
// later call may do, so a build asks for its face once and keeps to it.
SizedFont& TextEngine::Impl::sizedFont(const ResolvedFont& resolved, int size64) {
    if (fontGeneration != fonts.m_impl->generation || sizedFonts.size() > kMaxSizedFonts) {
        // Faces of replaced or removed fonts must not be found again; starting over is simplest.
        sizedFonts.clear();
        glyphs.clear();
        fontGeneration = fonts.m_impl->generation;
    }
    // Doubling the id leaves the lowest bit for the flag: source 3 gives 6 for the plain face and
    // 7 for the emboldened one.
    const auto key = std::make_pair(resolved.source.id * 2u + (resolved.syntheticBold ? 1u : 0u), size64);
    auto& slot = sizedFonts[key];
    if (slot) {
        return *slot;
    }
    auto font = std::make_unique<SizedFont>();
    font->id = nextSizedId++;
    font->bytes = resolved.source.bytes;
    font->syntheticBold = resolved.syntheticBold;
    // At 72 dots per inch a point equals a pixel, so size64 is the em size in 1/64 pixels: 1536
    // means 24 pixels.
    if (FT_New_Memory_Face(fonts.m_impl->library, font->bytes->data(), static_cast<FT_Long>(font->bytes->size()), 0,
                           &font->face) != 0 ||
        FT_Set_Char_Size(font->face, 0, size64, 72, 72) != 0) {
        // Removes the empty entry that the lookup above created, so a failed font does not take up
        // room in the cache.
        sizedFonts.erase(key);
        throw std::runtime_error("Unable to use a registered font at this size.");
    }
    font->hbFont = hb_ft_font_create_referenced(font->face);
    // Unhinted advances are not rounded to whole pixels, so line widths follow the font size
    // closely.
    hb_ft_font_set_load_flags(font->hbFont, FT_LOAD_DEFAULT | FT_LOAD_NO_HINTING);
    const FT_Size_Metrics& metrics = font->face->size->metrics;
    // FreeType's metrics are fixed-point numbers with 64 units to the pixel.
    font->ascender = static_cast<float>(metrics.ascender) / 64.0f;
    font->descender = static_cast<float>(metrics.descender) / 64.0f;
    font->lineHeight = static_cast<float>(metrics.height) / 64.0f;
    if (font->syntheticBold) {
        // FT_GlyphSlot_Embolden widens each glyph by a 24th of the em, and its advance with it.
        font->boldAdvance = static_cast<float>(FT_MulFix(font->face->units_per_EM, metrics.y_scale) / 24) / 64.0f;
    }
    slot = std::move(font);
    return *slot;
}

// Returns the cached picture or draws it into the atlas; a stroke of 0 asks for the fill. Growing
// the map does not move its entries, so the reference stays valid until the cache is cleared.
const GlyphPicture& TextEngine::Impl::glyph(const SizedFont& font, std::uint32_t glyphIndex, std::int32_t stroke64) {
    const GlyphKey key{font.id, glyphIndex, stroke64};
    const auto found = glyphs.find(key);
    if (found != glyphs.end()) {
        return found->second;
    }
    // The entry is stored before any step that can fail, so a glyph that cannot be drawn is
    // remembered as blank instead of being tried for every use.
    GlyphPicture& picture = glyphs[key];
    FT_Face face = font.face;
    // Embedded bitmaps are refused because emboldening and stroking need an outline. The loaded
    // glyph lives in the face's single slot and is overwritten by the next load.
    if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        return picture;
    }
    // Done before the fill and stroke paths part, so the outline follows the emboldened shape.
    if (font.syntheticBold) {
        FT_GlyphSlot_Embolden(face->glyph);
    }
    if (stroke64 == 0) {
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
            return picture;
        }
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        picture.left = face->glyph->bitmap_left;
        picture.top = face->glyph->bitmap_top;
        picture.slot =
            atlas.add(static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows), bitmap.buffer, bitmap.pitch);
        return picture;
    }
    FT_Glyph outline = nullptr;
    // Takes a copy out of the face's slot, which from here on has to be freed with FT_Done_Glyph.
    if (FT_Get_Glyph(face->glyph, &outline) != 0) {
        return picture;
    }
    // The outer border of a stroke of half the width is the glyph grown by that much; the fill drawn on
    // top of it leaves exactly a centred outline of the full width visible.
    FT_Stroker_Set(stroker, stroke64 / 2, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    // The final 1 in both calls makes them free the old glyph and put the new one in outline. A
    // failed call leaves outline as it was, so the one release below covers every case.
    if (FT_Glyph_StrokeBorder(&outline, stroker, 0, 1) == 0 &&
        FT_Glyph_To_Bitmap(&outline, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
        const auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(outline);
        const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
        picture.left = bitmapGlyph->left;
        picture.top = bitmapGlyph->top;
        picture.slot =
            atlas.add(static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows), bitmap.buffer, bitmap.pitch);
    }
    FT_Done_Glyph(outline);
    return picture;
}

// Shapes the paragraph once, then cuts it into lines by glyph ranges without shaping again. Lines
// are appended, so those of earlier paragraphs stay in place.
void TextEngine::Impl::shapeLines(const std::string& paragraph, const SizedFont& font, const TextStyle& style,
                                  float resolution, std::vector<BuiltLine>& lines) {
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf8(buffer, paragraph.data(), static_cast<int>(paragraph.size()), 0,
                       static_cast<int>(paragraph.size()));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font.hbFont, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);

    const float spacing = std::isfinite(style.letterSpacing) ? style.letterSpacing * resolution : 0.0f;
    // start[i] is where glyph i begins when the line starts at glyph 0.
    std::vector<float> start(count + 1, 0.0f);
    std::vector<bool> isSpace(count, false);
    for (unsigned i = 0; i < count; ++i) {
        const float advance = static_cast<float>(positions[i].x_advance) / 64.0f + font.boldAdvance;
        // Running totals give the width of any glyph range by one subtraction. With advances of 10
        // and a spacing of 2, three glyphs give 0, 12, 24, 36, and their width is 36 - 0 - 2 = 34.
        start[i + 1] = start[i] + advance + spacing;
        // For UTF-8 input the cluster is the byte offset of the glyph's first character, so it can
        // index the paragraph directly.
        const unsigned cluster = infos[i].cluster;
        isSpace[i] = cluster < paragraph.size() && (paragraph[cluster] == ' ' || paragraph[cluster] == '\t');
    }
    const auto widthOf = [&](unsigned from, unsigned to) {
        return to > from ? start[to] - start[from] - spacing : 0.0f;
    };
    // Adds the glyphs from `from` up to but not including `to` as one line, shifted so that it
    // starts at 0. An empty range still adds a line, which is how a blank paragraph keeps its
    // height.
    const auto emit = [&](unsigned from, unsigned to) {
        BuiltLine line;
        for (unsigned i = from; i < to; ++i) {
            line.glyphs.push_back({infos[i].codepoint, start[i] - start[from] + positions[i].x_offset / 64.0f,
                                   positions[i].y_offset / 64.0f});
        }
        line.width = widthOf(from, to);
        if (from < to) {
            const std::size_t first = infos[from].cluster;
            const std::size_t last = to < count ? infos[to].cluster : paragraph.size();
            line.text = paragraph.substr(first, last > first ? last - first : 0);
        }
        lines.push_back(std::move(line));
    };

    if (!style.wordWrap) {
        emit(0, count);
        return;
    }
    const float wrapWidth =
        std::max(1.0f, std::isfinite(style.wordWrapWidth) ? style.wordWrapWidth : 1.0f) * resolution;
    // With glyphs 10 wide and a wrap width of 50, "aa bb cc" fits "aa bb" at exactly 50. Adding
    // "cc" makes 80, so glyphs 0 to 4 are emitted and the next line starts at glyph 6; the space
    // at the break belongs to neither line.
    unsigned lineStart = 0;
    std::optional<unsigned> lineEnd; // end of the last word on the line
    unsigned i = 0;
    while (i < count) {
        if (isSpace[i]) {
            ++i;
            continue;
        }
        const unsigned wordStart = i;
        while (i < count && !isSpace[i]) {
            ++i;
        }
        // A word longer than the wrap width keeps a line of its own rather than being cut.
        if (lineEnd && widthOf(lineStart, i) > wrapWidth) {
            emit(lineStart, *lineEnd);
            lineStart = wordStart;
        }
        lineEnd = i;
    }
    // The last line ends at its last word, without trailing spaces. A paragraph with no word at
    // all has no line end and is kept whole.
    emit(lineStart, lineEnd.value_or(count));
}

// Runs the whole path for one text. Without rasterize it yields lines and sizes but no quads, and
// adds nothing to the atlas.
TextLayout TextEngine::Impl::build(std::string_view text, const TextStyle& style, float resolution, bool rasterize) {
    if (!(resolution > 0.0f) || !std::isfinite(resolution)) {
        resolution = 1.0f;
    }
    const auto resolved = fonts.m_impl->resolve(style.fontFamily, style.fontWeight);
    if (!resolved) {
        throw std::runtime_error(fonts.defaultFontError().empty() ? "No font is available to draw text."
                                                                  : fonts.defaultFontError());
    }
    // The atlas is trimmed before any quad is made, since quads store page indices and clearing
    // halfway would leave earlier ones pointing at the wrong page.
    if (rasterize && atlas.pages().size() > kMaxAtlasPages) {
        atlas.clear();
        glyphs.clear();
    }
    const float fontSize = std::clamp(std::isfinite(style.fontSize) ? style.fontSize : 32.0f, 1.0f, 2048.0f);
    // A size of 24 at resolution 2 gives 3072; the lower limit of 64 is one device pixel.
    const int size64 = std::max(64, static_cast<int>(std::lround(fontSize * resolution * 64.0f)));
    const SizedFont& font = sizedFont(*resolved, size64);

    std::vector<BuiltLine> lines;
    for (const std::string& paragraph : splitParagraphs(text, style.whiteSpace)) {
        shapeLines(paragraph, font, style, resolution, lines);
    }

    const float stroke = std::isfinite(style.strokeWidth) ? std::max(0.0f, style.strokeWidth) * resolution : 0.0f;
    const auto stroke64 = static_cast<std::int32_t>(std::lround(stroke * 64.0f));
    // The descender is normally negative, so this is the full height. An ascender of 30 and a
    // descender of -8 give 38; in a line box of 40 without a stroke, the first baseline is at 1 +
    // 30 = 31.
    const float fontHeight = font.ascender - font.descender;
    const float lineHeight =
        style.lineHeight > 0.0f && std::isfinite(style.lineHeight) ? style.lineHeight * resolution : font.lineHeight;
    // Centre and right alignment work against the widest line, not against the wrap width.
    float widest = 0.0f;
    for (const BuiltLine& line : lines) {
        widest = std::max(widest, line.width);
    }

    TextLayout layout;
    layout.resolution = resolution;
    layout.fill = style.fill;
    layout.stroke = style.stroke;
    // The stroke is added once per direction: half of it sticks out at either side of the block.
    layout.width = (widest + stroke) / resolution;
    layout.height = (static_cast<float>(lines.size()) * lineHeight + stroke) / resolution;
    std::vector<GlyphQuad> fills;
    std::vector<GlyphQuad> outlines;
    // Takes a pen position in device pixels and stores the destination divided by the resolution,
    // while the source stays in texels. At resolution 2, a pen at 20 with a left of 2 gives x =
    // 11.
    const auto addQuad = [&](const GlyphPicture& picture, float penX, float penY, bool outline) {
        if (!picture.slot) {
            return;
        }
        const Rect& source = picture.slot->source;
        const Rect destination{(penX + static_cast<float>(picture.left)) / resolution,
                               (penY - static_cast<float>(picture.top)) / resolution, source.width / resolution,
                               source.height / resolution};
        (outline ? outlines : fills).push_back({picture.slot->page, destination, source, outline});
    };
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const BuiltLine& line = lines[index];
        // Half the stroke leaves room for the part of the outline left of the first glyph.
        float x = stroke / 2.0f;
        if (style.align == TextAlign::Center) {
            x += (widest - line.width) / 2.0f;
        } else if (style.align == TextAlign::Right) {
            x += widest - line.width;
        }
        // The font's own height sits in the middle of the line box, as with CSS half-leading.
        const float baseline =
            stroke / 2.0f + static_cast<float>(index) * lineHeight + (lineHeight - fontHeight) / 2.0f + font.ascender;
        layout.lines.push_back({line.text, x / resolution, baseline / resolution, line.width / resolution});
        if (!rasterize) {
            continue;
        }
        for (const PlacedGlyph& placed : line.glyphs) {
            // Whole device pixels keep the glyph pictures sharp.
            const float penX = std::round(x + placed.x);
            const float penY = std::round(baseline - placed.yOffset);
            // A stroke that rounds to less than 1/64 pixel is left out; 0 would ask glyph for the
            // fill instead.
            if (stroke64 > 0) {
                addQuad(glyph(font, placed.glyph, stroke64), penX, penY, true);
            }
            addQuad(glyph(font, placed.glyph, 0), penX, penY, false);
        }
    }
    // Outlines come before all fills, so drawing the quads in order never puts a neighbour's
    // outline over a letter.
    layout.quads = std::move(outlines);
    layout.quads.insert(layout.quads.end(), fills.begin(), fills.end());
    // Copied after the glyph loop so that pages opened during it are included. The shared pointers
    // keep the textures alive if the atlas is cleared later.
    layout.pages = atlas.pages();
    return layout;
}

TextEngine::TextEngine(GraphicsDevice& device) : m_impl(std::make_unique<Impl>(device)) {
    // A missing default font does not stop construction; the reason is kept, and build throws it
    // when no family can be resolved.
    m_impl->fonts.loadDefaultFonts();
}

TextEngine::~TextEngine() = default;

FontLibrary& TextEngine::fonts() {
    return m_impl->fonts;
}

TextLayout TextEngine::layout(std::string_view text, const TextStyle& style, float resolution) {
    return m_impl->build(text, style, resolution, true);
}

Vec2 TextEngine::measure(std::string_view text, const TextStyle& style) {
    // Resolution 1 makes a device pixel equal a layout unit. The call still opens and caches a
    // sized face.
    return m_impl->build(text, style, 1.0f, false).size();
}

// Glyph pictures and atlas pages go together because the pictures refer to page indices.
// Registered fonts stay, so the next layout simply fills the caches again.
void TextEngine::clearCache() {
    m_impl->glyphs.clear();
    m_impl->sizedFonts.clear();
    m_impl->atlas.clear();
}

} // namespace zantu::gfx
