// A rebuild keeps the bodies of entities whose physics data did not change and remakes only the others.

#include "physics/bodySignature.h"
#include "physicsTestScene.h"
#include "physicsTestWorld.h"

#include "shared/types/components/tilemap.h"
#include "shared/utils/transforms.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <set>
#include <string>

namespace zantu {
namespace {

using namespace test;

/// A dynamic ball in the air, a static floor, a static trigger coin and a tilemap wall far away.
SceneData playground() {
    // Two columns by four rows. A tile of -1 is empty, so only the left column is solid, and index
    // 1 stays free for the case that paints a tile.
    auto tilemap = createTilemap(2, 4, {16, 16});
    tilemap->layers.front().collision = true;
    tilemap->layers.front().tiles = {0, -1, 0, -1, 0, -1, 0, -1};
    return scene({entity("ball", {0, -100}, {body(), box({10, 10}, {}, "ballCollider")}),
                  entity("floor", {0, 0}, {box({400, 10})}), entity("coin", {150, -50}, {trigger({8, 8})}),
                  entity("wall", {600, -64}, {tilemap, createTilemapCollider2D()})});
}

// Both lookups are dereferenced unchecked, so the id must exist in the live scene and its entity
// must carry a T. The reference points at the live component, so a write through it is what the
// next rebuild sees.
template <class T> T& live(World& w, const char* id) {
    return *LiveScene::component<T>(*w.live.find(id));
}

TEST(BodyReuse, ARebuildRemakesOnlyTheBodiesOfChangedEntities) {
    struct Case {
        const char* name;
        std::function<void(World&)> change;
        // Ordered kept, built, removed. A remade body counts as both built and removed. The
        // playground starts with four bodies, so kept + removed is 4 in every row, and kept +
        // built is the number of bodies afterwards: resizing the ball gives 3 + 1 on both sides.
        PhysicsRebuildStats expected;
    };
    const Case cases[] = {
        {"nothing changed", [](World&) {}, {4, 0, 0}},
        {"a coin removed", [](World& w) { w.live.remove({"coin"}); }, {3, 0, 1}},
        {"an entity added",
         [](World& w) {
             w.live.append(entity("gem", {-150, -50}, {trigger({8, 8})}));
         },
         {4, 1, 0}},
        {"the static floor moved", [](World& w) { live<TransformComponent>(w, "floor").position.y = 5; }, {3, 1, 1}},
        {"the ball's collider resized",
         [](World& w) { live<BoxCollider2DComponent>(w, "ball").size.x = 12; },
         {3, 1, 1}},
        {"the ball's gravity scale",
         [](World& w) { live<Rigidbody2DComponent>(w, "ball").gravityScale = 2; },
         {3, 1, 1}},
        {"the ball's layer", [](World& w) { w.live.find("ball")->layer = "Player"; }, {3, 1, 1}},
        {"the ball scaled",
         [](World& w) {
             // Unlike position, scale forces a remake even for a dynamic body, because it changes
             // the size of the shapes.
             live<TransformComponent>(w, "ball").scale = {2, 2};
         },
         {3, 1, 1}},
        {"the ball's only collider disabled",
         [](World& w) { live<BoxCollider2DComponent>(w, "ball").enabled = false; },
         {3, 0, 1}},
        {"the ball disabled", [](World& w) { w.live.find("ball")->enabled = false; }, {3, 0, 1}},
        {"a tile painted on the wall",
         [](World& w) { live<TilemapComponent>(w, "wall").layers[0].tiles[1] = 0; },
         {3, 1, 1}},
        {"the ball's Transform set by hand",
         [](World& w) { live<TransformComponent>(w, "ball").position.x = 40; },
         {4, 0, 0}},
        {"settings replaced", [](World& w) { w.physics.configure({}, {}); }, {0, 4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w(playground());
        // The ball falls during these steps, so the row where nothing changed also shows that
        // motion from the simulation alone does not get a body remade.
        w.steps(5);
        c.change(w);
        w.physics.rebuild(w.live);
        const PhysicsRebuildStats& stats = w.physics.lastRebuildStats();
        EXPECT_EQ(stats.kept, c.expected.kept);
        EXPECT_EQ(stats.built, c.expected.built);
        EXPECT_EQ(stats.removed, c.expected.removed);
    }
}

TEST(BodyReuse, AKeptMovingBodyFollowsItsTransformOnlyWhenItWasSetByHand) {
    World w(playground());
    w.steps(5);
    // Position is not part of a dynamic body's signature, so the ball is kept and the rebuild has
    // to carry the new x over to the existing body. Only x is compared afterwards, since y goes on
    // changing as the ball falls.
    live<TransformComponent>(w, "ball").position.x = 40;
    w.physics.rebuild(w.live);
    w.steps(1);
    EXPECT_NEAR(w.position("ball").x, 40, 1e-3);

    // A teleport since the last step is not undone by a rebuild that finds the Transform untouched.
    ASSERT_TRUE(w.physics.teleport("ball", {-60, -100}));
    // Removing the coin gives the rebuild real work while the ball stays unchanged. No step runs
    // between the teleport and the rebuild, and the check tells the teleported x of -60 from the
    // 40 set by hand earlier.
    w.live.remove({"coin"});
    w.physics.rebuild(w.live);
    w.steps(1);
    EXPECT_NEAR(w.position("ball").x, -60, 1e-3);
}

// Runs two worlds from the same scene and rebuilds only one of them. Any state a kept body lost in
// the rebuild, such as velocity, spin or contacts, would show up as a difference between the
// twins.
TEST(BodyReuse, BodiesKeepExactlyTheirMotionWhenAnUnrelatedCoinIsDestroyed) {
    struct Case {
        const char* name;
        Vector2 start;
        Vector2 velocity;
        bool fixedRotation;
    };
    const Case cases[] = {
        {"falling", {0, -200}, {0, 0}, true},
        {"landing while spinning", {0, -40}, {2, -3}, false},
        {"resting on the floor", {0, -10.5}, {0, 0}, true},
        {"sliding on the floor", {0, -10.5}, {5, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SceneData authored =
            scene({entity("box", c.start, {body("dynamic", 1, c.fixedRotation), box({10, 10})}),
                   entity("floor", {0, 0}, {box({800, 10})}), entity("coin", {300, -50}, {trigger({8, 8})})});
        World changed(authored);
        World untouched(authored);
        // Both worlds get the same velocity and the same number of steps, so they are in equal
        // states until the rebuild. The 10 unit box touches the floor at y = -10, so the rows
        // starting at -10.5 have only half a unit to drop.
        for (World* w : {&changed, &untouched}) {
            w->physics.setVelocity("box", c.velocity);
            w->steps(20);
        }
        changed.live.remove({"coin"});
        changed.physics.rebuild(changed.live);
        for (int i = 0; i < 90; ++i) {
            changed.steps(1);
            untouched.steps(1);
            // Compared without a tolerance, because a kept body must continue identically and not
            // just closely. The assertion ends the test at the first step that differs, which the
            // message names.
            ASSERT_EQ(changed.position("box"), untouched.position("box")) << "step " << i;
            ASSERT_EQ(changed.rotation("box"), untouched.rotation("box")) << "step " << i;
        }
        // A contact that was dropped and made again would add an extra enter event even if the
        // positions still matched.
        EXPECT_EQ(changed.eventsFor("box", "enter").size(), untouched.eventsFor("box", "enter").size());
    }
}

TEST(BodyReuse, AChangedBodyTouchingAKeptOneGoesOnWithStayEvents) {
    struct Case {
        const char* name;
        std::function<void(World&)> change;
    };
    const Case cases[] = {
        {"the box changed", [](World& w) { live<Rigidbody2DComponent>(w, "box").mass = 2; }},
        {"the floor changed", [](World& w) { live<BoxCollider2DComponent>(w, "floor").size.x = 300; }},
        {"both changed",
         [](World& w) {
             live<Rigidbody2DComponent>(w, "box").mass = 2;
             // The narrower floor still reaches from -150 to 150, so the box at x = 0 remains
             // supported and its contact has no reason to end.
             live<BoxCollider2DComponent>(w, "floor").size.x = 300;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w(scene({entity("box", {0, -15}, {body(), box({20, 20})}), entity("floor", {0, 0}, {box({400, 10})})}));
        w.steps(30);
        ASSERT_EQ(w.eventsFor("box", "enter").size(), 1u);
        // The first enter event was checked above. Clearing the log makes the counts below cover
        // only what happens after the rebuild.
        w.log.clear();
        c.change(w);
        w.physics.rebuild(w.live);
        // Both entities must still have a body, whichever of them was remade. The removed count is
        // left out because it refers to the old bodies.
        EXPECT_EQ(w.physics.lastRebuildStats().built + w.physics.lastRebuildStats().kept, 2u);
        w.steps(5);
        EXPECT_EQ(w.eventsFor("box", "enter").size(), 0u);
        EXPECT_EQ(w.eventsFor("box", "exit").size(), 0u);
        // One stay event for each of the five steps, so the contact has no gap, not even on the
        // first step after the rebuild.
        EXPECT_EQ(w.eventsFor("box", "stay").size(), 5u);
    }
}

// A sleeping body is not simulated until something wakes it, so taking away its support has to
// wake it or it would hang in the air. The coin row is the control: an unrelated removal must
// leave the box where it is.
TEST(BodyReuse, ABodyAsleepOnAFloorFallsWhenTheFloorGoes) {
    struct Case {
        const char* name;
        std::function<void(World&)> change;
        bool falls;
    };
    const Case cases[] = {
        {"the floor removed", [](World& w) { w.live.remove({"floor"}); }, true},
        {"the floor disabled", [](World& w) { w.live.find("floor")->enabled = false; }, true},
        {"the floor moved down", [](World& w) { live<TransformComponent>(w, "floor").position.y = 100; }, true},
        {"an unrelated coin removed", [](World& w) { w.live.remove({"coin"}); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w(scene({entity("box", {0, -15}, {body(), box({20, 20})}), entity("floor", {0, 0}, {box({400, 10})}),
                       entity("coin", {300, -50}, {trigger({8, 8})})}));
        // Long enough for the engine to put the settled box to sleep.
        w.steps(240);
        const double settled = w.position("box").y;
        c.change(w);
        w.physics.rebuild(w.live);
        w.steps(30);
        // Larger y is lower. The 20 unit margin separates a real fall from small settling
        // movement, and one comparison serves both the rows that expect a fall and the one that
        // does not.
        EXPECT_EQ(w.position("box").y > settled + 20, c.falls) << w.position("box").y;
    }
}

TEST(BodyReuse, ASleepingBodyWakesWhenANewBodyAppearsOverIt) {
    World w(scene({entity("box", {0, -15}, {body(), box({20, 20})}), entity("floor", {0, 0}, {box({400, 10})})}));
    w.steps(240);
    const Vector2 settled = w.position("box");
    // A static wall appearing over the box's left half, as a door closing on a crate.
    w.live.append(entity("door", {-10, -15}, {box({12, 40})}));
    w.physics.rebuild(w.live);
    w.steps(30);
    // The door covers x from -16 to -4 and the box starts at -10, so they overlap by 6 units. The
    // static door cannot give way, so an awake box is pushed right, while one still asleep would
    // not move.
    EXPECT_GT(w.position("box").x, settled.x + 1);
}

// ---- The signature covers every field that shapes a body ----

/// A value different from `value` of the same JSON type, or null when the test cannot make one.
Json changedValue(const Json& value) {
    if (value.is_boolean()) {
        return !value.get<bool>();
    }
    if (value.is_number()) {
        return value.get<double>() + 1;
    }
    if (value.is_string()) {
        return value.get<std::string>() + "x";
    }
    // An unset optional field reads as null, so it is given a string in order to become set.
    if (value.is_null()) {
        return "material";
    }
    if (value.is_object() && value.contains("x")) {
        Json moved = value;
        moved["x"] = value["x"].get<double>() + 1;
        return moved;
    }
    // Drops the last element, which keeps the remaining ones valid for the field whatever their
    // type. An empty array has nothing to drop and gets one string instead.
    if (value.is_array() && !value.empty()) {
        Json shorter = value;
        shorter.erase(shorter.size() - 1);
        return shorter;
    }
    if (value.is_array()) {
        return Json::array({"extra"});
    }
    // Reached by an object without an x. Callers must test for null, since it means that no
    // changed value exists, not that null is the value to set.
    return nullptr;
}

std::string signatureOf(const EntityData& entity) {
    std::string out;
    appendBodySignature(out, entity, localTransform(entity));
    return out;
}

/// Changes each declared field of one component of the entity in turn and checks the signature follows.
void expectEveryFieldCounts(const EntityData& entity, std::size_t componentIndex, const std::set<std::string>& unused) {
    // The index counts the Transform that entity() puts first, so the first component a caller
    // lists is at 1.
    const ComponentPtr& original = entity.components[componentIndex];
    const std::string before = signatureOf(entity);
    // Walks the registered field list, so a newly declared field is checked without editing this
    // test. It must then either alter the signature or be named in the unused set.
    for (const FieldInfo& field : original->componentType().fields->fields) {
        SCOPED_TRACE(std::string(original->type()) + "." + field.name);
        const Json value = changedValue(field.get(original.get()));
        if (value.is_null()) {
            ADD_FAILURE() << "no changed value for " << field.get(original.get()).dump();
            continue;
        }
        // Copying an entity copies shared pointers to its components. Editing the original in
        // place would also alter the entity behind the baseline and spoil the fields checked after
        // it.
        std::shared_ptr<Component> copy = original->clone();
        ASSERT_TRUE(field.set(copy.get(), value)) << value.dump();
        EntityData changed = entity;
        changed.components[componentIndex] = copy;
        // Checks both directions: a field that counts must change the signature, and an unused one
        // must leave it equal, or bodies would be remade for nothing.
        EXPECT_EQ(signatureOf(changed) != before, !unused.contains(field.name));
    }
}

TEST(BodySignature, EveryFieldOfTheBodyAndItsCollidersCounts) {
    const std::vector<ComponentPtr> components = {
        createRigidbody2D(),       createBoxCollider2D(),  createCircleCollider2D(),   createCapsuleCollider2D(),
        createPolygonCollider2D(), createEdgeCollider2D(), createCompositeCollider2D()};
    for (const ComponentPtr& component : components) {
        expectEveryFieldCounts(entity("e", {}, {component}), 1, {});
    }
    auto tilemap = createTilemap(4, 4, {16, 16});
    tilemap->layers.front().tiles[0] = 1;
    const EntityData tiles = entity("map", {}, {tilemap, createTilemapCollider2D({"a"})});
    expectEveryFieldCounts(tiles, 2, {});
    // Drawing-only fields of the map do not remake its body.
    expectEveryFieldCounts(tiles, 1, {"sortingLayer", "tilesetAssetId", "tilesetColumns", "activeLayerId"});

    const std::set<std::string> drawingOnly = {"name", "opacity", "tilesetAssetId", "autotile"};
    const std::string before = signatureOf(tiles);
    for (const FieldInfo& field : recordInfoOf<TilemapLayer>().fields) {
        SCOPED_TRACE("TilemapLayer." + field.name);
        auto copy = std::static_pointer_cast<TilemapComponent>(tilemap->clone());
        const Json value = changedValue(field.get(&copy->layers.front()));
        // Only a drawing-only field may be skipped for lack of a changed value. A field that
        // shapes the body goes on to the checks below.
        if (value.is_null() && drawingOnly.contains(field.name)) {
            continue;
        }
        ASSERT_TRUE(field.set(&copy->layers.front(), value)) << value.dump();
        EntityData changed = tiles;
        changed.components[1] = copy;
        EXPECT_EQ(signatureOf(changed) != before, !drawingOnly.contains(field.name));
    }
}

// A static body stays where it was built, so moving or turning it means remaking it. Dynamic and
// kinematic bodies move while simulated, and counting their placement would remake them on nearly
// every rebuild.
TEST(BodySignature, ThePlacementCountsForStaticBodiesOnly) {
    struct Case {
        const char* name;
        ComponentPtr rigidbody;
        bool placementCounts;
    };
    const Case cases[] = {
        {"no Rigidbody2D", nullptr, true},
        {"static", body("static"), true},
        {"dynamic", body("dynamic"), false},
        {"kinematic", body("kinematic"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a Rigidbody2D the entity has just its collider, and it must behave as the static
        // row does.
        EntityData e = c.rigidbody ? entity("e", {}, {c.rigidbody, box({10, 10})}) : entity("e", {}, {box({10, 10})});
        const auto signature = [&](WorldTransform placement) {
            std::string out;
            appendBodySignature(out, e, placement);
            return out;
        };
        const std::string base = signature({{0, 0}, 0, {1, 1}});
        EXPECT_EQ(signature({{5, 0}, 0, {1, 1}}) != base, c.placementCounts);
        EXPECT_EQ(signature({{0, 0}, 30, {1, 1}}) != base, c.placementCounts);
        // Scale counts for each body type, so this check does not depend on the row.
        EXPECT_NE(signature({{0, 0}, 0, {2, 1}}), base);
    }
}

} // namespace
} // namespace zantu
