#pragma once

#include "renderer/gfx/Geometry.h"
#include "renderer/gl/GraphicsDevice.h"
#include "renderer/gl/Texture.h"
#include "renderer/overlay/spriteAlphaMask.h"
#include "shared/types/assets.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zantu::gfx {

/// A texture as sprites draw it: a region of a GPU texture and how it was made.
struct CachedTexture {
    TextureRegion region;
    /// Drawn with nearest filtering (pixel art): sprites then snap to device pixels.
    bool nearest = false;
    /// The opaque pixels' bounding box as fractions of the region (0..1 on each axis); absent when the
    /// picture could not be read back or has no opaque pixel.
    std::optional<Rect> opaqueFraction;
    /// A white stand-in for a missing or unreadable picture.
    bool placeholder = false;
};

/// The textures of image and sprite-frame assets, made on first use and kept while the asset's picture is
/// unchanged. Sprite frames are sub-textures of their source image's texture, so every frame of one image
/// shares its GPU texture and its sampling. Uses the device's context, which must be current.
class TextureCache {
public:
    using AssetLookup = std::function<const AssetData*(std::string_view id)>;
    using Warning = std::function<void(const std::string& message)>;

    TextureCache(GraphicsDevice& device, Warning warning);
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;
    ~TextureCache();

    /// The entry of an asset as it is cached, without checking or loading anything.
    const CachedTexture* find(std::string_view assetId) const;

    /// The entry of an asset, (re)made when the asset's picture, frame or sampling changed. A sprite frame
    /// whose source image is missing, or a picture that cannot be decoded, gives a white placeholder.
    /// Assets of other kinds give null.
    const CachedTexture* load(const AssetData& asset, const AssetLookup& assets);

    /// The alpha of an asset's picture as it is drawn (a sprite frame's own rectangle of its source image),
    /// read from the decoded picture, never from the GPU. Null when the asset is not cached, its pixels could
    /// not be read, or the frame is stored rotated. Made once per cached picture.
    std::shared_ptr<const SpriteAlphaMask> alphaMask(std::string_view assetId) const;

    /// Every GPU texture held (to upload them ahead of use).
    std::vector<std::shared_ptr<Texture>> textures() const;

    std::size_t size() const { return m_entries.size(); }

    /// Drops every texture.
    void clear();

private:
    struct Entry;
    Entry* loadImage(const AssetData& asset);
    Entry* loadSpriteFrame(const AssetData& asset, const AssetLookup& assets);

    GraphicsDevice& m_device;
    Warning m_warning;
    std::unordered_map<std::string, std::unique_ptr<Entry>> m_entries;
};

/// The sampling of an image asset: its import `filterMode` ("linear" when it has no import record) and
/// repeat addressing when its `wrapMode` is "repeat".
SamplerOptions imageSampling(const AssetData& image);

} // namespace zantu::gfx
