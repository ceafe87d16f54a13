// The Prefabs dock over a real store on the offscreen platform.
#include "editor/prefabs/PrefabsPanel.h"

#include "../panelTestSupport.h"
#include "engine/core/Scene.h"
#include "shared/types/components/transform.h"

#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace zantu::editor {
namespace {

/// Player > Sword, and Crate.
class PrefabsPanelTest : public testing::PanelTest {
protected:
    // The scene is opened before the panel is built over the same store, so a test begins with
    // Player, its child Sword, and Crate already in place.
    void SetUp() override {
        Scene scene(Scene::create("Main"));
        player = scene.createEntity("Player")->id;
        sword = scene.createEntity("Sword", player)->id;
        crate = scene.createEntity("Crate")->id;
        open(scene);
        // The panel asks this callback for its card pictures. It stands in for a real renderer: it
        // notes the prefab's name in drawn and returns a red image of the requested size, so a
        // test can count how often a picture is made.
        panel =
            std::make_unique<PrefabsPanel>(*store, [this](const ProjectData&, const PrefabData& prefab, QSize size) {
                drawn.push_back(prefab.name);
                QImage image(size, QImage::Format_ARGB32);
                image.fill(Qt::red);
                return image;
            });
        panel->resize(700, 220);
        panel->show();
    }

    // Entities are a flat list in which children count too, so placing Player with its Sword adds
    // two.
    std::size_t entityCount() const { return store->getState().activeScene()->entities.size(); }
    std::size_t prefabCount() const { return store->getState().project->prefabs.size(); }

    std::string player, sword, crate;
    // Declared before panel and so destroyed after it, because the callback held by the panel
    // writes here.
    std::vector<std::string> drawn;
    std::unique_ptr<PrefabsPanel> panel;
};

TEST_F(PrefabsPanelTest, FromSelectionMakesACardThatPlacesCopiesAndEveryStepUndoes) {
    EXPECT_TRUE(panel->showsEmptyNotice());
    EXPECT_FALSE(panel->fromSelectionButton()->isEnabled()) << "nothing selected";
    store->selectEntity(player);
    ASSERT_TRUE(panel->fromSelectionButton()->isEnabled());
    QTest::mouseClick(panel->fromSelectionButton(), Qt::LeftButton);
    ASSERT_EQ(prefabCount(), 1u);
    EXPECT_FALSE(panel->showsEmptyNotice());

    const QModelIndex card = panel->model()->index(0);
    EXPECT_EQ(card.data().toString(), "Player");
    // Player and its child Sword make two.
    EXPECT_EQ(card.data(PrefabsModel::CountTextRole).toString(), "2 objects");
    EXPECT_FALSE(card.data(Qt::DecorationRole).value<QPixmap>().isNull());
    EXPECT_EQ(drawn, std::vector<std::string>{"Player"});
    // This second read of the same role must come from a kept picture. If it called the callback
    // again, drawn would grow to two names.
    card.data(Qt::DecorationRole);
    EXPECT_EQ(drawn.size(), 1u) << "the picture is drawn once per prefab value";

    const std::size_t before = entityCount();
    const QRect cell = panel->list()->visualRect(card);
    // A double-click is a press and release, then the double-click itself.
    const QPoint at = cell.center() + QPoint(0, 20);
    QTest::mouseClick(panel->list()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(panel->list()->viewport(), Qt::LeftButton, {}, at);
    // The press and release before the double-click must not place anything themselves, or the
    // count would rise by more than the two entities of one copy.
    EXPECT_EQ(entityCount(), before + 2);
    panel->instantiate(store->getState().project->prefabs.front()->id);
    EXPECT_EQ(entityCount(), before + 4);
    // Placing a prefab leaves the new root selected, which is how the test finds the copy without
    // knowing its generated id.
    const std::string root = store->getState().selectedIds->front();
    EXPECT_EQ(store->getState().activeScene()->findEntity(root)->transform()->position, (Vector2{0, 80}));

    // The steps come back in reverse order: the copy placed by id, the copy from the double-click,
    // then the prefab itself. A copy of two entities is still one step.
    store->undo();
    EXPECT_EQ(entityCount(), before + 2);
    store->undo();
    EXPECT_EQ(entityCount(), before);
    store->undo();
    EXPECT_EQ(prefabCount(), 0u);
    EXPECT_TRUE(panel->showsEmptyNotice());
}

TEST_F(PrefabsPanelTest, CardsDragTheirPrefabIdAndRenameWithoutRebuildingTheList) {
    store->selectEntity(crate);
    const PrefabPtr prefab = store->createPrefabFromSelection();
    const QModelIndex card = panel->model()->index(0);
    // Qt hands the caller ownership of the object from mimeData, so the unique_ptr frees it.
    std::unique_ptr<QMimeData> data(panel->model()->mimeData({card}));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data(PrefabsModel::kPrefabMimeType).toStdString(), prefab->id);
    EXPECT_EQ(card.data(PrefabsModel::CountTextRole).toString(), "1 object");

    // A model reset makes a view drop its open editor and its current item, so the count is taken
    // before the rename and compared after it.
    const int resets = panel->model()->resets();
    panel->startRename(prefab->id);
    EXPECT_NE(panel->list()->findChild<QLineEdit*>(), nullptr) << "the name editor opens on the card";
    // The name goes through setData, the call an item view's editor makes on commit, and the model
    // passes it on to the store.
    ASSERT_TRUE(panel->model()->setData(panel->model()->index(0), QStringLiteral("Wooden Crate")));
    EXPECT_EQ(store->getState().project->prefabs.front()->name, "Wooden Crate");
    EXPECT_EQ(panel->model()->index(0).data().toString(), "Wooden Crate");
    EXPECT_EQ(panel->model()->resets(), resets);
    store->undo();
    EXPECT_EQ(panel->model()->index(0).data().toString(), "Crate");
}

TEST_F(PrefabsPanelTest, DeletingKeepsInstancesLinkedAndUndoBringsThePrefabBack) {
    store->selectEntity(player);
    const PrefabPtr prefab = store->createPrefabFromSelection();
    const std::string instance = *store->instantiatePrefab(prefab->id, Vector2{10, 20});
    panel->remove(prefab->id);
    EXPECT_EQ(prefabCount(), 0u);
    // This points into the scene held by the store, so it is read before the undo below changes
    // that state.
    const EntityData* placed = store->getState().activeScene()->findEntity(instance);
    ASSERT_NE(placed, nullptr);
    ASSERT_TRUE(placed->prefab);
    // The instance keeps the id of a prefab that the project no longer lists, so code following
    // this link has to cope with finding nothing.
    EXPECT_EQ(placed->prefab->prefabId, prefab->id);
    store->undo();
    EXPECT_EQ(prefabCount(), 1u);
}

} // namespace
} // namespace zantu::editor
