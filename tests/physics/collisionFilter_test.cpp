#include "physics/collisionFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zantu {
namespace {

TEST(CollisionFilter, CategoryIsTheLayerIndexBit) {
    ProjectSettings settings;
    settings.layers = std::vector<std::string>{"Default", "Player", "Enemy"};
    EXPECT_EQ(collisionFilterFor(settings, "Enemy").category, 1u << 2);
    // Unknown layers take bit 0 and still collide with every layer that does not deny them by name.
    EXPECT_EQ(collisionFilterFor(settings, "Elsewhere").category, 1u);
    EXPECT_EQ(collisionFilterFor(settings, "Elsewhere").mask, 0b111u);
    // Without a layer list there is only "Default".
    EXPECT_EQ(collisionFilterFor(ProjectSettings{}, "Default").mask, 1u);
}

TEST(CollisionFilter, OnlyTheFirst31LayersCanCollide) {
    ProjectSettings settings;
    std::vector<std::string> layers;
    for (int i = 0; i < 40; ++i) {
        layers.push_back("L" + std::to_string(i));
    }
    settings.layers = layers;
    const CollisionFilter last = collisionFilterFor(settings, "L35");
    EXPECT_EQ(last.category, 1u << 30);
    EXPECT_EQ(last.mask, 0x7FFFFFFFu);
    // L30 and L35 share category bit 30, so they would pair; layers past the 31st are not in any mask.
    EXPECT_EQ(collisionFilterFor(settings, "L0").mask & (1u << 31), 0u);
}

TEST(CollisionFilter, DenialInEitherDirectionSeparatesLayers) {
    ProjectSettings settings;
    settings.layers = std::vector<std::string>{"Default", "A", "B"};
    settings.collisionMatrix = CollisionMatrix{{"A", {{"B", false}}}};
    const CollisionFilter a = collisionFilterFor(settings, "A");
    const CollisionFilter b = collisionFilterFor(settings, "B");
    EXPECT_FALSE(a.collidesWith(b));
    EXPECT_FALSE(b.collidesWith(a));
    EXPECT_TRUE(a.collidesWith(collisionFilterFor(settings, "Default")));
}

} // namespace
} // namespace zantu
