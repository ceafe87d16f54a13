// The asset browser panel: drops, removal, the empty states, the marquee and the dialogs it opens.
#include "editor/assets/AssetBrowserPanel.h"
#include "editor/assets/AssetCollectionView.h"
#include "editor/assets/AssetDialogs.h"
#include "editor/assets/assetDrag.h"
#include "engine/assets/assetKinds.h"

#include "assetTestSupport.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <memory>

namespace zantu::editor {
namespace {

// Puts a real panel in a shown window of fixed size, because several tests depend on tile
// positions, visibility and events delivered to widgets.
class AssetBrowserPanelTest : public testing::AssetTest {
protected:
    void SetUp() override {
        // The base set-up comes first, since the panel is built on its `store`.
        AssetTest::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(1200, 700);
        panel = new AssetBrowserPanel(*store, window.get());
        panel->resize(1200, 700);
        window->show();
    }

    // Sets the selection directly in the model, so tests about other actions do not depend on
    // mouse clicks.
    void select(const std::vector<std::string>& ids) {
        panel->model().editSelection([&](AssetSelection& s) { s.set(ids); });
    }

    std::unique_ptr<QWidget> window;
    // Owned by `window` as its Qt parent, so it must not be deleted here.
    AssetBrowserPanel* panel = nullptr;
};

// c.json is left out of the drag and shows that only the listed assets move.
TEST_F(AssetBrowserPanelTest, DroppingTwoSelectedAssetsOnAFolderMovesBoth) {
    const std::string target = folder("Target");
    const std::string a = dataAsset("a.json");
    const std::string b = dataAsset("b.json");
    const std::string c = dataAsset("c.json");
    std::unique_ptr<QMimeData> data(makeAssetDragData({a, b}, a));
    EXPECT_TRUE(dropIntoFolder(*store, *data, target));
    EXPECT_EQ(asset(a)->folderId, target);
    EXPECT_EQ(asset(b)->folderId, target);
    EXPECT_FALSE(asset(c)->folderId);
    // The plain-text form alone carries the list too.
    auto text = std::make_unique<QMimeData>();
    // The text form is a prefix followed by a JSON array of ids, and it must be readable without
    // the other drag data.
    text->setText(QStringLiteral("zantu-assets:[\"%1\"]").arg(QString::fromStdString(c)));
    EXPECT_EQ(draggedAssetIds(*text), std::vector<std::string>{c});
}

// Compares the project pointer and not its contents, so even replacing the project with an equal
// copy would fail. Both a drop on the subfolder and one on the folder itself must leave it alone.
TEST_F(AssetBrowserPanelTest, AFolderDroppedOnItsOwnSubfolderDoesNothing) {
    const std::string outer = folder("Outer");
    const std::string inner = folder("Inner", outer);
    const ProjectPtr before = store->getState().project;
    std::unique_ptr<QMimeData> data(makeFolderDragData(outer));
    dropIntoFolder(*store, *data, inner);
    dropIntoFolder(*store, *data, outer);
    EXPECT_EQ(store->getState().project, before);
    // Onto a sibling it moves.
    const std::string other = folder("Other");
    dropIntoFolder(*store, *data, other);
    const auto& folders = *store->getState().project->assetFolders;
    const auto moved = std::find_if(folders.begin(), folders.end(), [&](const auto& f) { return f->id == outer; });
    EXPECT_EQ((*moved)->parentId, other);
}

// The open folder is Sprites but the drop goes to its parent's entry, so the import must follow
// the drop target and not the folder on show.
TEST_F(AssetBrowserPanelTest, FilesDroppedOnABreadcrumbEntryImportThere) {
    const std::string art = folder("Art");
    const std::string sprites = folder("Sprites", art);
    panel->model().setFolder(sprites);
    const QList<QToolButton*> entries = panel->breadcrumbEntries();
    // The trail is the root, Art and Sprites, which makes entry 1 the one for Art.
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[1]->text(), "Art");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("level.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"tiles\": []}");
    // Closing writes the buffered text to disk before the import opens the file by its path.
    file.close();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    // The enter event comes before the drop, as in a real drag. sendEvent returns after the event
    // is handled, so the results can be checked at once.
    QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(entries[1], &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent dropEvent(QPointF(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(entries[1], &dropEvent);
    const auto& assets = store->getState().project->assets;
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_EQ(assets[0]->name, "level.json");
    EXPECT_EQ(assets[0]->folderId, art);
}

// One valid file and one too large are imported together: the valid one must not get in either,
// and the console names the file at fault.
TEST_F(AssetBrowserPanelTest, AnOversizedFileFailsTheImportBeforeItIsRead) {
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("small.json"));
    const QString big = dir.filePath(QStringLiteral("big.json"));
    for (const QString& path : {small, big}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{}");
        if (path == big) {
            // Growing the file by resize gives it a length one byte over the limit without
            // building that much data in memory.
            ASSERT_TRUE(file.resize(static_cast<qint64>(kMaxAssetBytes) + 1));
        }
    }
    importFilesInto(*store, {small, big}, std::nullopt);
    EXPECT_TRUE(store->getState().project->assets.empty());
    EXPECT_EQ(store->getState().consoleEntries->back()->message, "big.json exceeds the 64 MB asset limit");
}

// removeAssets acts on the whole selection when the given asset is part of it, and on that asset
// alone otherwise. The test goes through both cases.
TEST_F(AssetBrowserPanelTest, RemoveOnAnUnselectedAssetRemovesOnlyIt) {
    const std::string a = dataAsset("a.json");
    const std::string b = dataAsset("b.json");
    const std::string c = dataAsset("c.json");
    select({a, b});
    EXPECT_TRUE(panel->removeButton()->isVisibleTo(panel));
    EXPECT_EQ(panel->removeButton()->text(), "Remove (2)");
    panel->removeAssets(c);
    EXPECT_EQ(asset(c), nullptr);
    EXPECT_NE(asset(a), nullptr);
    EXPECT_NE(asset(b), nullptr);
    // Selected again so that the second half does not rely on what the first removal left
    // selected.
    select({a, b});
    panel->removeAssets(a);
    EXPECT_EQ(asset(a), nullptr);
    EXPECT_EQ(asset(b), nullptr);
    EXPECT_FALSE(panel->removeButton()->isVisibleTo(panel));
    store->undo();
    EXPECT_NE(asset(a), nullptr) << "several assets go in one undo step";
    EXPECT_NE(asset(b), nullptr);
}

// An empty project and a filter without matches need different texts, and the title must be empty
// as soon as a row is listed. "HER" also shows that case is ignored.
TEST_F(AssetBrowserPanelTest, EmptyAndNoMatchTexts) {
    EXPECT_EQ(panel->emptyTitle(), "Drop assets here");
    dataAsset("hero.json");
    EXPECT_TRUE(panel->emptyTitle().isEmpty());
    panel->filterField()->setText(QStringLiteral("villain"));
    EXPECT_EQ(panel->emptyTitle(), "No matching assets");
    panel->filterField()->setText(QStringLiteral("HER"));
    EXPECT_TRUE(panel->emptyTitle().isEmpty());
}

TEST_F(AssetBrowserPanelTest, ContextMenuSectionsFollowWhatWasClicked) {
    const std::string art = folder("Art");
    const std::string sheet = image("sheet.png", 8, 8);
    // Collects the titled separators as section names, then deletes the menu. Each menu may
    // therefore be passed only once and not used afterwards.
    const auto sections = [](QMenu* menu) {
        QStringList titles;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() && !action->text().isEmpty()) {
                titles << action->text();
            }
        }
        delete menu;
        return titles;
    };
    // Row -1 stands for a click on the background, where only the creation entries make sense.
    EXPECT_EQ(sections(panel->makeContextMenu(-1)), QStringList{"Create"});
    EXPECT_EQ(sections(panel->makeContextMenu(panel->model().rowOf(art))), (QStringList{"Create", "Folder"}));
    select({sheet});
    EXPECT_EQ(sections(panel->makeContextMenu(panel->model().rowOf(sheet))),
              (QStringList{"Create", "Sprite", "Animation", "Asset"}));
}

TEST_F(AssetBrowserPanelTest, MarqueeSelectsTheTilesItCrossesAfterFourPixels) {
    // Six assets and no folders make row numbers and positions in the listed ids the same, which
    // the checks at the end rely on.
    for (int i = 0; i < 6; ++i) {
        dataAsset("data" + std::to_string(i) + ".json");
    }
    AssetCollectionView* view = panel->collection();
    // Lets the event loop run so that the view has laid out its tiles before their rectangles are
    // read.
    QTest::qWait(10);
    const QRect first = view->visualRect(panel->model().index(0));
    const QRect third = view->visualRect(panel->model().index(2));
    // Starts to the right of the third tile and below the first row. Dragging to the middle of the
    // third tile then crosses the third and fourth tiles but not the first two.
    const QPoint start(third.right() + 200, first.bottom() + 30);
    ASSERT_LT(view->indexAt(start).row(), 0) << "the marquee starts on the background";
    QWidget* viewport = view->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, start);
    // A move of 3 pixels stays below the threshold. Move events carry the held button in the
    // buttons argument, as no button changes during a move.
    QMouseEvent small(QEvent::MouseMove, QPointF(start + QPoint(-3, 0)), viewport->mapToGlobal(start),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &small);
    EXPECT_FALSE(view->marquee()) << "not before 4 pixels";
    const QPoint end(third.center().x(), first.center().y());
    QMouseEvent move(QEvent::MouseMove, QPointF(end), viewport->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    ASSERT_TRUE(view->marquee());
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, end);
    const auto listed = panel->model().listedAssetIds();
    EXPECT_TRUE(panel->model().selection().contains(listed[2]));
    EXPECT_TRUE(panel->model().selection().contains(listed[3]));
    EXPECT_FALSE(panel->model().selection().contains(listed[1]));
    EXPECT_FALSE(panel->model().selection().contains(listed[0]));
}

TEST_F(AssetBrowserPanelTest, FolderDialogCreatesInTheCurrentFolder) {
    const std::string art = folder("Art");
    panel->model().setFolder(art);
    panel->openFolderDialog();
    // The dialogs have no meta-object of their own, so they are found by name.
    auto* dialog = static_cast<FolderDialog*>(window->findChild<QWidget*>(QStringLiteral("folderDialog")));
    // Guards the uses below, as findChild returns null when no such dialog is open. The cast
    // itself is unchecked, so the object name must belong to this dialog type.
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->nameField()->text(), "New Folder");
    // The suggested name starts fully selected, so typing replaces it.
    EXPECT_EQ(dialog->nameField()->selectedText(), "New Folder");
    // A name of spaces alone counts as empty and must block the confirm button.
    dialog->nameField()->setText(QStringLiteral("   "));
    EXPECT_FALSE(dialog->confirmButton()->isEnabled());
    dialog->nameField()->setText(QStringLiteral("Enemies"));
    dialog->confirm();
    // Art is the open folder, so a single row shows that the new folder was created inside it and
    // not at the root.
    ASSERT_EQ(panel->model().rowCount(), 1);
    EXPECT_EQ(panel->model().index(0).data().toString(), "Enemies");
}

TEST_F(AssetBrowserPanelTest, PhysicsMaterialEditsGoThroughTheStoreClamped) {
    const std::string id = store->createPhysicsMaterial();
    panel->openMaterialEditor(id);
    auto* dialog =
        static_cast<PhysicsMaterialDialog*>(window->findChild<QWidget*>(QStringLiteral("physicsMaterialDialog")));
    ASSERT_NE(dialog, nullptr);
    dialog->frictionField()->setValue(0.8);
    dialog->nameField()->setText(QStringLiteral("Ice"));
    // QLineEdit emits textEdited for user edits but not for setText, so the signal is sent by hand
    // to act as typing.
    Q_EMIT dialog->nameField()->textEdited(QStringLiteral("Ice"));
    EXPECT_DOUBLE_EQ(asset(id)->physicsMaterial->friction, 0.8);
    // The stored name carries the ".physics" ending, although the field was given only "Ice".
    EXPECT_EQ(asset(id)->name, "Ice.physics");
    store->undo();
    EXPECT_EQ(dialog->nameField()->text(), "New Material 1") << "the dialog follows undo";
}

} // namespace
} // namespace zantu::editor

namespace zantu::editor {
namespace {

// Sends the drag through the view's viewport, so unlike the direct call to dropIntoFolder it also
// covers finding the folder tile under the pointer.
TEST_F(AssetBrowserPanelTest, AnAssetTileDroppedOnAFolderTileMovesIntoIt) {
    const std::string art = folder("Art");
    const std::string sheet = image("sheet.png", 8, 8);
    AssetCollectionView* view = panel->collection();
    QTest::qWait(10);
    // Read after the wait, when the layout gives the folder tile its real place; the row is looked
    // up by id, so the order of tiles does not matter.
    const QPoint at = view->visualRect(panel->model().index(panel->model().rowOf(art))).center();
    std::unique_ptr<QMimeData> data(makeAssetDragData({sheet}, sheet));
    // Enter, move and drop all use the same point, in the order Qt delivers them during a drag.
    QDragEnterEvent enter(at, Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &move);
    QDropEvent drop(QPointF(at), Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &drop);
    EXPECT_EQ(asset(sheet)->folderId, art);
}

} // namespace
} // namespace zantu::editor
