// The hierarchy over a real store on the offscreen platform.
#include "editor/hierarchy/HierarchyPanel.h"
#include "editor/hierarchy/HierarchyRowDelegate.h"

#include "../panelTestSupport.h"
#include "engine/core/Scene.h"
#include "shared/types/project.h"

#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace zantu::editor {
namespace {

/// World > Level > (Castle > Tower, Forest), and Player.
class HierarchyTest : public testing::PanelTest {
protected:
    // Creation order gives the row order: World and Player are top-level rows 0 and 1, and there
    // are six entities in all. The panel is built last, over a store that already holds the scene.
    void SetUp() override {
        Scene scene(Scene::create("Main"));
        world = scene.createEntity("World")->id;
        level = scene.createEntity("Level", world)->id;
        castle = scene.createEntity("Castle", level)->id;
        tower = scene.createEntity("Tower", castle)->id;
        forest = scene.createEntity("Forest", level)->id;
        player = scene.createEntity("Player")->id;
        open(scene);
        panel = std::make_unique<HierarchyPanel>(*store);
    }

    HierarchyModel& model() { return *panel->model(); }
    // Asks the model for each of the six known entities and keeps those that have a row. The
    // result follows the order of this list, not the rows, and leaves out entities a test adds
    // later.
    std::vector<std::string> shownIds() {
        std::vector<std::string> ids;
        for (const std::string& id : {world, level, castle, tower, forest, player}) {
            if (model().indexOf(id).isValid())
                ids.push_back(id);
        }
        return ids;
    }
    // Returns a copy, so a result taken before a click does not change with it.
    std::vector<std::string> selection() { return *store->getState().selectedIds; }

    std::unique_ptr<HierarchyPanel> panel;
    std::string world, level, castle, tower, forest, player;
};

TEST_F(HierarchyTest, SearchKeepsTheMatchesAncestorsOnly) {
    EXPECT_EQ(model().visibleCount(), 6);
    EXPECT_EQ(panel->sceneRowText(), "Main 6 objects");
    // Case and outer spaces are ignored. Castle matches, and World and Level stay because a tree
    // row needs its parents; Tower lies below the match but does not match itself, so it goes.
    store->setSearchQuery("  cAstLe ");
    EXPECT_EQ(shownIds(), (std::vector<std::string>{world, level, castle})); // not Tower, Forest or Player
    EXPECT_EQ(model().parent(model().indexOf(castle)), model().indexOf(level));
    store->setSearchQuery("nothing here");
    EXPECT_EQ(model().visibleCount(), 0);
    store->setSearchQuery("");
    EXPECT_EQ(model().visibleCount(), 6);
}

TEST_F(HierarchyTest, CtrlClickTogglesAWholeSubtree) {
    // A click without Ctrl replaces the selection with this one entity and leaves its child Tower
    // out.
    panel->clickEntity(castle, false);
    EXPECT_EQ(selection(), std::vector<std::string>{castle});
    panel->clickEntity(level, true); // Level's subtree is partly selected: the rest is added
    auto selected = selection();
    // Both lists are sorted because the test is about which entities are selected, not in what
    // order they were added.
    std::sort(selected.begin(), selected.end());
    std::vector<std::string> subtree{level, castle, tower, forest};
    std::sort(subtree.begin(), subtree.end());
    EXPECT_EQ(selected, subtree);
    panel->clickEntity(level, true); // all selected: the whole subtree is deselected
    EXPECT_TRUE(selection().empty());
}

TEST_F(HierarchyTest, DropsReparentAndRefuseDescendants) {
    // Imitates a drag in the tree: the payload is the entity's id under the model's own MIME type.
    // Row -1 tells Qt's models that the drop is on the target itself and not between its children,
    // and an invalid index stands for the top level.
    const auto drop = [this](const std::string& dragged, const std::string& target) {
        QMimeData data;
        data.setData(HierarchyModel::kEntityMimeType, QByteArray::fromStdString(dragged));
        model().dropMimeData(&data, Qt::MoveAction, -1, 0, target.empty() ? QModelIndex() : model().indexOf(target));
    };
    // Tower is under Castle, which is under Level, so accepting this drop would close a loop.
    // Level must keep World as its parent, and the refusal must be the newest console entry.
    drop(level, tower); // onto its own descendant
    EXPECT_EQ(entity(level).parentId, std::optional<std::string>(world));
    EXPECT_EQ(store->getState().consoleEntries->back()->message,
              "An entity cannot be parented to itself or its descendants");
    drop(castle, player);
    EXPECT_EQ(entity(castle).parentId, std::optional<std::string>(player));
    EXPECT_EQ(model().parent(model().indexOf(castle)), model().indexOf(player));
    drop(castle, "");
    EXPECT_FALSE(entity(castle).parentId);
    // World is row 0 and Player row 1, so Castle lands in row 2.
    EXPECT_EQ(model().indexOf(castle).row(), 2); // the end of the top level
}

TEST_F(HierarchyTest, RenamingTrimsAndIgnoresBlanks) {
    const QModelIndex row = model().indexOf(player);
    // A refused rename returns false and writes nothing. The same index serves for the next try,
    // since no row has moved.
    EXPECT_FALSE(model().setData(row, QStringLiteral("   ")));
    EXPECT_EQ(entity(player).name, "Player");
    EXPECT_TRUE(model().setData(row, QStringLiteral("  Hero ")));
    EXPECT_EQ(entity(player).name, "Hero");
    EXPECT_EQ(model().data(model().indexOf(player)).toString(), "Hero");
}

TEST_F(HierarchyTest, AnEditUpdatesOneRowWithoutRebuilding) {
    const int resets = model().resets();
    // The spy has to exist before the edit, as it records only signals emitted after it was made.
    QSignalSpy changed(&model(), &QAbstractItemModel::dataChanged);
    store->updateEntity(forest, {.enabled = false});
    EXPECT_EQ(model().resets(), resets);
    ASSERT_EQ(changed.count(), 1);
    // The first argument of the first signal is the top left index of the changed range, here
    // Forest's own row.
    EXPECT_EQ(changed.front().front().value<QModelIndex>(), model().indexOf(forest));
    EXPECT_FALSE(model().data(model().indexOf(forest), HierarchyModel::EnabledRole).toBool());
    store->createEmptyEntity(); // a new row changes the tree's shape
    EXPECT_EQ(model().resets(), resets + 1);
}

TEST_F(HierarchyTest, CollapsedRowsStayCollapsedAcrossEditsSearchesAndScenes) {
    panel->resize(300, 400);
    panel->show();
    ASSERT_FALSE(panel->isCollapsed(level)) << "rows start expanded";
    panel->tree()->collapse(model().indexOf(level));
    ASSERT_TRUE(panel->isCollapsed(level));

    const int resets = model().resets();
    store->createEmptyEntity(world); // a structural edit rebuilds the rows
    // Makes sure the rows really were rebuilt. Without a reset the next check would hold even if
    // the panel remembered nothing, because QTreeView forgets its expanded rows only when the
    // model is reset.
    ASSERT_GT(model().resets(), resets);
    EXPECT_TRUE(panel->isCollapsed(level));
    EXPECT_FALSE(panel->isCollapsed(world));

    store->setSearchQuery("tower"); // a search shows its match, inside the collapsed row
    EXPECT_FALSE(panel->isCollapsed(level));
    store->setSearchQuery("");
    // The search opened Level just to show Tower. Clearing it must bring back the user's collapse,
    // so the opening may not overwrite what the panel remembers.
    EXPECT_TRUE(panel->isCollapsed(level));

    // Kept so the test can return to this scene after making another, which shows that the
    // collapsed rows outlive a scene change.
    const std::string main = store->getState().project->activeSceneId;
    store->createScene();
    store->setActiveScene(main);
    EXPECT_TRUE(panel->isCollapsed(level));

    // Opening the row by hand ends the collapse for good, so the rebuild caused by the next new
    // entity must leave it open.
    panel->tree()->expand(model().indexOf(level));
    store->createEmptyEntity();
    EXPECT_FALSE(panel->isCollapsed(level));
}

TEST_F(HierarchyTest, TheRowToggleEnablesAndDisablesWithoutSelecting) {
    panel->resize(300, 400);
    panel->show();
    const QModelIndex row = model().indexOf(player);
    // Takes the click position from the delegate's own geometry, so the test follows the row
    // layout. The panel was sized and shown first so that the row has a real rectangle.
    const QRect toggle = HierarchyRowDelegate::toggleRect(panel->tree()->visualRect(row));
    QTest::mouseClick(panel->tree()->viewport(), Qt::LeftButton, {}, toggle.center());
    EXPECT_FALSE(entity(player).enabled);
    EXPECT_TRUE(store->getState().selectedIds->empty());
    // The text names what a click would do, not the present state: a disabled entity offers
    // "Enable entity".
    EXPECT_EQ(HierarchyRowDelegate::toggleText(false), "Enable entity");
    EXPECT_EQ(HierarchyRowDelegate::toggleText(true), "Disable entity");
    QTest::mouseClick(panel->tree()->viewport(), Qt::LeftButton, {}, toggle.center());
    EXPECT_TRUE(entity(player).enabled);

    // A press on the rest of the row selects, and the row reports itself selected for its filled icon.
    QTest::mouseClick(panel->tree()->viewport(), Qt::LeftButton, {}, panel->tree()->visualRect(row).center());
    EXPECT_EQ(selection(), std::vector<std::string>{player});
    EXPECT_TRUE(model().indexOf(player).data(HierarchyModel::SelectedRole).toBool());
}

TEST_F(HierarchyTest, KeyHintsUseThePlatformsKeyNames) {
    // Key names differ by platform, so the expected text is built with the same native formatting
    // instead of being written out.
    EXPECT_EQ(panel->searchField()->toolTip(),
              QKeySequence(QStringLiteral("Ctrl+K")).toString(QKeySequence::NativeText));
}

} // namespace
} // namespace zantu::editor
