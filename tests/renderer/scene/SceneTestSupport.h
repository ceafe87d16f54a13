#pragma once

#include "renderer/image/Image.h"
#include "shared/types/assets.h"
#include "shared/types/components/transform.h"
#include "shared/types/scene.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zantu::gfx::testing {

/// Builds small scenes for renderer tests: entities in order, each with a Transform first.
class SceneBuilder {
public:
    explicit SceneBuilder(std::string id = "scene_test");

    /// Adds an entity at a local position with these components (a Transform is put in front). Returns its
    /// record for further changes before `build`.
    EntityData& add(const std::string& id, Vector2 position, std::vector<ComponentPtr> components = {},
                    std::optional<std::string> parentId = std::nullopt);

    /// Sets the scene's ambient light.
    void ambient(const std::string& color, double intensity);

    /// The scene value.
    SceneData build() const;

private:
    SceneData m_scene;
    std::vector<std::shared_ptr<EntityData>> m_entities;
};

/// The Transform of an entity under construction, to change its rotation or scale.
TransformComponent& transformOf(EntityData& entity);

/// An image asset holding a picture as a PNG data URL, filtered `filterMode`.
AssetPtr imageAsset(const std::string& id, const Image& picture, const std::string& filterMode = "nearest");

/// A picture made pixel by pixel.
Image makePicture(int width, int height, std::array<std::uint8_t, 4> (*pixel)(int x, int y));

} // namespace zantu::gfx::testing
