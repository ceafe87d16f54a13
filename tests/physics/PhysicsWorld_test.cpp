#include "physics/PhysicsWorld.h"

#include "engine/live/LiveScene.h"
#include "physicsTestScene.h"
#include "physicsTestWorld.h"

#include <gtest/gtest.h>

#include "shared/utils/transforms.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace zantu {
namespace {

using namespace test;

TEST(PhysicsWorldGravity, DynamicBodyFallsAtTheDocumentedRate) {
    World w(scene({entity("ball", {0, 0}, {body(), box({10, 10})})}));
    w.steps(1);
    // 1000 world units/s² for one 1/60 s step, less 1 % air drag: about 0.275 world units per step.
    EXPECT_NEAR(w.physics.getVelocity("ball").y, 1000.0 / 3600.0 * 0.99, 0.003);
    w.steps(59);
    // After one second (no drag it would be 508 units); drag takes a little under a quarter of that.
    EXPECT_GT(w.position("ball").y, 400);
    EXPECT_LT(w.position("ball").y, 510);
    EXPECT_DOUBLE_EQ(w.position("ball").x, 0);
}

TEST(PhysicsWorldGravity, GravityScaleScalesTheFallAndZeroFloats) {
    World w(scene({entity("one", {0, 0}, {body("dynamic", 1), box({10, 10})}),
                   entity("two", {100, 0}, {body("dynamic", 2), box({10, 10})}),
                   entity("none", {200, 0}, {body("dynamic", 0), box({10, 10})}),
                   entity("kinematic", {300, 0}, {body("kinematic", 5), box({10, 10})}),
                   entity("wall", {400, 0}, {box({10, 10})})}));
    w.steps(30);
    const double one = w.position("one").y;
    EXPECT_GT(one, 50);
    EXPECT_NEAR(w.position("two").y / one, 2.0, 0.02);
    EXPECT_DOUBLE_EQ(w.position("none").y, 0);
    EXPECT_DOUBLE_EQ(w.position("kinematic").y, 0);
    EXPECT_DOUBLE_EQ(w.position("wall").y, 0);
}

TEST(PhysicsWorldBodies, VelocityIsInWorldUnitsPerStep) {
    World w(scene(
        {entity("mover", {0, 0}, {body("dynamic", 0), box({10, 10})}), entity("wall", {0, 100}, {box({10, 10})})}));
    w.physics.setVelocity("mover", {5, 0});
    w.physics.setVelocity("wall", {5, 0});
    EXPECT_NEAR(w.physics.getVelocity("mover").x, 5, 1e-4);
    EXPECT_EQ(w.physics.getVelocity("wall"), (Vector2{0, 0}));
    EXPECT_EQ(w.physics.getVelocity("missing"), (Vector2{0, 0}));
    w.steps(60);
    // 5 per step is 300 per second, less the air drag.
    EXPECT_GT(w.position("mover").x, 200);
    EXPECT_LT(w.position("mover").x, 300);
    EXPECT_EQ(w.position("wall"), (Vector2{0, 100}));
}

TEST(PhysicsWorldBodies, OffsetCollidersAndParentsWriteBackLocalTransforms) {
    auto parent = entity("parent", {100, 0}, {});
    auto child = entity("child", {0, 0}, {body("dynamic", 1), box({10, 10}, {30, 0})});
    adopt(parent, child);
    // The parent is turned a quarter clockwise: the child's local x axis points down the screen.
    const_cast<TransformComponent*>(parent.transform())->rotation = 90;
    World w(scene({parent, child}));
    w.steps(30);
    const WorldTransform world = resolveWorldTransform(*w.live.find("child"), w.live.data());
    EXPECT_NEAR(world.position.x, 100, 1e-3);
    EXPECT_GT(world.position.y, 50);
    // It fell straight down in the world, which is along its parent's local x axis; the rotation stays local.
    EXPECT_NEAR(w.position("child").y, 0, 1e-3);
    EXPECT_NEAR(w.rotation("child"), 0, 1e-6);
}

TEST(PhysicsWorldBodies, WhichEntitiesGetBodies) {
    auto disabledEntity = entity("disabledEntity", {0, 0}, {box({10, 10})});
    disabledEntity.enabled = false;
    auto disabledBody = createRigidbody2D();
    disabledBody->enabled = false;
    auto disabledCollider = box({10, 10});
    disabledCollider->enabled = false;
    auto noTransform = entity("noTransform", {0, 0}, {box({10, 10})});
    noTransform.components.erase(noTransform.components.begin());
    auto polygon = createPolygonCollider2D({{0, 0}, {1, 0}});
    World w(scene({disabledEntity, entity("disabledBody", {0, 0}, {disabledBody, box({10, 10})}),
                   entity("disabledCollider", {0, 0}, {body(), disabledCollider}), noTransform,
                   entity("bodyOnly", {0, 0}, {body()}), entity("tooFewPoints", {0, 0}, {body(), polygon}),
                   entity("tilemapColliderAlone", {0, 0}, {createTilemapCollider2D()}),
                   entity("plainStatic", {0, 0}, {box({10, 10})})}));
    for (const char* id : {"disabledEntity", "disabledBody", "disabledCollider", "noTransform", "bodyOnly",
                           "tooFewPoints", "tilemapColliderAlone"}) {
        EXPECT_FALSE(w.physics.hasBody(id)) << id;
    }
    EXPECT_TRUE(w.physics.hasBody("plainStatic"));
}

TEST(PhysicsWorldBodies, ALongFrameStepsNoMoreThanTwoFixedSteps) {
    World capped(scene({entity("ball", {0, 0}, {body(), box({10, 10})})}));
    World reference(scene({entity("ball", {0, 0}, {body(), box({10, 10})})}));
    capped.physics.step(capped.live, 1000);
    reference.physics.step(reference.live, 33.333);
    EXPECT_DOUBLE_EQ(capped.position("ball").y, reference.position("ball").y);
    EXPECT_GT(capped.position("ball").y, 0);
}

TEST(PhysicsWorldBodies, ConfigureTakesEffectAtTheNextRebuild) {
    World w(scene(
        {entity("falling", {0, 0}, {body(), box({20, 20})}, "A"), entity("ground", {0, 50}, {box({400, 20})}, "B")}));
    ProjectSettings apart;
    apart.layers = std::vector<std::string>{"Default", "A", "B"};
    apart.collisionMatrix = CollisionMatrix{{"A", {{"B", false}}}};
    w.physics.configure(apart, {});
    w.steps(60);
    EXPECT_NEAR(w.position("falling").y, 30, 1.0); // the bodies built before still meet
    w.physics.rebuild(w.live);
    w.steps(60);
    EXPECT_GT(w.position("falling").y, 100);
}

// ---- Materials and body types ----

TEST(PhysicsWorldMaterials, ContactsTakeTheHigherRestitution) {
    auto bouncy = std::make_shared<AssetData>();
    bouncy->id = "bouncy";
    bouncy->type = "physics-material";
    bouncy->physicsMaterial = PhysicsMaterial2D{};
    bouncy->physicsMaterial->bounciness = 0.9;
    const auto run = [&](bool bouncyFloor) {
        auto floor = box({400, 20});
        if (bouncyFloor) {
            floor->materialId = "bouncy";
        }
        World w(scene({entity("ball", {0, 0}, {body(), box({20, 20})}), entity("floor", {0, 100}, {floor})}), {},
                {bouncy});
        double highestAfterLanding = 1e9;
        bool landed = false;
        for (int i = 0; i < 120; ++i) {
            w.steps(1);
            landed = landed || !w.log.empty();
            if (landed) {
                highestAfterLanding = std::min(highestAfterLanding, w.position("ball").y);
            }
        }
        return highestAfterLanding;
    };
    // The ball itself has restitution 0; a bouncy floor still sends it well back up.
    EXPECT_LT(run(true), 40);
    EXPECT_GT(run(false), 75);
}

TEST(PhysicsWorldMaterials, KinematicBodiesArePushedByContacts) {
    World w(scene({entity("pusher", {0, 0}, {body("dynamic", 0), box({20, 20})}),
                   entity("kinematic", {40, 0}, {body("kinematic"), box({20, 20})})}));
    w.physics.setVelocity("pusher", {4, 0});
    w.steps(20);
    EXPECT_GT(w.position("kinematic").x, 45);
    EXPECT_DOUBLE_EQ(w.position("kinematic").y, 0);
}

// ---- Contacts ----

/// A 20 x 20 box dropped onto a wide static floor whose top is 30 units below it.
SceneData dropScene(bool floorIsTrigger = false) {
    auto floor = floorIsTrigger ? trigger({400, 20}, "floorCollider") : box({400, 20}, {}, "floorCollider");
    return scene(
        {entity("faller", {0, 0}, {body(), box({20, 20}, {}, "fallerCollider")}), entity("floor", {0, 50}, {floor})});
}

TEST(PhysicsWorldContacts, EnterThenStayThenExitWithNormalsTowardTheReceiver) {
    World w(dropScene());
    w.steps(60);
    const auto faller = w.eventsFor("faller");
    ASSERT_GE(faller.size(), 2u);
    EXPECT_EQ(faller[0].kind, "enter");
    for (std::size_t i = 1; i < faller.size(); ++i) {
        EXPECT_EQ(faller[i].kind, "stay") << i;
    }
    const CollisionEvent& enter = faller[0].event;
    EXPECT_EQ(enter.colliderId, "fallerCollider");
    EXPECT_EQ(enter.otherEntityId, "floor");
    EXPECT_EQ(enter.otherColliderId, "floorCollider");
    EXPECT_FALSE(enter.isTrigger);
    // From the floor up toward the faller (y grows downward).
    EXPECT_NEAR(enter.normal.x, 0, 1e-5);
    EXPECT_NEAR(enter.normal.y, -1, 1e-5);
    ASSERT_FALSE(enter.contacts.empty());
    for (const auto& contact : enter.contacts) {
        EXPECT_EQ(contact.normal, enter.normal);
        EXPECT_NEAR(contact.point.y, 40, 1.0);
    }
    // The faller moves down onto the floor: its velocity relative to the floor points down.
    EXPECT_GT(enter.relativeVelocity.y, 0);

    const auto floor = w.eventsFor("floor", "enter");
    ASSERT_EQ(floor.size(), 1u);
    EXPECT_NEAR(floor[0].event.normal.y, 1, 1e-5);
    EXPECT_LT(floor[0].event.relativeVelocity.y, 0);
    // It came to rest on the floor's top.
    EXPECT_NEAR(w.position("faller").y, 30, 1.0);

    ASSERT_TRUE(w.physics.teleport("faller", {0, -300}));
    w.log.clear();
    w.steps(1);
    const auto after = w.eventsFor("faller");
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].kind, "exit");
    EXPECT_EQ(w.eventsFor("floor", "exit").size(), 1u);
}

TEST(PhysicsWorldContacts, EnterComesBeforeStayAndNeverBothOnOneStep) {
    World w(dropScene());
    std::size_t enterStep = 0;
    for (std::size_t stepIndex = 1; stepIndex <= 40; ++stepIndex) {
        const std::size_t before = w.log.size();
        w.steps(1);
        for (std::size_t i = before; i < w.log.size(); ++i) {
            if (w.log[i].kind == "enter") {
                enterStep = stepIndex;
                // The same pair gets no stay on the step it started.
                for (std::size_t j = before; j < w.log.size(); ++j) {
                    EXPECT_NE(w.log[j].kind, "stay");
                }
            }
        }
    }
    EXPECT_GT(enterStep, 0u);
}

TEST(PhysicsWorldContacts, TriggersReportWithoutContactsAndDoNotBlock) {
    World w(dropScene(/*floorIsTrigger=*/true));
    w.steps(60);
    const auto enter = w.eventsFor("faller", "enter");
    ASSERT_EQ(enter.size(), 1u);
    EXPECT_TRUE(enter[0].event.isTrigger);
    EXPECT_TRUE(enter[0].event.contacts.empty());
    EXPECT_EQ(w.eventsFor("faller", "exit").size(), 1u);
    EXPECT_GT(w.position("faller").y, 100);
}

TEST(PhysicsWorldContacts, CallbacksMayMoveBodiesWhileEventsAreDelivered) {
    LiveScene live(dropScene());
    PhysicsWorld* self = nullptr;
    int enters = 0;
    PhysicsWorldCallbacks callbacks;
    callbacks.onCollisionEnter = [&](const CollisionEvent& e) {
        ++enters;
        self->setVelocity(e.entityId, {0, -10});
        self->teleport(e.entityId, {0, -100});
    };
    PhysicsWorld world(callbacks, {}, {});
    self = &world;
    world.rebuild(live);
    for (int i = 0; i < 30; ++i) {
        world.step(live, kStepMs);
    }
    EXPECT_GE(enters, 2); // the faller's and the floor's view of the first touch
    EXPECT_LT(live.find("faller")->transform()->position.y, 0);
}

bool sameEvent(const CollisionEvent& a, const CollisionEvent& b) {
    if (a.entityId != b.entityId || a.colliderId != b.colliderId || a.otherEntityId != b.otherEntityId ||
        a.otherColliderId != b.otherColliderId || a.isTrigger != b.isTrigger || a.normal != b.normal ||
        a.relativeVelocity != b.relativeVelocity || a.contacts.size() != b.contacts.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.contacts.size(); ++i) {
        if (a.contacts[i].point != b.contacts[i].point || a.contacts[i].normal != b.contacts[i].normal ||
            a.contacts[i].separation != b.contacts[i].separation) {
            return false;
        }
    }
    return true;
}

// A world whose receivers are heard only from some step on runs beside one where everybody is heard: once a
// receiver is heard it gets exactly the reference's stays, and enters and exits are never held back.
TEST(PhysicsWorldContacts, ReceiversHeardFromSomeStepOnGetTheSameEventsAsWithoutFilter) {
    World reference(dropScene());
    LiveScene live(dropScene());
    std::vector<World::Logged> log;
    std::vector<std::string> kinds; // of every event the filtered world delivered, as "{kind} {receiver}"
    std::set<std::string> heard;
    int heardAsked = 0;
    PhysicsWorldCallbacks callbacks;
    callbacks.onCollisionEnter = [&](const CollisionEvent& e) { log.push_back({"enter", e}); };
    callbacks.onCollisionStay = [&](const CollisionEvent& e) { log.push_back({"stay", e}); };
    callbacks.onCollisionExit = [&](const CollisionEvent& e) { log.push_back({"exit", e}); };
    callbacks.isHeard = [&](const std::string& id) {
        ++heardAsked;
        return heard.contains(id);
    };
    callbacks.anyHeard = [&] { return !heard.empty(); };
    PhysicsWorld world(callbacks, {}, {});
    world.rebuild(live);

    // Steps both worlds; the filtered world's events must be the reference's for the heard receivers, plus
    // every enter and exit.
    const auto stepBoth = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            log.clear();
            reference.log.clear();
            world.step(live, kStepMs);
            reference.steps(1);
            std::vector<World::Logged> expected;
            for (const auto& logged : reference.log) {
                if (logged.kind != "stay" || heard.contains(logged.event.entityId)) {
                    expected.push_back(logged);
                }
            }
            for (const auto& logged : log) {
                kinds.push_back(logged.kind + " " + logged.event.entityId);
            }
            ASSERT_EQ(log.size(), expected.size());
            for (std::size_t j = 0; j < log.size(); ++j) {
                EXPECT_EQ(log[j].kind, expected[j].kind);
                EXPECT_TRUE(sameEvent(log[j].event, expected[j].event)) << log[j].kind << " " << log[j].event.entityId;
            }
        }
    };

    stepBoth(40); // the faller lands and rests, heard by nobody
    EXPECT_EQ(kinds, (std::vector<std::string>{"enter faller", "enter floor"}));
    EXPECT_EQ(heardAsked, 0); // nothing heard at all: the pairs were not even looked at

    kinds.clear();
    heard = {"faller"};
    stepBoth(3);
    EXPECT_GT(heardAsked, 0);
    heard = {"faller", "floor"};
    stepBoth(2);
    heard = {"floor"};
    stepBoth(1);
    ASSERT_TRUE(world.teleport("faller", {0, -300}));
    ASSERT_TRUE(reference.physics.teleport("faller", {0, -300}));
    heard.clear();
    stepBoth(1); // both exits, although nobody is heard any more
    EXPECT_EQ(kinds, (std::vector<std::string>{"stay faller", "stay faller", "stay faller", "stay faller",
                                               "stay floor", "stay faller", "stay floor", "stay floor",
                                               "exit faller", "exit floor"}));
}

// ---- Compound bodies and rotation ----

TEST(PhysicsWorldCompound, TwoCollidersMakeOneBodyAndReportPerCollider) {
    // The sensor below sits only under the right-hand box.
    World w(scene({entity("pair", {0, 0}, {body(), box({20, 20}, {-40, 0}, "left"), box({20, 20}, {40, 0}, "right")}),
                   entity("sensor", {40, 100}, {trigger({20, 20}, "sensorCollider")})}));
    w.steps(60);
    const auto events = w.eventsFor("pair");
    ASSERT_FALSE(events.empty());
    for (const auto& e : events) {
        EXPECT_EQ(e.event.colliderId, "right");
        EXPECT_TRUE(e.event.isTrigger);
    }
    // The whole entity moved as one: the origin stays midway between the boxes.
    EXPECT_NEAR(w.position("pair").x, 0, 1e-6);
}

TEST(PhysicsWorldCompound, OverlapPointInsideOneColliderReportsBoth) {
    World w(
        scene({entity("pair", {0, 0}, {body(), box({20, 20}, {-40, 0}, "left"), box({20, 20}, {40, 0}, "right")})}));
    auto hits = w.physics.overlapPoint({-40, 0});
    std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.colliderId < b.colliderId; });
    EXPECT_EQ(hits, (std::vector<RawColliderHit2D>{{"pair", "left"}, {"pair", "right"}}));
    EXPECT_TRUE(w.physics.overlapPoint({0, 0}).empty());
}

TEST(PhysicsWorldCompound, FixedRotationKeepsABodyUprightOverAnEdge) {
    // A box lands with its centre beyond the edge of a ledge: free, it tips over; locked, it does not turn.
    const auto run = [](bool fixedRotation) {
        World w(scene({entity("box", {0, 0}, {body("dynamic", 1, fixedRotation), box({40, 40})}),
                       entity("ledge", {-105, 40}, {box({200, 20})})}));
        w.steps(90);
        return w.rotation("box");
    };
    EXPECT_DOUBLE_EQ(run(true), 0);
    EXPECT_GT(std::abs(run(false)), 5);
}

// ---- One-way colliders ----

TEST(PhysicsWorldOneWay, JumpThroughFromBelowThenLandOnTop) {
    auto platform = box({200, 10}, {}, "platformCollider");
    platform->oneWay = true;
    World w(scene({entity("player", {0, 100}, {body(), box({20, 20})}), entity("platform", {0, 0}, {platform})}));
    w.physics.setVelocity("player", {0, -12});
    bool passedAbove = false;
    for (int i = 0; i < 200; ++i) {
        w.steps(1);
        if (w.position("player").y < -20) {
            passedAbove = true;
        }
        if (!passedAbove) {
            EXPECT_TRUE(w.log.empty()) << "an event while passing up through the platform";
        }
    }
    EXPECT_TRUE(passedAbove);
    // Back down, it stands on the platform's top (5 above its centre) instead of falling through.
    EXPECT_NEAR(w.position("player").y, -15, 1.0);
    const auto events = w.eventsFor("player");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].kind, "enter");
    EXPECT_NEAR(events[0].event.normal.y, -1, 1e-5);
}

TEST(PhysicsWorldOneWay, SolidSideFollowsTheDirection) {
    // Solid side facing down: a body falling from above passes through.
    auto platform = box({200, 10});
    platform->oneWay = true;
    platform->oneWayDirection = {0, 1};
    World w(scene({entity("player", {0, -50}, {body(), box({20, 20})}), entity("platform", {0, 0}, {platform})}));
    w.steps(60);
    EXPECT_GT(w.position("player").y, 50);
    EXPECT_TRUE(w.log.empty());
}

} // namespace
} // namespace zantu
