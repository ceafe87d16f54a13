#pragma once

#include "renderer/gl/GraphicsDevice.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace zantu::gfx {

/// Pages of glyph pictures packed side by side (stb_rect_pack). Each glyph is stored as white with its
/// coverage as alpha, so text draws through the ordinary sprite path, tinted with the text colour.
class GlyphAtlas {
public:
    /// Where one picture was stored.
    struct Slot {
        int page = 0;
        Rect source;
    };

    explicit GlyphAtlas(GraphicsDevice& device, int pageSize = 1024);
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;
    ~GlyphAtlas();

    /// Stores an 8-bit coverage bitmap (`pitch` bytes from one row to the next, negative for bottom-up rows).
    /// Gives no slot when the picture is larger than the biggest texture the device allows.
    std::optional<Slot> add(int width, int height, const std::uint8_t* coverage, int pitch);

    const std::vector<std::shared_ptr<Texture>>& pages() const { return m_textures; }

    /// Forgets every page. Layouts made earlier keep their pages alive and still draw.
    void clear();

private:
    struct Page;
    GraphicsDevice& m_device;
    int m_pageSize;
    std::vector<std::unique_ptr<Page>> m_pages;
    std::vector<std::shared_ptr<Texture>> m_textures;
    std::vector<std::uint8_t> m_scratch;
};

} // namespace zantu::gfx
