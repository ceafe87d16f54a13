#pragma once

#include "shared/types/assets.h"
#include "shared/types/components/tilemap.h"
#include "shared/types/project.h"

#include <QImage>
#include <QRectF>

#include <memory>
#include <string>
#include <vector>

class QPainter;

namespace zantu::editor {

/// What a tile index of a layer shows: the frames of its tileset picture, or, without a tileset picture,
/// `kNumberedTiles` plain numbered tiles.
struct TileSource {
    /// Offered without a tileset picture.
    static constexpr int kNumberedTiles = 32;

    /// The decoded tileset, shared by everyone who shows it; null without one (or when it cannot be decoded).
    std::shared_ptr<const QImage> picture;
    /// The tile rectangles in source pixels, in tile-index order.
    std::vector<SpriteFrameRect> frames;
    /// The tileset asset's id (empty without one).
    std::string assetId;

    /// Whether tiles come from a picture (otherwise they are numbered squares).
    bool hasPicture() const { return picture != nullptr; }
    /// The number of tiles offered.
    int count() const { return hasPicture() ? static_cast<int>(frames.size()) : kNumberedTiles; }
    /// The source rectangle of a tile, or an empty one.
    QRectF frame(int index) const;
};

/// The tileset a layer paints with: the layer's own tileset, else the tilemap's. Decoded pictures are kept in
/// a small cache by their data, so a panel made again, or the palette and the scene view together, decode a
/// picture once.
TileSource tileSourceFor(const ProjectData& project, const TilemapComponent& tilemap, const TilemapLayer* layer);

/// What the tiles of a layer depend on besides the assets (its tileset id, the tile size and tileset columns),
/// to tell when they must be worked out again.
std::string tileSourceKey(const TilemapComponent& tilemap, const TilemapLayer* layer);

/// The decoded picture of an image asset from the shared cache (null when it has no decodable data).
std::shared_ptr<const QImage> tilesetPicture(const AssetPtr& asset);

/// Draws one tile into `target`: its frame scaled to fill the target, or, without a picture, a numbered square.
void drawTile(QPainter& painter, const QRectF& target, const TileSource& source, int index);

} // namespace zantu::editor
