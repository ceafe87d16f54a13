// The sprite editor's working copy and its dialog: slicing, frame edits, Apply and Cancel.
#include "editor/assets/SpriteEditorSession.h"
#include "editor/assets/SpriteImportDialog.h"
#include "shared/types/components/sprite.h"

#include "assetTestSupport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>

namespace zantu::editor {
namespace {

// Builds on the store-backed asset fixture with an image that already has frames, and with a way
// to compare frames by id and order instead of by pointer.
class SpriteEditorTest : public testing::AssetTest {
protected:
    /// A 160 × 32 sheet sliced into five 32 × 32 frames; returns the image id.
    std::string sheetWithFiveFrames() {
        const std::string id = image("hero.png", 160, 32);
        // The session edits its own copy of the image's settings and frames. The store sees
        // nothing until apply() is called with it.
        SpriteEditorSession session(*store->getState().project, id);
        session.settings.spriteMode = "multiple";
        session.settings.slice.mode = "cell-size";
        // The settings must be in place first, because gridFrames() cuts by them: 160 / 32 gives
        // five columns and 32 / 32 one row. takeSlice() then makes the result the session's
        // working frames.
        session.takeSlice(session.gridFrames());
        session.apply(*store);
        return id;
    }

    std::vector<std::string> ids(const std::vector<AssetPtr>& assets) const {
        std::vector<std::string> out;
        for (const AssetPtr& a : assets) {
            out.push_back(a->id);
        }
        return out;
    }
};

TEST_F(SpriteEditorTest, GridSlicingByCellSizeNamesFramesAfterTheImage) {
    const std::string id = sheetWithFiveFrames();
    const auto frames = framesOf(id);
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(frames[0]->name, "hero_0");
    // Frames run left to right from index 0, so the fifth starts at 4 × 32 = 128.
    EXPECT_EQ(frames[4]->spriteFrame->rect.x, 128);
    EXPECT_EQ(asset(id)->spriteImport->spriteMode, "multiple");
}

TEST_F(SpriteEditorTest, ApplyingThreeManualFramesOverFiveKeepsTheFirstIdsAndClearsReferencesToTheRest) {
    const std::string id = sheetWithFiveFrames();
    // Taken before any edit, so that the checks can tell which records were kept, which were
    // removed and what undo brings back.
    const std::vector<std::string> before = ids(framesOf(id));
    // A sprite shows the fifth frame, which applying removes.
    const std::string sprite = store->createSpriteEntity(before[4], {0, 0});

    SpriteEditorSession session(*store->getState().project, id);
    ASSERT_EQ(session.frames().size(), 5u);
    session.settings.slice.mode = "manual";
    // Deleting moves the selection to the previous frame, so the two calls remove index 4 and then
    // index 3, leaving the first three frames.
    session.select(4);
    session.deleteSelected();
    session.deleteSelected();
    session.setName(0, "idle");
    session.sliceManual();
    ASSERT_EQ(session.frames().size(), 3u);
    // Surplus frames are the stored ones beyond the new count. With five stored and three in the
    // session, the ids at positions 3 and 4 are left over.
    EXPECT_EQ(session.surplusFrameIds(), (std::vector<std::string>{before[3], before[4]}));
    session.apply(*store);

    const auto after = framesOf(id);
    // Ids are reused by position, so references to the first three frames stay valid even when a
    // frame is renamed.
    EXPECT_EQ(ids(after), (std::vector<std::string>{before[0], before[1], before[2]}));
    EXPECT_EQ(after[0]->name, "idle");
    EXPECT_EQ(after[1]->name, "hero_1");
    const auto* renderer = entity(sprite).component<SpriteRendererComponent>();
    ASSERT_TRUE(renderer);
    EXPECT_FALSE(renderer->assetId) << "the removed frame left no reference behind";

    // Apply is one undo step.
    store->undo();
    // A single undo must restore both the removed frames, under their old ids, and the sprite's
    // reference to the fifth one.
    EXPECT_EQ(ids(framesOf(id)), before);
    EXPECT_EQ(entity(sprite).component<SpriteRendererComponent>()->assetId, before[4]);
}

TEST_F(SpriteEditorTest, TypedAndDraggedFrameValuesStayInsideTheImage) {
    const std::string id = image("sheet.png", 100, 50);
    SpriteEditorSession session(*store->getState().project, id);
    session.addFrame();
    ASSERT_EQ(session.frames().size(), 1u);
    // The new frame is 64 wide, which fits the 100 pixel width, but its height stops at the
    // image's 50.
    EXPECT_EQ(session.frames()[0].rect.width, 64);
    EXPECT_EQ(session.frames()[0].rect.height, 50);
    struct Case {
        SpriteFrameRect typed;
        SpriteFrameRect kept;
    };
    // Values are rounded, the corner is brought inside the image, and the size is then cut to the
    // room left, never below 1. In the second case 95.4 becomes 95, leaving 100 - 95 = 5 of the
    // typed width 30. In the third, the corner stops at 99, 49 so that a 1 × 1 frame still fits.
    const Case cases[] = {
        {{{}, -5, -5, 10, 10}, {{}, 0, 0, 10, 10}},
        {{{}, 95.4, 10, 30, 10}, {{}, 95, 10, 5, 10}},
        {{{}, 500, 500, 0, 0}, {{}, 99, 49, 1, 1}},
        {{{}, 10.6, 0, 1000, 1000}, {{}, 11, 0, 89, 50}},
    };
    for (const Case& c : cases) {
        session.setRect(0, c.typed);
        const SpriteFrameRect& r = session.frames()[0].rect;
        EXPECT_EQ((std::array{r.x, r.y, r.width, r.height}),
                  (std::array{c.kept.x, c.kept.y, c.kept.width, c.kept.height}))
            << c.typed.x << "," << c.typed.y << " " << c.typed.width << "×" << c.typed.height;
    }
    session.setRect(0, {{}, 0, 0, 40, 20});
    // Moving keeps the size and limits the corner instead: a frame 40 wide in a 100 wide image can
    // start no further right than 60.
    session.moveFrame(0, 80.7, -3);
    EXPECT_EQ(session.frames()[0].rect.x, 60);
    EXPECT_EQ(session.frames()[0].rect.y, 0);
    // Resizing keeps the corner and limits the size: 0.2 is raised to 1, and 99 drops to the 50
    // rows available from y = 0.
    session.resizeFrame(0, 0.2, 99);
    EXPECT_EQ(session.frames()[0].rect.width, 1);
    EXPECT_EQ(session.frames()[0].rect.height, 50);
    // Each pivot axis is limited to 0..1 on its own, as a fraction of the frame and not in pixels.
    session.setPivot(0, {1.5, -2});
    EXPECT_EQ(session.frames()[0].pivot, (Vector2{1, 0}));
}

TEST_F(SpriteEditorTest, FrameListButtons) {
    const std::string id = image("walk.png", 32, 32);
    SpriteEditorSession session(*store->getState().project, id);
    EXPECT_EQ(session.selected(), -1);
    session.addFrame();
    session.addFrame();
    EXPECT_EQ(session.names(), (std::vector<std::string>{"walk_0", "walk_1"}));
    session.select(0);
    // The copy goes to the end of the list and becomes the selection, hence index 2 after two
    // frames.
    session.duplicateSelected();
    EXPECT_EQ(session.names().back(), "walk_0 Copy");
    EXPECT_EQ(session.selected(), 2);
    session.select(0);
    session.deleteSelected();
    EXPECT_EQ(session.selected(), 0) << "the first when there is no previous frame";
    EXPECT_EQ(session.names(), (std::vector<std::string>{"walk_1", "walk_0 Copy"}));
}

TEST_F(SpriteEditorTest, CancelLeavesNoChangeAndNoUndoStep) {
    const std::string id = image("hero.png", 64, 64);
    const ProjectPtr before = store->getState().project;
    const bool couldUndo = store->getState().canUndo;
    QWidget window;
    window.resize(1400, 900);
    // The window owns the dialog as its Qt parent, so the test never deletes it.
    auto* dialog = new SpriteImportDialog(&window, *store, id);
    dialog->spriteModeField()->setCurrentIndex(1);
    dialog->slice();
    // Four frames match a 64 × 64 image cut into 2 × 2 cells of 32. The count shows that there was
    // an unsaved slice for closing to discard.
    EXPECT_EQ(dialog->frameList()->count(), 4);
    dialog->close();
    // Deferred deletes wait for an event loop, which this test does not run. Sending them here
    // lets a dialog that deletes itself on close finish before the store is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Comparing the pointers asks for the very same project object, which is stricter than equal
    // contents.
    EXPECT_EQ(store->getState().project, before);
    EXPECT_EQ(store->getState().canUndo, couldUndo);
}

TEST_F(SpriteEditorTest, DialogApplyWarnsBeforeRemovingFrames) {
    const std::string id = sheetWithFiveFrames();
    QWidget window;
    window.resize(1400, 900);
    auto* dialog = new SpriteImportDialog(&window, *store, id);
    int warned = 0;
    bool answer = false;
    // Both variables are captured by reference, so the test can read the count and change the
    // answer between two apply() calls without setting a new callback.
    dialog->setConfirmSurplus([&](int count) {
        warned = count;
        return answer;
    });
    dialog->session().select(0);
    dialog->session().deleteSelected();
    // Four working frames against five stored ones leave a surplus of 1. A declined warning makes
    // apply() return false and keeps the session's edits for the second try.
    EXPECT_FALSE(dialog->apply());
    EXPECT_EQ(warned, 1);
    EXPECT_EQ(framesOf(id).size(), 5u) << "declining the warning changes nothing";
    answer = true;
    EXPECT_TRUE(dialog->apply());
    EXPECT_EQ(framesOf(id).size(), 4u);
}

TEST_F(SpriteEditorTest, AutomaticSlicingRunsOffTheUiThreadAndStopsAtItsCap) {
    // 130 × 130 dots, each its own island: more than the cap.
    const AssetFile file{"noise.png", "image/png", testing::pngBytes(260, 260, [](int x, int y) {
                             // Only pixels with two even coordinates are opaque, so dots do not
                             // touch even diagonally. That makes 130 × 130 = 16900 regions against
                             // a cap of 4096.
                             return x % 2 == 0 && y % 2 == 0 ? QColor(Qt::white) : QColor(0, 0, 0, 0);
                         })};
    const std::string id = store->importAssets(std::span(&file, 1)).at(0)->id;
    QWidget window;
    window.resize(1400, 900);
    auto* dialog = new SpriteImportDialog(&window, *store, id);
    dialog->spriteModeField()->setCurrentIndex(1);
    dialog->sliceModeField()->setCurrentIndex(dialog->sliceModeField()->findText(QStringLiteral("Automatic")));
    dialog->slice();
    // slice() returns while detection is still running, so the frames may be read only after
    // waitForDetection().
    EXPECT_TRUE(dialog->detecting());
    dialog->waitForDetection();
    EXPECT_FALSE(dialog->detecting());
    EXPECT_EQ(dialog->session().frames().size(), SpriteEditorSession::kMaxDetectedRegions);
    EXPECT_TRUE(dialog->sliceStatus()->text().startsWith(QStringLiteral("Stopped at 4096 regions")))
        << dialog->sliceStatus()->text().toStdString();
    dialog->close();
}

} // namespace
} // namespace zantu::editor
