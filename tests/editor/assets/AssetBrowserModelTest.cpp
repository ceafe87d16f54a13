// The browser's listing, its model over the store and its selection rules.
#include "editor/assets/AssetBrowserModel.h"
#include "editor/assets/AssetCollectionView.h"
#include "editor/assets/AssetSelection.h"
#include "editor/assets/assetListing.h"

#include "assetTestSupport.h"

#include <QSignalSpy>

namespace zantu::editor {
namespace {

// Compares the browser's rows as shown text, from top to bottom, so an expected list checks the
// order of the rows as well as which ones are present.
class AssetBrowserModelTest : public testing::AssetTest {
protected:
    std::vector<QString> names(const AssetBrowserModel& model) const {
        std::vector<QString> rows;
        for (int row = 0; row < model.rowCount(); ++row) {
            rows.push_back(model.index(row).data().toString());
        }
        return rows;
    }
};

// The same word is spread over the root, a folder, a nested folder and a sibling folder, so each
// expected list shows how far the filter reaches.
TEST_F(AssetBrowserModelTest, AFilterInsideAFolderCoversItsSubtreeAndAtTheRootEverything) {
    const std::string art = folder("Art");
    const std::string heroes = folder("Heroes", art);
    const std::string audio = folder("Audio");
    dataAsset("hero.json");
    dataAsset("hero-art.json", art);
    dataAsset("hero-deep.json", heroes);
    dataAsset("hero-sound.json", audio);
    dataAsset("villain.json", art);

    AssetBrowserModel model(*store);
    // Spaces around the word and its upper case must not matter. "Heroes" matches as a folder,
    // while "Art" and "Audio" do not.
    model.setFilterText(QStringLiteral("  HERO "));
    EXPECT_EQ(names(model), (std::vector<QString>{"Heroes", "hero.json", "hero-art.json", "hero-deep.json",
                                                  "hero-sound.json"}));
    // Inside Art, hero.json and hero-sound.json drop out because they lie outside its subtree,
    // while hero-deep.json is found one level further down.
    model.setFolder(art);
    model.setFilterText(QStringLiteral("hero"));
    EXPECT_EQ(names(model), (std::vector<QString>{"Heroes", "hero-art.json", "hero-deep.json"}));
    // Without a filter only the direct contents remain: hero-deep.json goes back into Heroes and
    // villain.json appears.
    model.setFilterText(QString());
    EXPECT_EQ(names(model), (std::vector<QString>{"Heroes", "hero-art.json", "villain.json"}));
}

TEST_F(AssetBrowserModelTest, KindFiltersCountsAndCaptions) {
    const std::string art = folder("Art");
    folder("Sub", art);
    image("hero.png", 4, 4, art);
    dataAsset("level.json", art);
    AssetBrowserModel model(*store);
    ASSERT_EQ(model.rowCount(), 1);
    // Art holds Sub, hero.png and level.json. Under the sprite filter level.json no longer counts
    // but the folder still does, which gives 2.
    EXPECT_EQ(model.index(0).data(AssetBrowserModel::CaptionRole).toString(), "3 items");
    model.setKindFilter(AssetKindFilter::Sprites);
    EXPECT_EQ(model.index(0).data(AssetBrowserModel::CaptionRole).toString(), "2 items");
    model.setFolder(art);
    EXPECT_EQ(names(model), (std::vector<QString>{"Sub", "hero.png"}));
    EXPECT_EQ(model.index(0).data(AssetBrowserModel::CaptionRole).toString(), "0 items");
    EXPECT_TRUE(model.index(1).data(AssetBrowserModel::CaptionRole).toString().startsWith("image / "));
    EXPECT_EQ(itemCountText(1), "1 item");

    // The values sit on both sides of each limit. Kilobytes are rounded to whole numbers, so 1535
    // bytes (1.499 KB) give 1 and 1536 (1.5 KB) give 2. The unit follows the byte count before
    // rounding, so 1048575 reads "1024 KB" and one byte more reads "1.0 MB".
    const std::pair<double, const char*> sizes[] = {
        {0, "0 B"}, {1023, "1023 B"}, {1024, "1 KB"}, {1535, "1 KB"}, {1536, "2 KB"}, {1048575, "1024 KB"},
        {1048576, "1.0 MB"}, {1572864, "1.5 MB"},
    };
    for (const auto& [bytes, text] : sizes) {
        EXPECT_EQ(assetSizeText(bytes), QString::fromLatin1(text)) << bytes;
    }
}

// One asset gathers its fields step by step, so each check also shows which state wins over those
// set before.
TEST_F(AssetBrowserModelTest, ExternalStatesAndTooltips) {
    AssetData asset;
    EXPECT_EQ(assetTooltip(asset), "Drag this asset into the Scene View");
    EXPECT_TRUE(externalStateText(asset).isEmpty());
    asset.sourcePath = "assets/hero.png";
    EXPECT_EQ(externalStateText(asset), "External · assets/hero.png");
    EXPECT_EQ(assetTooltip(asset), "assets/hero.png");
    asset.sourceChanged = true;
    EXPECT_EQ(externalStateText(asset), "Changed · assets/hero.png");
    // `sourceChanged` is still set here: a missing source takes precedence over a changed one.
    asset.missing = true;
    EXPECT_EQ(externalStateText(asset), "Missing · assets/hero.png");
    EXPECT_EQ(assetTooltip(asset), "Missing source: assets/hero.png");
}

TEST_F(AssetBrowserModelTest, EditsChangeRowsNotTheWholeModel) {
    const std::string a = dataAsset("a.json");
    dataAsset("b.json");
    AssetBrowserModel model(*store);
    // The spies are attached after the model has filled itself, so they count only signals caused
    // by the edits below.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    const std::string c = dataAsset("c.json");
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(names(model), (std::vector<QString>{"a.json", "b.json", "c.json"}));
    store->deleteAsset(a);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(names(model), (std::vector<QString>{"b.json", "c.json"}));
    const std::string sub = folder("Sub");
    EXPECT_EQ(names(model), (std::vector<QString>{"Sub", "b.json", "c.json"}));
    store->moveAssetsToFolder(std::vector{c}, sub);
    EXPECT_EQ(names(model), (std::vector<QString>{"Sub", "b.json"}));
    EXPECT_EQ(model.index(0).data(AssetBrowserModel::CaptionRole).toString(), "1 item");
    EXPECT_GE(changed.count(), 1) << "the folder's count changed in place";
    // The three undos take back the move, the new folder and the deletion of a.json, in that
    // order. The creation of c.json stays, and a.json returns to its old first place.
    store->undo();
    store->undo();
    store->undo();
    EXPECT_EQ(names(model), (std::vector<QString>{"a.json", "b.json", "c.json"}));
    // A reset would make attached views drop their state, so the whole series of edits has to work
    // with row signals alone.
    EXPECT_EQ(resets.count(), 0);
}

TEST_F(AssetBrowserModelTest, ChangingFolderOrKindClearsTheSelection) {
    const std::string art = folder("Art");
    const std::string a = dataAsset("a.json");
    AssetBrowserModel model(*store);
    // Asserts that something is selected first; otherwise the checks for an empty selection would
    // pass without proving anything.
    const auto select = [&] {
        model.editSelection([&](AssetSelection& s) { s.click(a, false, false, model.listedAssetIds()); });
        ASSERT_EQ(model.selection().size(), 1u);
    };
    select();
    model.setFolder(art);
    EXPECT_TRUE(model.selection().empty());
    // Back to the root, because a.json is listed there and the click works on the listed ids.
    model.setFolder(std::nullopt);
    select();
    model.setKindFilter(AssetKindFilter::Data);
    EXPECT_TRUE(model.selection().empty());
    EXPECT_FALSE(model.selection().anchor());
    // The open folder is removed: the browser returns to the root.
    model.setFolder(art);
    store->deleteAssetFolder(art);
    EXPECT_FALSE(model.folder());
}

// The two flags of click are Ctrl and Shift, in that order. The steps build on each other, so
// changing one changes what the later ones expect.
TEST(AssetSelection, ClicksTogglesAndRanges) {
    const std::vector<std::string> listed{"a", "b", "c", "d", "e", "f"};
    AssetSelection selection;
    selection.click("c", false, false, listed);
    // The range runs from the anchor c to a and keeps that direction, hence c, b, a; the anchor
    // stays at c.
    selection.click("a", false, true, listed);
    EXPECT_EQ(selection.ids(), (std::vector<std::string>{"c", "b", "a"})) << "Shift from the third to the first";
    EXPECT_EQ(selection.anchor(), "c");
    // Ctrl also moves the anchor to e. If it stayed at c, the next range up to f would bring in d.
    selection.click("e", true, false, listed);
    selection.click("f", true, true, listed);
    EXPECT_EQ(selection.ids(), (std::vector<std::string>{"c", "b", "a", "e", "f"})) << "Ctrl+Shift adds a range";
    // b leaves the selection but still becomes the anchor, which the Shift click on d then starts
    // from.
    selection.click("b", true, false, listed);
    EXPECT_EQ(selection.ids(), (std::vector<std::string>{"c", "a", "e", "f"})) << "Ctrl toggles";
    selection.click("d", false, true, listed);
    EXPECT_EQ(selection.ids(), (std::vector<std::string>{"b", "c", "d"})) << "Shift replaces from the anchor b";
    selection.click("d", false, false, listed);
    EXPECT_EQ(selection.ids(), (std::vector<std::string>{"d"}));
    // d was both the only selected id and the anchor, so both go when only a may stay.
    selection.keepOnly(std::vector<std::string>{"a"});
    EXPECT_TRUE(selection.empty());
    EXPECT_FALSE(selection.anchor());
}

// The cases fit half the depth, rounded up and capped: 3 gives 2, 35 gives 18, and 38 would give
// 19 but stays at 18.
TEST(AssetCollectionView, EdgeScrollStepGrowsWithDepthUpTo18) {
    const std::pair<int, int> cases[] = {{1, 1}, {2, 1}, {3, 2}, {10, 5}, {35, 18}, {38, 18}};
    for (const auto& [depth, step] : cases) {
        EXPECT_EQ(AssetCollectionView::edgeScrollStep(depth), step) << depth;
    }
}

} // namespace
} // namespace zantu::editor
