/*
 * Packs glyph coverage bitmaps into square texture pages and uploads them as white texels with the
 * coverage as alpha. Adding a glyph looks for room in the existing pages, opens a new page if
 * there is none, converts the bitmap in a reused scratch buffer and writes it to the texture.
 * Packing state and textures sit in two lists where the same index means the same page.
 */
#include "renderer/text/GlyphAtlas.h"

#include <stb_rect_pack.h>

#include <algorithm>

namespace zantu::gfx {

namespace {

/// Empty texels kept around every glyph so linear sampling never picks up a neighbour.
constexpr int kPadding = 1;

} // namespace

// The packing state of one page. The stb context holds pointers into itself and into the node
// list, so a Page must stay at one address; that is why pages are held by unique_ptr.
struct GlyphAtlas::Page {
    stbrp_context context{};
    std::vector<stbrp_node> nodes;

    explicit Page(int size) : nodes(static_cast<std::size_t>(size)) {
        stbrp_init_target(&context, size, size, nodes.data(), static_cast<int>(nodes.size()));
    }

    // Packs a single rectangle; the context remembers earlier ones, so repeated calls fill the
    // page up.
    std::optional<Rect> pack(int width, int height) {
        stbrp_rect rect{};
        rect.w = width;
        rect.h = height;
        if (stbrp_pack_rects(&context, &rect, 1) == 0 || !rect.was_packed) {
            return std::nullopt;
        }
        return Rect{static_cast<float>(rect.x), static_cast<float>(rect.y), static_cast<float>(width),
                    static_cast<float>(height)};
    }
};

GlyphAtlas::GlyphAtlas(GraphicsDevice& device, int pageSize) : m_device(device), m_pageSize(pageSize) {}

GlyphAtlas::~GlyphAtlas() = default;

// Both lists must be emptied together to keep their indices matched. Slots handed out before no
// longer refer to pages of this atlas.
void GlyphAtlas::clear() {
    m_pages.clear();
    m_textures.clear();
}

std::optional<GlyphAtlas::Slot> GlyphAtlas::add(int width, int height, const std::uint8_t* coverage, int pitch) {
    if (width <= 0 || height <= 0) {
        return std::nullopt;
    }
    const int paddedWidth = width + 2 * kPadding;
    const int paddedHeight = height + 2 * kPadding;
    std::optional<Rect> place;
    int pageIndex = -1;
    // The newest page is the one with room; older ones are only retried for small glyphs that may fit a gap.
    for (int i = static_cast<int>(m_pages.size()) - 1; i >= 0 && !place; --i) {
        place = m_pages[static_cast<std::size_t>(i)]->pack(paddedWidth, paddedHeight);
        pageIndex = i;
    }
    if (!place) {
        // A glyph too big for the normal page gets a larger one by doubling: with pages of 1024, a
        // padded height of 1502 leads to 2048.
        int size = m_pageSize;
        while (size < std::max(paddedWidth, paddedHeight)) {
            size *= 2;
        }
        if (size > m_device.maxTextureSize()) {
            return std::nullopt;
        }
        m_pages.push_back(std::make_unique<Page>(size));
        m_textures.push_back(m_device.createTexture(size, size, {FilterMode::Linear, AddressMode::ClampToEdge}));
        pageIndex = static_cast<int>(m_pages.size()) - 1;
        place = m_pages.back()->pack(paddedWidth, paddedHeight);
        if (!place) {
            return std::nullopt;
        }
    }
    m_scratch.resize(static_cast<std::size_t>(width) * height * 4);
    // With a negative pitch the rows are stored bottom-up and the top row is the last one in memory.
    const std::uint8_t* top = pitch < 0 ? coverage - static_cast<std::ptrdiff_t>(pitch) * (height - 1) : coverage;
    for (int row = 0; row < height; ++row) {
        // With a pitch of -8 and 3 rows, top is coverage + 16 and row 1 is read at coverage + 8.
        const std::uint8_t* source = top + static_cast<std::ptrdiff_t>(row) * pitch;
        std::uint8_t* target = m_scratch.data() + static_cast<std::size_t>(row) * width * 4;
        for (int column = 0; column < width; ++column) {
            target[column * 4 + 0] = 255;
            target[column * 4 + 1] = 255;
            target[column * 4 + 2] = 255;
            target[column * 4 + 3] = source[column];
        }
    }
    // The picture sits inside its packed cell by the padding, and the slot describes the picture
    // without that border.
    const int x = static_cast<int>(place->x) + kPadding;
    const int y = static_cast<int>(place->y) + kPadding;
    m_textures[static_cast<std::size_t>(pageIndex)]->updateRegion(x, y, width, height, m_scratch.data(), width);
    return Slot{pageIndex,
                {static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height)}};
}

} // namespace zantu::gfx
