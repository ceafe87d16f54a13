/*
 * Makes the in-memory scenes, image assets and pictures that renderer tests draw. Entities gather
 * in the builder as shared records linked to parents by id, and a built scene holds those same
 * records, so a reference kept from adding an entity still changes a scene already built. Pictures
 * are encoded as PNG and carried in a data URL, so a test needs no image file.
 */
#include "SceneTestSupport.h"

#include "shared/utils/base64.h"

#include <array>

namespace zantu::gfx::testing {

SceneBuilder::SceneBuilder(std::string id) {
    m_scene.id = std::move(id);
    m_scene.name = "Test";
}

EntityData& SceneBuilder::add(const std::string& id, Vector2 position, std::vector<ComponentPtr> components,
                              std::optional<std::string> parentId) {
    auto entity = std::make_shared<EntityData>();
    entity->id = id;
    entity->name = id;
    entity->components.push_back(createTransform(position));
    for (auto& component : components) {
        entity->components.push_back(std::move(component));
    }
    if (parentId) {
        entity->parentId = *parentId;
        // Only a parent added earlier gets the child in its list; for a later one the child's
        // parentId is the sole link.
        for (auto& parent : m_entities) {
            if (parent->id == *parentId) {
                parent->children.push_back(id);
            }
        }
    }
    m_entities.push_back(entity);
    return *entity;
}

void SceneBuilder::ambient(const std::string& color, double intensity) {
    SceneSettings settings;
    settings.ambientColor = color;
    settings.ambientIntensity = intensity;
    m_scene.settings = settings;
}

SceneData SceneBuilder::build() const {
    SceneData scene = m_scene;
    for (const auto& entity : m_entities) {
        scene.entities.push_back(entity);
        if (!entity->parentId) {
            scene.rootEntityIds.push_back(entity->id);
        }
    }
    return scene;
}

TransformComponent& transformOf(EntityData& entity) {
    // The lookup gives a pointer to const, hence the cast. The unchecked dereference relies on the
    // Transform that adding an entity puts first.
    return const_cast<TransformComponent&>(*entity.component<TransformComponent>());
}

AssetPtr imageAsset(const std::string& id, const Image& picture, const std::string& filterMode) {
    auto asset = std::make_shared<AssetData>();
    asset->id = id;
    asset->name = id + ".png";
    asset->type = std::string(AssetType::Image);
    asset->mimeType = "image/png";
    const std::vector<std::uint8_t> png = encodePng(picture);
    // The length is passed explicitly because PNG data contains zero bytes.
    asset->src = makeDataUrl("image/png", std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    asset->width = picture.width;
    asset->height = picture.height;
    SpriteImportSettings import;
    import.filterMode = filterMode;
    asset->spriteImport = import;
    return asset;
}

Image makePicture(int width, int height, std::array<std::uint8_t, 4> (*pixel)(int x, int y)) {
    Image image = Image::filled(width, height, 0, 0, 0, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto rgba = pixel(x, y);
            std::copy(rgba.begin(), rgba.end(), image.pixel(x, y));
        }
    }
    return image;
}

} // namespace zantu::gfx::testing
