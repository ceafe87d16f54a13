#include "editor/tilemap/tilesetPicture.h"

#include "engine/assets/spriteSlicing.h"
#include "shared/utils/base64.h"

#include <QPainter>

#include <algorithm>
#include <list>

namespace zantu::editor {

namespace {

/// One decoded picture, kept with the asset record so the data its key points into stays alive.
struct CachedPicture {
    AssetPtr asset;
    std::shared_ptr<const QImage> picture;
};

/// A few recent pictures, newest first. Tilesets are few and large: a handful covers every layer on screen.
std::list<CachedPicture>& pictureCache() {
    static std::list<CachedPicture> cache;
    return cache;
}

constexpr std::size_t kCachedPictures = 6;

const AssetPtr* findAssetPtr(const ProjectData& project, const std::string& id) {
    for (const AssetPtr& asset : project.assets) {
        if (asset && asset->id == id) {
            return &asset;
        }
    }
    return nullptr;
}

} // namespace

QRectF TileSource::frame(int index) const {
    if (index < 0 || index >= static_cast<int>(frames.size())) {
        return {};
    }
    const SpriteFrameRect& rect = frames[static_cast<std::size_t>(index)];
    return {rect.x, rect.y, rect.width, rect.height};
}

std::shared_ptr<const QImage> tilesetPicture(const AssetPtr& asset) {
    if (!asset || asset->src.empty()) {
        return nullptr;
    }
    auto& cache = pictureCache();
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        // The same buffer means the same bytes; an edited picture comes with a new buffer.
        if (it->asset->src.sharesWith(asset->src)) {
            cache.splice(cache.begin(), cache, it);
            return it->picture;
        }
    }
    auto image = std::make_shared<QImage>();
    try {
        const DataUrl data = parseDataUrl(asset->src.str());
        image->loadFromData(reinterpret_cast<const uchar*>(data.bytes.data()), static_cast<int>(data.bytes.size()));
    } catch (const std::exception&) {
        // An undecodable picture leaves its tiles numbered.
    }
    std::shared_ptr<const QImage> picture;
    if (!image->isNull()) {
        // Premultiplied pixels draw fastest; the palette draws hundreds of tiles from this one picture.
        *image = image->convertToFormat(QImage::Format_ARGB32_Premultiplied);
        picture = std::move(image);
    }
    cache.push_front({asset, picture});
    if (cache.size() > kCachedPictures) {
        cache.pop_back();
    }
    return picture;
}

namespace {

std::string tilesetIdOf(const TilemapComponent& tilemap, const TilemapLayer* layer) {
    if (layer != nullptr && layer->tilesetAssetId) {
        return *layer->tilesetAssetId;
    }
    return tilemap.tilesetAssetId.value_or(std::string());
}

} // namespace

std::string tileSourceKey(const TilemapComponent& tilemap, const TilemapLayer* layer) {
    return tilesetIdOf(tilemap, layer) + '\n' + std::to_string(tilemap.tileSize.x) + ' ' +
           std::to_string(tilemap.tileSize.y) + ' ' + std::to_string(tilemap.tilesetColumns);
}

TileSource tileSourceFor(const ProjectData& project, const TilemapComponent& tilemap, const TilemapLayer* layer) {
    TileSource source;
    const std::string id = tilesetIdOf(tilemap, layer);
    const AssetPtr* asset = id.empty() ? nullptr : findAssetPtr(project, id);
    if (asset == nullptr) {
        return source;
    }
    source.assetId = id;
    source.frames = tilemapTilesetFrames(asset->get(), project.assets, tilemap.tileSize, tilemap.tilesetColumns);
    source.picture = tilesetPicture(*asset);
    if (!source.picture) {
        source.frames.clear();
    }
    return source;
}

void drawTile(QPainter& painter, const QRectF& target, const TileSource& source, int index) {
    if (source.hasPicture()) {
        const QRectF frame = source.frame(index);
        if (!frame.isEmpty()) {
            painter.drawImage(target, *source.picture, frame);
            return;
        }
    }
    // Without a picture the scene draws a tile as a square in one of five greens; the palette matches it.
    const int step = std::max(0, index) % 5;
    painter.fillRect(target, QColor(0x42 + 0x07 * step, 0x58 + 0x10 * step, 0x4a + 0x03 * step));
}

} // namespace zantu::editor
