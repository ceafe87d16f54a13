#include "editor/prefabs/prefabThumbnail.h"

#include "editor/launcher/PreviewThumbnail.h"
#include "editor/launcher/projectPreview.h"

#include <QPainter>

namespace zantu::editor {

namespace {

/// A project document holding only what a preview of the prefab reads: one scene made of the prefab's tree,
/// the settings, and the image assets its sprites may show.
Json previewDocument(const ProjectData& project, const PrefabData& prefab) {
    Json entities = Json::array();
    for (const EntityPtr& entity : prefab.entities) {
        entities.push_back(toJson(*entity));
    }
    Json assets = Json::array();
    for (const AssetPtr& asset : project.assets) {
        if (asset->type == "image" || asset->type == "spritesheet" || asset->type == "sprite-frame") {
            assets.push_back(toJson(*asset));
        }
    }
    Json scene = {{"id", "prefab-preview"},
                  {"name", prefab.name},
                  {"entities", std::move(entities)},
                  {"rootEntityIds", Json::array({prefab.rootEntityId})}};
    return {{"scenes", Json::array({std::move(scene)})},
            {"activeSceneId", "prefab-preview"},
            {"settings", toJson(project.settings)},
            {"assets", std::move(assets)}};
}

} // namespace

QImage drawPrefabPicture(const ProjectData& project, const PrefabData& prefab, QSize size) {
    PreviewThumbnail thumbnail;
    thumbnail.setPreview(buildProjectPreview(previewDocument(project, prefab)));
    thumbnail.resize(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    thumbnail.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace zantu::editor
