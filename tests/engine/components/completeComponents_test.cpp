/*
 * Checks that a tilemap with a collision layer is given a TilemapCollider2D when it has none.
 * completeComponents works on parsed JSON and returns the component list, while
 * completeEntityComponents takes either such a list or a shared entity. Completion must be
 * repeatable, and an entity that needs nothing must come back as the same object.
 */
#include "engine/components/completeComponents.h"

#include "shared/types/components/colliders.h"
#include "shared/types/components/tilemap.h"
#include "shared/utils/json.h"

#include <gtest/gtest.h>

namespace zantu {
namespace {

// Counts matches instead of looking for one, so a collider added twice fails the test too.
std::size_t countOf(const std::vector<ComponentPtr>& components, std::string_view type) {
    return static_cast<std::size_t>(std::count_if(components.begin(), components.end(),
                                                  [&](const ComponentPtr& c) { return c->type() == type; }));
}

TEST(CompleteComponents, ATilemapWithACollisionLayerGainsATilemapCollider) {
    struct Case {
        const char* components;
        std::size_t colliders;
    };
    // One collision layer among several is enough, and a disabled tilemap counts as well. In the
    // third case the entity's own collider is kept and the total stays at 1, not 2. A collider
    // without a tilemap is left in place, and JSON null is treated like an empty list.
    const Case cases[] = {
        {R"([{"type":"Tilemap","layers":[{"id":"a"},{"id":"b","collision":true}]}])", 1},
        {R"([{"type":"Tilemap","layers":[{"id":"a"},{"id":"b"}]}])", 0},
        {R"([{"type":"Tilemap","layers":[{"id":"b","collision":true}]},
             {"type":"TilemapCollider2D","id":"mine","mergeAdjacent":false}])", 1},
        {R"([{"type":"Tilemap","enabled":false,"layers":[{"id":"b","collision":true}]}])", 1},
        {R"([{"type":"TilemapCollider2D","id":"alone"}])", 1},
        {"[]", 0},
        {"null", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.components);
        const auto components = completeComponents(parseJson(c.components));
        EXPECT_EQ(countOf(components, "TilemapCollider2D"), c.colliders);
    }

    // The new collider is appended, so back() finds it.
    const auto added = completeComponents(parseJson(R"([{"type":"Tilemap","layers":[{"collision":true}]}])"));
    const auto* collider = componentAs<TilemapCollider2DComponent>(added.back().get());
    ASSERT_NE(collider, nullptr);
    EXPECT_EQ(collider->name, "Tilemap Collider");
    EXPECT_TRUE(collider->collisionLayerIds.empty());
    EXPECT_TRUE(collider->mergeAdjacent);
    // Completing again adds nothing.
    EXPECT_EQ(completeEntityComponents(added).size(), added.size());
}

TEST(CompleteComponents, AnEntityThatNeedsNothingIsShared) {
    auto entity = std::make_shared<EntityData>();
    entity->components = completeComponents(parseJson(R"([{"type":"Transform"},{"type":"Tilemap"}])"));
    const EntityPtr shared = entity;
    // This compares pointers, not contents: returning an equal copy would fail.
    EXPECT_EQ(completeEntityComponents(shared), shared);

    auto withCollision = createTilemap();
    withCollision->layers[0].collision = true;
    // The Tilemap is still the last component, because the first completion appended nothing.
    // Replacing it through the non-const handle also changes what shared sees, as both point to
    // one entity.
    entity->components.back() = withCollision;
    const EntityPtr completed = completeEntityComponents(EntityPtr(entity));
    // Now a collider is needed, so a new entity is returned and the source keeps its list without
    // one.
    EXPECT_NE(completed, EntityPtr(entity));
    EXPECT_EQ(countOf(completed->components, "TilemapCollider2D"), 1u);
    EXPECT_EQ(countOf(entity->components, "TilemapCollider2D"), 0u);
}

} // namespace
} // namespace zantu
