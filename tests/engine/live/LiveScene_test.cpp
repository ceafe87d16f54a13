/*
 * Checks that a scene can be changed in place while the authored data it was built from stays as
 * it was. LiveScene holds its own records: find gives access to them, data shows their current
 * state, and snapshot returns a scene value whose entity list stays fixed afterwards. Adding or
 * removing entities raises structureVersion, and gaining or losing components raises
 * compositionVersion, so comparing a saved number reveals such a change.
 */
#include "engine/live/LiveScene.h"

#include "shared/types/components/transform.h"
#include "shared/utils/json.h"

#include <gtest/gtest.h>

namespace zantu {
namespace {

// The order a, b, c matters, because later tests expect indexes that follow from it. The link
// between a and c is stored on both sides, as parentId and in children.
ScenePtr authoredScene() {
    auto scene = std::make_shared<SceneData>();
    readJson(parseJson(R"({
        "id": "scene", "name": "Main", "rootEntityIds": ["a", "b"],
        "entities": [
            {"id": "a", "name": "A", "parentId": null, "children": ["c"],
             "components": [{"type": "Transform", "position": {"x": 1, "y": 2}}]},
            {"id": "b", "name": "B", "parentId": null, "children": [], "components": [{"type": "Transform"}]},
            {"id": "c", "name": "C", "parentId": "a", "children": [], "components": [{"type": "Transform"}]}
        ]})"),
             *scene);
    return scene;
}

TEST(LiveScene, ChangesInPlaceNeverReachTheAuthoredScene) {
    const auto authored = authoredScene();
    LiveScene live(*authored);

    EntityData* a = live.find("a");
    ASSERT_NE(a, nullptr);
    LiveScene::component<TransformComponent>(*a)->position = {10, 20};
    a->name = "Renamed";

    // Name and position are checked apart because a copy of the entity alone would protect the
    // name but still share the component.
    EXPECT_EQ(authored->findEntity("a")->name, "A");
    EXPECT_EQ(authored->findEntity("a")->transform()->position, (Vector2{1, 2}));
    // The document view follows the live records.
    EXPECT_EQ(live.data().findEntity("a")->transform()->position, (Vector2{10, 20}));
    EXPECT_EQ(live.snapshot()->findEntity("a")->name, "Renamed");
}

TEST(LiveScene, AppendAndRemoveKeepLookupsRight) {
    // The authored scene is a temporary that ends with this statement, so what follows works on
    // data that live owns.
    LiveScene live(*authoredScene());
    const auto before = live.structureVersion();

    EntityData extra;
    extra.id = "d";
    extra.name = "D";
    extra.components.push_back(createTransform({5, 5}));
    // This second pointer to the caller's component makes any sharing with the appended record
    // visible below.
    const ComponentPtr shared = extra.components.front();
    EntityData& added = live.append(extra);

    EXPECT_EQ(live.find("d"), &added);
    EXPECT_EQ(live.data().indexOf("d"), std::optional<std::size_t>(3));
    // The appended record owns its components: the caller's copy is not the live one.
    LiveScene::component<TransformComponent>(added)->position = {0, 0};
    EXPECT_EQ(componentAs<TransformComponent>(shared.get())->position, (Vector2{5, 5}));
    // A repeated id is refused, and the refused call must not raise structureVersion either, as
    // the count below shows.
    EXPECT_THROW(live.append(extra), std::invalid_argument);

    // Two entities removed in one call count as one change, so the total is one append plus one
    // removal. b moves to index 0 and d from 3 to 1.
    live.remove({"a", "c"});
    EXPECT_EQ(live.size(), 2u);
    EXPECT_EQ(live.find("a"), nullptr);
    EXPECT_EQ(live.find("d")->name, "D");
    EXPECT_EQ(live.data().indexOf("d"), std::optional<std::size_t>(1));
    EXPECT_EQ(live.structureVersion(), before + 2);

    live.remove({"missing"});
    EXPECT_EQ(live.structureVersion(), before + 2);
}

TEST(LiveScene, SnapshotKeepsItsEntityListAfterStructuralChanges) {
    LiveScene live(*authoredScene());
    const ScenePtr snapshot = live.snapshot();
    live.remove({"b"});
    EXPECT_EQ(snapshot->entities.size(), 3u);
    EXPECT_NE(snapshot->findEntity("b"), nullptr);
    EXPECT_EQ(live.find("b"), nullptr);
}

TEST(LiveScene, AddedComponentIsACopyOwnedByTheScene) {
    LiveScene live(*authoredScene());
    const auto transform = createTransform({7, 7});
    Component& added = live.addComponent(*live.find("b"), *transform);
    EXPECT_NE(&added, transform.get());
    // b already had a Transform, so adding another puts it beside the first instead of replacing
    // it.
    EXPECT_EQ(live.find("b")->components.size(), 2u);
}

TEST(LiveScene, CompositionVersionCountsComponentsGainedAndLostButNotEdits) {
    LiveScene live(*authoredScene());
    EntityData& b = *live.find("b");
    const auto start = live.compositionVersion();

    live.addComponent(b, *createTransform({7, 7}));
    EXPECT_EQ(live.compositionVersion(), start + 1);

    // Besides being an edit that must not count, this marks the original Transform so that the
    // later predicate can pick it out from the added one.
    LiveScene::mutableComponent(b.components.front()).enabled = false;
    EXPECT_EQ(live.removeComponents(b, [](const Component& c) { return c.type() == "Nothing"; }), 0u);
    EXPECT_EQ(live.compositionVersion(), start + 1) << "an edit in place or a removal of nothing is no change";

    EXPECT_EQ(live.removeComponents(b, [](const Component& c) { return !c.enabled; }), 1u);
    EXPECT_EQ(live.compositionVersion(), start + 2);
    ASSERT_EQ(b.components.size(), 1u);
    // The x of 7 proves that the added component survived and the disabled original went.
    EXPECT_EQ(static_cast<const TransformComponent&>(*b.components.front()).position.x, 7);
}

} // namespace
} // namespace zantu
