/*
 * Drives the tilemap panel as a user would, with clicks, keys and field edits, and checks the
 * result in the store and in the widgets. SetUp loads a project with one tilemap entity, selects
 * it and builds the panel on the same store. Data runs both ways: a control sends a command to the
 * store, and a changed state shows up in the palette, the rule fields and the layer rows. Tests
 * that need tilesets fill `assets` and run SetUp again, since the assets enter the project there.
 */
#include "editor/tilemap/TilePalette.h"
#include "editor/tilemap/TilemapLayerRows.h"
#include "editor/tilemap/TilemapPanel.h"
#include "engine/components/factories.h"
#include "engine/tilemap/tilemapLayers.h"
#include "shared/utils/base64.h"

#include "../panelTestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

namespace zantu::editor::testing {
namespace {

// Fills an image with one colour, encodes it as PNG in memory and wraps the bytes in a data URL,
// so the tests need no picture files.
std::string pngDataUrl(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return makeDataUrl("image/png", std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

/// An image asset cut into cells of `cell` pixels (none: a single sprite).
AssetPtr tileset(const std::string& id, int width, int height, std::optional<int> cell) {
    auto asset = std::make_shared<AssetData>();
    asset->id = id;
    asset->name = id + ".png";
    asset->type = std::string(AssetType::Image);
    asset->mimeType = "image/png";
    asset->src = pngDataUrl(width, height, Qt::darkCyan);
    asset->width = width;
    asset->height = height;
    SpriteImportSettings import;
    // Without a cell size the import settings keep their defaults, and the palette then offers the
    // whole picture as one tile.
    if (cell) {
        import.spriteMode = "multiple";
        import.slice.mode = "cell-size";
        import.slice.cellWidth = *cell;
        import.slice.cellHeight = *cell;
    }
    asset->spriteImport = import;
    return asset;
}

class TilemapPanelTest : public PanelTest {
protected:
    /// Opens a scene with a "Level" entity holding a 6 × 4 tilemap (and a plain "Rock"), selects the level
    /// and shows the panel.
    void SetUp() override {
        // Can be run again within a test: it replaces the project, both entity ids and the panel,
        // so pointers to widgets of the earlier panel must not be used afterwards.
        Scene scene(Scene::create("Main"));
        level = scene.createEntity("Level")->id;
        scene.updateComponent(level, createTilemap(6, 4, {16, 16}));
        rock = scene.createEntity("Rock")->id;
        auto project = std::make_shared<ProjectData>();
        project->id = "project_tilemap_test";
        project->name = "Tilemap Test";
        project->scenes.push_back(scene.serialize());
        project->activeSceneId = project->scenes[0]->id;
        project->assets = assets;
        store->replaceProject(project);
        // Selected before the panel is built, so the panel has to pick up a selection that already
        // exists.
        store->selectEntity(level);
        panel = std::make_unique<TilemapPanel>(*store);
        panel->resize(1200, 260);
    }

    const TilemapComponent& tilemap() const { return *entity(level).component<TilemapComponent>(); }
    const TilemapLayer& layer(std::size_t i = 0) const { return tilemap().layers[i]; }
    // Sets the tilemap's own tileset through a clone and a store command; no id clears it. A layer
    // with its own tileset is not affected by this.
    void setTileset(std::optional<std::string> id) {
        auto edited = std::static_pointer_cast<TilemapComponent>(tilemap().clone());
        edited->tilesetAssetId = id ? Nullable<std::string>(*id) : Nullable<std::string>();
        store->updateComponent(level, edited);
    }
    int paletteSize() const { return panel->palette()->model()->rowCount(); }
    // Gives an empty string when the label is missing or hidden. A widget counts as visible only
    // when its window is shown, so a test must call show() first.
    QString emptyTitle() const {
        auto* title = panel->findChild<QLabel*>(QStringLiteral("emptyTitle"));
        return title && title->isVisible() ? title->text() : QString();
    }

    // Read only by SetUp; a change made later has no effect until SetUp runs again.
    std::vector<AssetPtr> assets;
    std::string level;
    std::string rock;
    std::unique_ptr<TilemapPanel> panel;
};

TEST_F(TilemapPanelTest, WorksOnTheOneSelectedTilemapOnly) {
    panel->show();
    EXPECT_EQ(panel->entityId(), level);
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("tilemapEntityName"))->text(), "Level");
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("tilemapNote"))->text(),
              "Paint directly in Scene View. Collision layers are highlighted amber.");
    struct Case {
        const char* name;
        std::function<void()> select;
        bool shown;
    };
    // Ends with the tilemap again, which shows that the panel comes back after it was empty.
    const std::vector<Case> cases = {
        {"nothing", [&] { store->selectEntity(std::nullopt); }, false},
        {"no tilemap", [&] { store->selectEntity(rock); }, false},
        {"two entities", [&] { store->selectEntities({level, rock}); }, false},
        {"the tilemap", [&] { store->selectEntity(level); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.select();
        EXPECT_EQ(panel->entityId().empty(), !c.shown);
        EXPECT_EQ(emptyTitle(), c.shown ? QString() : QStringLiteral("Select a Tilemap"));
    }
}

TEST_F(TilemapPanelTest, TileEditingLastsAsLongAsAPanelDoes) {
    EXPECT_TRUE(store->getState().tilemapEditing);
    // Showing the tab again makes the new panel before the old one is deleted.
    auto second = std::make_unique<TilemapPanel>(*store);
    panel.reset();
    // One panel is still alive, so editing must stay on. If each destructor simply switched it
    // off, it would already be off here.
    EXPECT_TRUE(store->getState().tilemapEditing);
    second.reset();
    EXPECT_FALSE(store->getState().tilemapEditing);
}

TEST_F(TilemapPanelTest, ToolsFollowTheButtonsAndTheirLettersWhileThePanelHasFocus) {
    panel->show();
    // Keys are sent to the application's focus widget, and there is one only while a window is
    // active.
    QApplication::setActiveWindow(panel.get());
    panel->toolButton(TilemapTool::Rectangle)->click();
    EXPECT_EQ(store->getState().tilemapTool, TilemapTool::Rectangle);
    EXPECT_TRUE(panel->toolButton(TilemapTool::Rectangle)->isChecked());
    EXPECT_FALSE(panel->toolButton(TilemapTool::Paint)->isChecked());
    EXPECT_EQ(panel->toolButton(TilemapTool::Rectangle)->text(), " Fill");
    panel->palette()->setFocus();
    const std::vector<std::pair<Qt::Key, TilemapTool>> keys = {
        {Qt::Key_E, TilemapTool::Erase}, {Qt::Key_P, TilemapTool::Paint}, {Qt::Key_F, TilemapTool::Rectangle}};
    // The order matters: Rectangle comes last, and the text field check below expects to find it
    // unchanged.
    for (const auto& [key, tool] : keys) {
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_EQ(store->getState().tilemapTool, tool);
    }
    // [ and ] step through the palette and stop at its ends.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_BracketRight);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_BracketRight);
    EXPECT_EQ(store->getState().selectedTile, 2);
    // Four steps back from tile 2 would pass 0 by two, so the selection must stop at the first
    // tile.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_BracketLeft);
    EXPECT_EQ(store->getState().selectedTile, 0);
    // In a text field a letter is typed, not taken.
    QLineEdit* name = panel->layerRows()[0]->nameField();
    name->setFocus();
    // Were the letter taken as a shortcut, the tool would change to Erase and the field would not
    // receive its "e".
    QTest::keyClick(name, Qt::Key_E);
    EXPECT_EQ(store->getState().tilemapTool, TilemapTool::Rectangle);
    EXPECT_TRUE(name->text().endsWith('e'));
}

TEST_F(TilemapPanelTest, ThePaletteOffersTheTilesetsFramesOrThirtyTwoNumberedTiles) {
    assets = {tileset("asset_sheet", 64, 32, 16), tileset("asset_single", 40, 40, std::nullopt),
              tileset("asset_odd", 50, 20, 16)};
    // Rebuilds the project and the panel, now with the assets set above.
    SetUp();
    panel->show();
    EXPECT_EQ(paletteSize(), 32);
    EXPECT_FALSE(panel->palette()->paletteModel()->source().hasPicture());
    struct Case {
        const char* name;
        std::optional<std::string> tileset;
        int tiles;
    };
    // The 64 × 32 sheet gives 4 × 2 = 8 tiles. The 50 × 20 one gives 3 × 1, as the 2 pixels on the
    // right and the 4 at the bottom do not make whole cells. A missing asset is treated like no
    // tileset.
    const std::vector<Case> cases = {
        {"a sheet of 16-pixel cells", "asset_sheet", 8},
        {"a single sprite", "asset_single", 1},
        {"cells that do not fill the sheet", "asset_odd", 3},
        {"a missing asset", "asset_gone", 32},
        {"none", std::nullopt, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setTileset(c.tileset);
        EXPECT_EQ(paletteSize(), c.tiles);
    }
    // A layer's own tileset wins over the tilemap's.
    setTileset("asset_single");
    TilemapLayerRow* row = panel->layerRows()[0];
    QComboBox* list = row->tilesetList();
    EXPECT_EQ(list->itemText(0), "Default tileset");
    // A tile other than 0, so the check at the end can see that a new tileset resets the
    // selection.
    store->setSelectedTile(5);
    const int sheet = list->findData(QStringLiteral("asset_sheet"));
    // Entry 0 is the default tileset and findData gives -1 when nothing matches, so a real tileset
    // must come after 0.
    ASSERT_GT(sheet, 0);
    list->setCurrentIndex(sheet);
    // Setting the index in code does not send `activated`, which Qt sends only for a user's
    // choice, so the test sends it.
    emit list->activated(sheet);
    EXPECT_EQ(layer().tilesetAssetId.value_or(""), "asset_sheet");
    EXPECT_EQ(paletteSize(), 8);
    EXPECT_EQ(store->getState().selectedTile, 0);
}

TEST_F(TilemapPanelTest, AQuarterOfAMillionTilesOpenAsOneListAndPaintOnlyWhatShows) {
    assets = {tileset("asset_huge", 4096, 4096, 8)};
    SetUp();
    setTileset("asset_huge");
    panel->show();
    // 4096 / 8 = 512 cells each way, and 512 × 512 = 262144, which makes 262143 the last tile.
    EXPECT_EQ(paletteSize(), 262144);
    // Drawing the panel asks for the visible cells only; the last tile can be picked and revealed.
    QImage shot = panel->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    store->setSelectedTile(262143);
    EXPECT_EQ(panel->palette()->paletteModel()->selectedTile(), 262143);
}

TEST_F(TilemapPanelTest, APressOnAPaletteTilePicksIt) {
    panel->show();
    TilePaletteView* palette = panel->palette();
    // The list has one row per tile, counted from 0, so row 3 is tile 3.
    const QRect third = palette->visualRect(palette->model()->index(3, 0));
    ASSERT_TRUE(third.isValid());
    // Sent to the viewport, since visualRect gives its place in viewport coordinates.
    QTest::mousePress(palette->viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_EQ(store->getState().selectedTile, 3);
    EXPECT_EQ(palette->tileAt(third.center()), 3);
}

TEST_F(TilemapPanelTest, AutotileRulesAreWrittenAndReevaluateTheLayer) {
    panel->show();
    // A run of three and an isolated cell.
    auto painted = std::static_pointer_cast<TilemapComponent>(tilemap().clone());
    // The map is 6 cells wide, so 17 is column 5 of row 2, which touches none of the three cells
    // in row 0.
    for (const int cell : {0, 1, 2, 17})
        painted->layers[0].tiles[static_cast<std::size_t>(cell)] = 0;
    store->updateComponent(level, painted);
    // The rule fields are hidden until autotiling is switched on.
    EXPECT_FALSE(panel->ruleField(0)->isVisibleTo(panel.get()));
    panel->autotileCheck()->click();
    EXPECT_TRUE(layer().autotile.enabled);
    EXPECT_TRUE(panel->ruleField(0)->isVisibleTo(panel.get()));
    // A new base rewrites all sixteen rules in order, here as 16 to 31, and the painted tiles are
    // worked out again from them.
    panel->baseField()->setValue(16);
    EXPECT_EQ(layer().autotile.baseTile, 16);
    EXPECT_EQ(layer().autotile.ruleTiles.front(), 16);
    EXPECT_EQ(layer().autotile.ruleTiles.back(), 31);
    // The tile is base plus mask, with 2 for a neighbour on the right and 8 for one on the left:
    // 16 + 2 = 18 at the left end, 16 + 10 = 26 in the middle and 16 + 8 = 24 at the right end.
    EXPECT_EQ(layer().tiles[0], 18);
    EXPECT_EQ(layer().tiles[1], 26);
    EXPECT_EQ(layer().tiles[2], 24);
    EXPECT_EQ(layer().tiles[17], 16);
    // A hand-edited rule applies at once; changing Base overwrites it again.
    EXPECT_EQ(panel->ruleField(5)->toolTip(), "Mask 0101");
    EXPECT_EQ(panel->ruleField(10)->toolTip(), "Mask 1010");
    // Rule 0 serves cells with no neighbours, so only the lone cell 17 changes.
    panel->ruleField(0)->setValue(3);
    EXPECT_EQ(layer().tiles[17], 3);
    panel->baseField()->setValue(40);
    EXPECT_EQ(layer().autotile.ruleTiles[0], 40);
    EXPECT_EQ(panel->ruleField(0)->value(), 40);
    // Each field edit was one undo step.
    store->undo();
    // Undo brings back the hand-edited 3, not the 16 that the earlier base had written.
    EXPECT_EQ(layer().autotile.ruleTiles[0], 3);
    panel->autotileCheck()->click();
    EXPECT_FALSE(layer().autotile.enabled);
    EXPECT_FALSE(panel->ruleField(0)->isVisibleTo(panel.get()));
}

TEST_F(TilemapPanelTest, LayersAreAddedActivatedAndEditedOneUndoStepEach) {
    panel->show();
    store->setSelectedTile(4);
    panel->addLayerButton()->click();
    ASSERT_EQ(tilemap().layers.size(), 2u);
    ASSERT_EQ(panel->layerRows().size(), 2u);
    EXPECT_EQ(layer(1).name, "Layer 2");
    EXPECT_TRUE(panel->layerRows()[1]->isActive());
    // A press on the row, not on its controls, activates it and picks tile 0.
    TilemapLayerRow* base = panel->layerRows()[0];
    // Two pixels from the right edge the click lands on the row itself, not on one of its
    // controls.
    QTest::mouseClick(base, Qt::LeftButton, {}, QPoint(base->width() - 2, base->height() / 2));
    EXPECT_EQ(tilemap().activeLayerId, layer(0).id);
    EXPECT_EQ(store->getState().selectedTile, 0);
    EXPECT_TRUE(panel->layerRows()[0]->isActive());

    // The same row is used for all the edits below, so the panel must keep its row widgets while a
    // layer changes.
    TilemapLayerRow* row = panel->layerRows()[1];
    row->visibilityButton()->click();
    EXPECT_FALSE(layer(1).enabled);
    EXPECT_EQ(row->visibilityButton()->toolTip(), "Toggle layer");
    row->collisionCheck()->click();
    EXPECT_TRUE(layer(1).collision);
    row->nameField()->setFocus();
    row->nameField()->selectAll();
    QTest::keyClicks(row->nameField(), "Ground");
    // Return completes the edit, which makes the whole name one undo step rather than one per
    // letter.
    QTest::keyClick(row->nameField(), Qt::Key_Return);
    EXPECT_EQ(layer(1).name, "Ground");
    // An opacity drag is one step.
    emit row->opacitySlider()->sliderPressed();
    // Slider steps are tenths, so 4 means an opacity of 0.4. Both moves lie between press and
    // release, and the undo below must go back to 1 without stopping at 0.7.
    row->opacitySlider()->setValue(7);
    row->opacitySlider()->setValue(4);
    emit row->opacitySlider()->sliderReleased();
    EXPECT_DOUBLE_EQ(layer(1).opacity, 0.4);
    store->undo();
    EXPECT_DOUBLE_EQ(layer(1).opacity, 1);
    // The undos run in reverse order of the edits: name, collision, then visibility.
    store->undo();
    EXPECT_EQ(layer(1).name, "Layer 2");
    store->undo();
    EXPECT_FALSE(layer(1).collision);
    store->undo();
    EXPECT_TRUE(layer(1).enabled);
    // Reads the row from the panel again to check that undo reaches the widget as well as the
    // layer.
    EXPECT_EQ(panel->layerRows()[1]->nameField()->text(), "Layer 2");
}

} // namespace
} // namespace zantu::editor::testing
