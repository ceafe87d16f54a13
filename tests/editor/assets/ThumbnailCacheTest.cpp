// Thumbnails: decoded on the worker, keyed by record identity, frames cut from their sheet.
#include "editor/assets/ThumbnailCache.h"

#include "assetTestSupport.h"

#include <QSignalSpy>

namespace zantu::editor {
namespace {

class ThumbnailCacheTest : public testing::AssetTest {};

TEST_F(ThumbnailCacheTest, FramesShowTheirRectangleOfTheSheetAndRecordsChangeThePicture) {
    // Left half red, right half blue.
    const AssetFile file{"sheet.png", "image/png", testing::pngBytes(8, 4, [](int x, int) {
                             return x < 4 ? QColor(Qt::red) : QColor(Qt::blue);
                         })};
    const AssetPtr sheet = store->importAssets(std::span(&file, 1)).at(0);
    SpriteFrameData frame;
    frame.sourceAssetId = sheet->id;
    // Starts at x = 4 and is 4 wide, which is exactly the blue half.
    frame.rect = {{}, 4, 0, 4, 4};
    store->sliceSpriteAsset(sheet->id, std::vector{frame});
    const AssetPtr right = framesOf(sheet->id).at(0);

    ThumbnailCache cache;
    // Connected before the first request so that no signal is missed.
    QSignalSpy ready(&cache, &ThumbnailCache::thumbnailReady);
    // The first request for a picture returns a null pixmap and starts the decoding. The caller
    // has to ask again once thumbnailReady has been emitted.
    EXPECT_TRUE(cache.thumbnail(right, sheet, 16).isNull()) << "never decoded on the caller's thread";
    EXPECT_TRUE(cache.thumbnail(sheet, nullptr, 16).isNull());
    cache.waitForIdle();
    // One signal for the frame and one for the sheet.
    EXPECT_EQ(ready.count(), 2);
    const QImage picture = cache.thumbnail(right, sheet, 16).toImage();
    // The 4 × 4 frame is scaled up to fill the 16 pixel box. The 8 × 4 sheet below keeps its 2:1
    // shape in the same box and becomes 16 × 8.
    ASSERT_EQ(picture.size(), QSize(16, 16));
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(cache.thumbnail(sheet, nullptr, 16).toImage().size(), QSize(16, 8));

    // A new record (the frame moved to the left half) is a new picture.
    store->updateSpriteFrame(right->id, Json{{"spriteFrame", {{"sourceAssetId", sheet->id},
                                                              {"rect", {{"x", 0}, {"y", 0}, {"width", 4}, {"height", 4}}},
                                                              {"pivot", {{"x", 0.5}, {"y", 0.5}}}}}});
    const AssetPtr left = framesOf(sheet->id).at(0);
    // The update replaces the record with a new object instead of changing it in place. The cache
    // depends on that to notice the change, so the next request is a miss although the asset is
    // the same.
    ASSERT_NE(left, right);
    EXPECT_TRUE(cache.thumbnail(left, sheet, 16).isNull());
    cache.waitForIdle();
    EXPECT_EQ(cache.thumbnail(left, sheet, 16).toImage().pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(ThumbnailCacheTest, KindsWithoutPicturesHaveIcons) {
    AssetData audio;
    audio.type = "audio";
    EXPECT_FALSE(ThumbnailCache::hasPicture(audio, nullptr));
    // These kinds have no image to decode, so each needs an icon to show in its place.
    for (const char* type : {"audio", "script", "json", "font", "physics-material", "animation", "spritesheet"}) {
        EXPECT_FALSE(ThumbnailCache::kindIcon(type).isNull()) << type;
    }
    EXPECT_FALSE(ThumbnailCache::folderIcon().isNull());
}

} // namespace
} // namespace zantu::editor
