/*
 * Turns image and sprite frame assets into textures with their sampling, opaque bounds and alpha
 * data, and keeps them by asset id. `load` decodes an image into one GPU texture; a sprite frame
 * first loads its source image, then shares that texture and its alpha mask and adds its own
 * region. Entries are reused while their source text matches, and for frames also the rectangle
 * and filter mode. Failures are cached too, as placeholders on the device's white texture. `find`
 * and `alphaMask` only look at what `load` has stored, so they answer null for an asset not loaded
 * before.
 */
#include "renderer/scene/TextureCache.h"

#include "renderer/image/Image.h"
#include "shared/utils/base64.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zantu::gfx {

/// The alpha channel of a decoded picture, kept to find the opaque bounds of its frames.
struct AlphaMask {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> alpha;
};

struct TextureCache::Entry {
    CachedTexture texture;
    /// Image: its own `src`. Sprite frame: the source image's `src`.
    SharedText source;
    // The frame's pixel rectangle in the source image. Meaningful only when `hasRect` is set,
    // which is the case for sprite frames and not for images.
    SpriteFrameRect rect;
    bool hasRect = false;
    std::string filterMode;
    // Shared between an image and the frames cut from it, so a frame keeps its alpha data even
    // after the image's entry is replaced. Null for placeholders.
    std::shared_ptr<const AlphaMask> mask;
    /// The picking mask of this entry, made on first use.
    mutable std::shared_ptr<const SpriteAlphaMask> pickMask;
    // Whether the frame is stored turned in its source. The mask then does not match the upright
    // picture, so neither opaque bounds nor a picking mask are made from it.
    bool rotated = false;
};

namespace {

// Tries shared storage first, which spares comparing long picture texts character by character.
bool sameText(const SharedText& a, const SharedText& b) {
    return a.sharesWith(b) || a == b;
}

bool sameRect(const SpriteFrameRect& a, const SpriteFrameRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

std::string filterModeOf(const AssetData& image) {
    return image.spriteImport ? image.spriteImport->filterMode : std::string("linear");
}

/// The opaque bounding box of a block of the mask, as fractions of the block.
std::optional<Rect> opaqueFraction(const AlphaMask& mask, int x0, int y0, int width, int height) {
    // Only the part of the block inside the mask is scanned, but the fractions below stay relative
    // to the whole block asked for.
    const int left = std::clamp(x0, 0, mask.width);
    const int top = std::clamp(y0, 0, mask.height);
    const int right = std::clamp(x0 + width, 0, mask.width);
    const int bottom = std::clamp(y0 + height, 0, mask.height);
    // Starts as an inverted box, so `maxX < minX` still holds afterwards if no pixel is opaque.
    int minX = right;
    int minY = bottom;
    int maxX = left - 1;
    int maxY = top - 1;
    for (int y = top; y < bottom; ++y) {
        const std::uint8_t* row = mask.alpha.data() + static_cast<std::size_t>(y) * mask.width;
        for (int x = left; x < right; ++x) {
            // Any alpha above 0 counts as opaque, however faint.
            if (row[x] > 0) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    // The size tests also guard the divisions below. A negative width can leave `maxX` above
    // `minX` without a pixel scanned: x0 = 10 and width = -5 start with minX = 5 and maxX = 9.
    if (maxX < minX || width <= 0 || height <= 0) {
        return std::nullopt;
    }
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // The + 1 makes the last opaque column count. In a block at x0 = 10 of width 20 with opaque
    // columns 15 to 24, x is 5 / 20 = 0.25 and the width is 10 / 20 = 0.5.
    return Rect{(minX - x0) / w, (minY - y0) / h, (maxX + 1 - minX) / w, (maxY + 1 - minY) / h};
}

} // namespace

SamplerOptions imageSampling(const AssetData& image) {
    SamplerOptions sampling;
    // Any filter mode other than "nearest" gives linear filtering, and any wrap mode other than
    // "repeat" clamps to the edge.
    sampling.filter = filterModeOf(image) == "nearest" ? FilterMode::Nearest : FilterMode::Linear;
    sampling.address =
        image.spriteImport && image.spriteImport->wrapMode == "repeat" ? AddressMode::Repeat : AddressMode::ClampToEdge;
    return sampling;
}

TextureCache::TextureCache(GraphicsDevice& device, Warning warning) : m_device(device), m_warning(std::move(warning)) {}

TextureCache::~TextureCache() = default;

// The pointer leads into the cache entry: it must not be kept past a `load` that replaces the
// entry, or past `clear`.
const CachedTexture* TextureCache::find(std::string_view assetId) const {
    const auto found = m_entries.find(std::string(assetId));
    return found == m_entries.end() ? nullptr : &found->second->texture;
}

// Null for asset types other than images and sprite frames, and for a sprite frame without frame
// data. A picture that fails to load gives a placeholder instead.
const CachedTexture* TextureCache::load(const AssetData& asset, const AssetLookup& assets) {
    Entry* entry = nullptr;
    if (asset.type == AssetType::Image) {
        entry = loadImage(asset);
    } else if (asset.type == AssetType::SpriteFrame) {
        entry = loadSpriteFrame(asset, assets);
    }
    return entry ? &entry->texture : nullptr;
}

TextureCache::Entry* TextureCache::loadImage(const AssetData& asset) {
    // Creates an empty slot for a new id, which is why `slot` is tested before its source is
    // compared.
    auto& slot = m_entries[asset.id];
    const SamplerOptions sampling = imageSampling(asset);
    if (slot && sameText(slot->source, asset.src)) {
        // A placeholder holds the device's shared white texture, whose sampling must not be
        // changed for one asset.
        if (!slot->texture.placeholder) {
            // Sampling belongs to the shared source: every frame cut from this image follows it.
            slot->texture.region.texture->setSampling(sampling);
            slot->texture.nearest = sampling.filter == FilterMode::Nearest;
        }
        return slot.get();
    }
    auto entry = std::make_unique<Entry>();
    // Stored before decoding, so a broken picture also matches next time: it is neither decoded
    // nor warned about again until its `src` changes.
    entry->source = asset.src;
    entry->filterMode = filterModeOf(asset);
    try {
        const DataUrl data = parseDataUrl(asset.src.str());
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.bytes.data());
        Image image = decodeImage(std::span<const std::uint8_t>(bytes, data.bytes.size()));
        auto mask = std::make_shared<AlphaMask>();
        mask->width = image.width;
        mask->height = image.height;
        mask->alpha.resize(static_cast<std::size_t>(image.width) * image.height);
        for (std::size_t i = 0; i < mask->alpha.size(); ++i) {
            // Pixels are four bytes each with alpha last.
            mask->alpha[i] = image.pixels[i * 4 + 3];
        }
        entry->texture.region = TextureRegion::whole(m_device.createTexture(image, sampling));
        entry->texture.nearest = sampling.filter == FilterMode::Nearest;
        entry->texture.opaqueFraction = opaqueFraction(*mask, 0, 0, image.width, image.height);
        entry->mask = std::move(mask);
    } catch (const std::exception& error) {
        if (m_warning) {
            m_warning("Unable to load image asset " + asset.name + ": " + error.what());
        }
        entry->texture.region = TextureRegion::whole(m_device.whiteTexture());
        entry->texture.placeholder = true;
    }
    slot = std::move(entry);
    return slot.get();
}

TextureCache::Entry* TextureCache::loadSpriteFrame(const AssetData& asset, const AssetLookup& assets) {
    if (!asset.spriteFrame) {
        return nullptr;
    }
    const SpriteFrameData& frame = *asset.spriteFrame;
    // A missing lookup, an unknown id and a source that is not an image all end as null, and the
    // frame becomes a placeholder.
    const AssetData* source = assets ? assets(frame.sourceAssetId) : nullptr;
    if (source && source->type != AssetType::Image) {
        source = nullptr;
    }
    const SharedText sourceSrc = source ? source->src : SharedText();
    const std::string filterMode = source ? filterModeOf(*source) : std::string("linear");
    auto found = m_entries.find(asset.id);
    // The filter mode is part of the match because `nearest` is copied into the frame's entry.
    // When the mode changes, the frame is made again, and `loadImage` then also updates the shared
    // texture's sampling.
    if (found != m_entries.end() && found->second->hasRect && sameText(found->second->source, sourceSrc) &&
        sameRect(found->second->rect, frame.rect) && found->second->filterMode == filterMode) {
        return found->second.get();
    }
    auto entry = std::make_unique<Entry>();
    entry->source = sourceSrc;
    entry->rect = frame.rect;
    entry->hasRect = true;
    entry->filterMode = filterMode;
    // May insert into `m_entries`, so `found` must not be used after this call.
    Entry* image = source ? loadImage(*source) : nullptr;
    if (!image || image->texture.placeholder) {
        entry->texture.region = TextureRegion::whole(m_device.whiteTexture());
        entry->texture.placeholder = true;
    } else {
        TextureRegion region;
        region.texture = image->texture.region.texture;
        const bool rotated = frame.rotated.value_or(false);
        region.frame = {static_cast<float>(frame.rect.x), static_cast<float>(frame.rect.y),
                        static_cast<float>(frame.rect.width), static_cast<float>(frame.rect.height)};
        region.rotated = rotated;
        // A trimmed frame keeps its untrimmed size. A 20 by 10 frame with source size 32 by 32 and
        // offset (6, 4) gets the trim {6, 4, 20, 10}. The offset is ignored when there is no
        // source size.
        if (frame.sourceSize) {
            region.originalSize = {static_cast<float>(frame.sourceSize->width),
                                   static_cast<float>(frame.sourceSize->height)};
            if (frame.trimOffset) {
                region.trim = {static_cast<float>(frame.trimOffset->x), static_cast<float>(frame.trimOffset->y),
                               region.frame.width, region.frame.height};
            }
        }
        entry->texture.region = region;
        entry->texture.nearest = image->texture.nearest;
        entry->mask = image->mask;
        entry->rotated = rotated;
        if (entry->mask && !rotated) {
            entry->texture.opaqueFraction =
                opaqueFraction(*entry->mask, static_cast<int>(frame.rect.x), static_cast<int>(frame.rect.y),
                               static_cast<int>(frame.rect.width), static_cast<int>(frame.rect.height));
        }
    }
    // The entry may have been moved by loading the source; look the slot up again.
    m_entries[asset.id] = std::move(entry);
    return m_entries[asset.id].get();
}

// Made on the first request and then kept in the entry; since a changed asset gets a new entry,
// the mask never outlives its picture. Null for unknown ids, placeholders, rotated frames and
// empty rectangles.
std::shared_ptr<const SpriteAlphaMask> TextureCache::alphaMask(std::string_view assetId) const {
    const auto found = m_entries.find(std::string(assetId));
    if (found == m_entries.end()) return nullptr;
    const Entry& entry = *found->second;
    if (entry.pickMask || !entry.mask || entry.rotated || entry.texture.placeholder) return entry.pickMask;
    const AlphaMask& source = *entry.mask;
    int x0 = 0, y0 = 0, width = source.width, height = source.height;
    if (entry.hasRect) {
        x0 = std::clamp(static_cast<int>(entry.rect.x), 0, source.width);
        y0 = std::clamp(static_cast<int>(entry.rect.y), 0, source.height);
        // Limited to what is left of the source after `x0`: with a source 64 wide, x = 50 and
        // width = 20 give 14, so the row copy stays inside the mask.
        width = std::clamp(static_cast<int>(entry.rect.width), 0, source.width - x0);
        height = std::clamp(static_cast<int>(entry.rect.height), 0, source.height - y0);
    }
    if (width <= 0 || height <= 0) return nullptr;
    // Picking wants RGBA-shaped input; only the alpha byte of each pixel is read.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 0);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = source.alpha.data() + static_cast<std::size_t>(y0 + y) * source.width + x0;
        // With a width of 10, pixel (2, 1) is number 12 and its alpha lands at byte 12 * 4 + 3 =
        // 51.
        for (int x = 0; x < width; ++x) rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 3] = row[x];
    }
    entry.pickMask = std::make_shared<SpriteAlphaMask>(createSpriteAlphaMask(rgba, width, height));
    return entry.pickMask;
}

// Lists one texture per usable entry, so an image with two loaded frames contributes the same
// texture three times. Placeholders are left out.
std::vector<std::shared_ptr<Texture>> TextureCache::textures() const {
    std::vector<std::shared_ptr<Texture>> result;
    for (const auto& [id, entry] : m_entries) {
        if (!entry->texture.placeholder && entry->texture.region.texture) {
            result.push_back(entry->texture.region.texture);
        }
    }
    return result;
}

// Ends every pointer handed out by `find` and `load`. Textures and picking masks still held
// elsewhere live on through their shared pointers.
void TextureCache::clear() {
    m_entries.clear();
}

} // namespace zantu::gfx
