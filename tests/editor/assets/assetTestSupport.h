#pragma once

#include "../panelTestSupport.h"

#include "engine/assets/assetCommands.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

#include <string>
#include <vector>

namespace zantu::editor::testing {

/// PNG bytes of a picture filled by a function of (x, y).
template <class Fill> std::string pngBytes(int width, int height, Fill fill) {
    QImage image(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixelColor(x, y, fill(x, y));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

/// A panel test with helpers to fill the project with folders and assets.
class AssetTest : public PanelTest {
protected:
    void SetUp() override { open(Scene(Scene::create("Main"))); }

    std::string folder(const std::string& name, const std::optional<std::string>& parent = std::nullopt) {
        return store->createAssetFolder(name, parent);
    }

    /// Imports a plain JSON asset of that name; returns its id.
    std::string dataAsset(const std::string& name, const std::optional<std::string>& folderId = std::nullopt) {
        const AssetFile file{name, "application/json", "{\"n\": 1}"};
        return store->importAssets(std::span(&file, 1), folderId).at(0)->id;
    }

    /// Imports a PNG of that size; returns its id.
    std::string image(const std::string& name, int width, int height,
                      const std::optional<std::string>& folderId = std::nullopt) {
        const AssetFile file{name, "image/png", pngBytes(width, height, [](int, int) { return QColor(Qt::red); })};
        return store->importAssets(std::span(&file, 1), folderId).at(0)->id;
    }

    const AssetData* asset(const std::string& id) const { return findAsset(*store->getState().project, id); }

    /// The image's sprite-frame assets, in asset order.
    std::vector<AssetPtr> framesOf(const std::string& imageId) const {
        std::vector<AssetPtr> frames;
        for (const AssetPtr& a : store->getState().project->assets) {
            if (a->type == "sprite-frame" && a->spriteFrame && a->spriteFrame->sourceAssetId == imageId) {
                frames.push_back(a);
            }
        }
        return frames;
    }
};

} // namespace zantu::editor::testing
