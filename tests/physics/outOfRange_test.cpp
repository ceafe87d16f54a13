// Values the rigid-body engine cannot take (it asserts and aborts on them) are clamped or left out with one
// warning naming the entity, and the rest of the game goes on.

#include "physicsTestScene.h"
#include "physicsTestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace zantu::test {
namespace {

using ::testing::HasSubstr;

constexpr double kHuge = 1e100;

std::shared_ptr<PolygonCollider2DComponent> polygon(std::vector<Vector2> points) {
    auto c = std::make_shared<PolygonCollider2DComponent>();
    c->points = std::move(points);
    return c;
}

/// A dynamic "Hero" set up by `prepare`, and a box falling beside it that must keep falling.
struct Case {
    const char* name;
    std::function<EntityData()> hero;
    /// Runs after the first rebuild, as a script would between frames; then the world is rebuilt.
    std::function<void(World&)> later;
    /// Whether anything had to change (a huge rotation is taken exactly as its remainder of a turn).
    bool warns = true;
};

EntityData dynamicHero(std::initializer_list<ComponentPtr> colliders) {
    EntityData e = entity("Hero", {0, 0}, {body()});
    e.components.insert(e.components.end(), colliders.begin(), colliders.end());
    return e;
}

/// The hero with a box whose Transform or Rigidbody2D is changed by `change` before the scene is made.
template <class T> EntityData heroWith(std::function<void(T&)> change) {
    EntityData e = dynamicHero({box({10, 10})});
    for (const ComponentPtr& component : e.components) {
        if (const T* found = componentAs<T>(component.get())) {
            // The entity is still being made here; nothing else shares its components yet.
            change(const_cast<T&>(*found));
        }
    }
    return e;
}

TEST(PhysicsOutOfRange, HugeOrBrokenValuesAreClampedWithOneWarningAndTheGameGoesOn) {
    const Case cases[] = {
        {"box size",
         [] {
             return dynamicHero({box({kHuge, kHuge})});
         },
         {}},
        {"polygon points",
         [] {
             return dynamicHero({polygon({{0, 0}, {kHuge, 0}, {kHuge, kHuge}, {0, 50}})});
         },
         {}},
        {"transform scale", [] { return heroWith<TransformComponent>([](auto& t) {
                                     t.scale = {kHuge, kHuge};
                                 }); }, {}},
        {"position", [] { return heroWith<TransformComponent>([](auto& t) {
                              t.position = {1e300, -1e300};
                          }); }, {}},
        {"rotation", [] { return heroWith<TransformComponent>([](auto& t) { t.rotation = kHuge; }); }, {}, false},
        {"infinite circle radius",
         [] {
             auto round = std::make_shared<CircleCollider2DComponent>();
             round->radius = std::numeric_limits<double>::infinity();
             return dynamicHero({round, box({10, 10})});
         },
         {}},
        {"body values",
         [] {
             return heroWith<Rigidbody2DComponent>([](auto& rigidbody) {
                 rigidbody.mass = kHuge;
                 rigidbody.gravityScale = kHuge;
                 rigidbody.friction = std::numeric_limits<double>::quiet_NaN();
                 rigidbody.restitution = kHuge;
             });
         },
         {}},
        {"collider resized later",
         [] {
             return dynamicHero({box({10, 10})});
         },
         [](World& w) {
             LiveScene::component<BoxCollider2DComponent>(*w.live.find("Hero"))->size = {kHuge, kHuge};
         }},
        {"velocity set later",
         [] {
             return dynamicHero({box({10, 10})});
         },
         [](World& w) {
             w.physics.setVelocity("Hero", {1e300, -1e300});
         }},
        {"teleport later",
         [] {
             return dynamicHero({box({10, 10})});
         },
         [](World& w) {
             EXPECT_TRUE(w.physics.teleport("Hero", {1e300, 5}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w(scene({c.hero(), entity("faller", {5000, 0}, {body(), box({10, 10})})}));
        w.steps(2);
        if (c.later) {
            c.later(w);
            w.physics.rebuild(w.live);
        }
        w.steps(30);
        ASSERT_EQ(w.warnings.size(), c.warns ? 1u : 0u) << ::testing::PrintToString(w.warnings);
        if (c.warns) {
            EXPECT_THAT(w.warnings[0], HasSubstr("\"Hero\""));
        }
        const Vector2 hero = w.position("Hero");
        EXPECT_TRUE(std::isfinite(hero.x) && std::isfinite(hero.y));
        const Vector2 faller = w.position("faller");
        EXPECT_TRUE(std::isfinite(faller.x) && std::isfinite(faller.y));
        EXPECT_FALSE(faller == (Vector2{5000, 0})) << "the rest of the world still moves";
    }
}

TEST(PhysicsOutOfRange, QueriesFromFarOutsideTheWorldDoNotReachTheEngine) {
    World w(scene({entity("wall", {0, 0}, {box({20, 20})})}));
    // A ray from beyond the engine's range still finds what lies on it, measured from its own origin.
    const auto far = w.physics.raycast({1e7, 0}, {-1, 0}, 2e7);
    ASSERT_EQ(far.size(), 1u);
    EXPECT_NEAR(far[0].distance, 1e7 - 10, 1);
    EXPECT_NEAR(far[0].point.x, 10, 1);
    const Vector2 origins[] = {{1e308, 0}, {-1e308, 1e308}, {0, 1e200}};
    for (const Vector2 origin : origins) {
        for (const auto& hit : w.physics.raycast(origin, {-1, -1}, 1e308)) {
            EXPECT_TRUE(std::isfinite(hit.distance));
        }
        w.physics.shapeCast(origin, {0, -1}, std::numeric_limits<double>::infinity(), kHuge);
        EXPECT_TRUE(w.physics.overlapPoint(origin).empty());
        w.physics.overlapCircle(origin, kHuge);
        w.physics.overlapBox(origin, {kHuge, kHuge}, kHuge);
        w.physics.overlapCapsule(origin, {kHuge, 1}, -kHuge, "horizontal");
    }
    EXPECT_EQ(w.physics.overlapCircle({0, 0}, kHuge).size(), 1u);
}

TEST(PhysicsOutOfRange, PolygonAndEdgeCollidersUseTheirFirstPointsOnly) {
    // A self-intersecting zigzag of 100,000 points.
    std::vector<Vector2> zigzag;
    for (int i = 0; i < 100000; ++i) {
        zigzag.push_back({static_cast<double>(i % 400), (i % 2 == 0 ? 0.0 : 300.0) + i * 0.001});
    }
    auto edge = std::make_shared<EdgeCollider2DComponent>();
    edge->points = zigzag;
    struct Collider {
        const char* name;
        ComponentPtr component;
    };
    const Collider colliders[] = {{"PolygonCollider2D", polygon(zigzag)}, {"EdgeCollider2D", edge}};
    for (const Collider& c : colliders) {
        SCOPED_TRACE(c.name);
        World w(scene({entity("Hero", {0, 0}, {c.component}), entity("faller", {100, -500}, {body(), box({10, 10})})}));
        w.steps(10);
        ASSERT_EQ(w.warnings.size(), 1u);
        EXPECT_THAT(w.warnings[0], HasSubstr(c.name));
        EXPECT_THAT(w.warnings[0], HasSubstr("only the first 2000"));
        EXPECT_TRUE(w.physics.hasBody("Hero"));
    }
}

} // namespace
} // namespace zantu::test
