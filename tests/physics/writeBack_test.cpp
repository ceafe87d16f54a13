// Writing bodies back into Transforms: settled bodies skip rewriting values that did not change, which must
// never leave a Transform different from what a full write would give.

#include "physics/PhysicsWorld.h"

#include "physicsTestScene.h"
#include "physicsTestWorld.h"
#include "shared/types/components/transform.h"

#include <gtest/gtest.h>

#include <functional>

namespace zantu {
namespace {

using namespace test;

/// A box resting on a static floor; after `settle` steps it has fallen asleep.
struct Settled {
    static constexpr int kSettle = 120;
    Settled() : w(makeScene()) { w.steps(kSettle); }
    static SceneData makeScene() {
        auto parent = entity("parent", {0, 0}, {});
        auto child = entity("child", {100, 80}, {body(), box({10, 10})});
        adopt(parent, child);
        return scene({entity("floor", {0, 100}, {box({400, 10})}), entity("box", {0, 80}, {body(), box({10, 10})}),
                      std::move(parent), std::move(child)});
    }
    World w;
};

TEST(WriteBack, SettledBodiesRestOnTheFloor) {
    Settled s;
    // Floor top at 95, boxes 10 high (Box2D keeps a skin of under a unit between them).
    EXPECT_NEAR(s.w.position("box").y, 90, 1);
    EXPECT_NEAR(s.w.position("child").y, 90, 1);
}

TransformComponent& transformOf(World& w, const char* id) {
    return *LiveScene::component<TransformComponent>(*w.live.find(id));
}

struct HandEditCase {
    const char* name;
    std::function<void(World&)> edit;
    const char* entityId;
    Vector2 expectedLocal;
};

TEST(WriteBack, SleepingBodiesStillOverrideTransformsChangedByHand) {
    // A Transform changed by hand does not move its body (only a rebuild or teleport does): the next step puts
    // the body's place back, asleep or not. A child's local place follows its parent.
    const HandEditCase cases[] = {
        {"position set by hand",
         [](World& w) {
             transformOf(w, "box").position = {300, -50};
         },
         "box",
         {0, 90}},
        {"rotation set by hand", [](World& w) { transformOf(w, "box").rotation = 45; }, "box", {0, 90}},
        {"parent moved",
         [](World& w) {
             transformOf(w, "parent").position = {40, 10};
         },
         "child",
         {60, 80}},
    };
    for (const HandEditCase& c : cases) {
        SCOPED_TRACE(c.name);
        Settled s;
        c.edit(s.w);
        s.w.steps(1);
        EXPECT_NEAR(s.w.position(c.entityId).x, c.expectedLocal.x, 1);
        EXPECT_NEAR(s.w.position(c.entityId).y, c.expectedLocal.y, 1);
        EXPECT_DOUBLE_EQ(s.w.rotation(c.entityId), 0);
    }
}

TEST(WriteBack, TeleportedSleepingBodyIsWrittenAtItsNewPlace) {
    Settled s;
    ASSERT_TRUE(s.w.physics.teleport("box", {150, 90}));
    s.w.steps(1);
    EXPECT_NEAR(s.w.position("box").x, 150, 1e-9);
}

TEST(WriteBack, EntityRecordMadeAgainUnderTheSameIdReceivesTheWrites) {
    // The entity is removed and appended again without a rebuild: its body lives on and writes into the new
    // record, never into the removed one.
    Settled s;
    s.w.live.remove({"box"});
    s.w.steps(1);
    s.w.live.append(entity("box", {-300, -300}, {body(), box({10, 10})}));
    s.w.steps(1);
    EXPECT_NEAR(s.w.position("box").x, 0, 1);
    EXPECT_NEAR(s.w.position("box").y, 90, 1);
}

} // namespace
} // namespace zantu
