// The console panel over a real store on the offscreen platform.
#include "editor/console/ConsolePanel.h"

#include "editor/store/EditorHost.h"

#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zantu::editor {
namespace {

// Gives each test a fresh store with four known entries and a panel over it, so that rows 0 to 3
// can be addressed by number.
class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        EditorStoreOptions options;
        options.storage = &storage;
        store = std::make_unique<EditorStore>(std::move(options));
        // Drops anything logged while the store was created, which would shift the row numbers and
        // counts.
        store->clearConsole();
        store->addConsole(ConsoleLevel::Info, "Project saved", "Desktop");
        store->addConsole(ConsoleLevel::Warning, "Texture missing", "Assets");
        store->addConsole(ConsoleLevel::Error, "Player.update(): boom", "Player.ts:3",
                          ConsoleLocation{"asset_player", "Player.ts", 3, 5, std::nullopt, std::nullopt});
        // Added without a source on purpose, for the tests of how an absent source is shown and
        // filtered.
        store->addConsole(ConsoleLevel::Info, "Ready");
        panel = std::make_unique<ConsolePanel>(*store);
    }

    // Reads the messages from the model, so it returns only the rows that pass the current filter
    // and level toggles, in order.
    QStringList rows() const {
        QStringList texts;
        for (int row = 0; row < panel->model()->rowCount(); ++row) {
            texts << QString::fromStdString(panel->model()->entry(row)->message);
        }
        return texts;
    }

    // The order matters: members are destroyed from the last to the first, so the panel goes
    // before the store it refers to, and the store before its storage.
    MemoryStorage storage;
    std::unique_ptr<EditorStore> store;
    std::unique_ptr<ConsolePanel> panel;
};

TEST_F(ConsoleTest, FilterMatchesSourceAndMessageIgnoringCase) {
    struct Case {
        const char* filter;
        QStringList shown;
    };
    const Case cases[] = {
        {"", {"Project saved", "Texture missing", "Player.update(): boom", "Ready"}},
        {"desktop", {"Project saved"}}, // the source counts
        {"BOOM", {"Player.update(): boom"}},
        {"editor", {}}, // an absent source is shown as Editor but filtered as empty
        {"zzz", {}},
    };
    for (const Case& c : cases) {
        // The rows are read straight after the text is set, so filtering must happen at once,
        // without a timer or a turn of the event loop.
        panel->filterField()->setText(QString::fromLatin1(c.filter));
        EXPECT_EQ(rows(), c.shown) << c.filter;
    }
}

TEST_F(ConsoleTest, LevelTogglesHideRowsButKeepTheirCounts) {
    EXPECT_EQ(panel->levelButton(ConsoleLevel::Info)->text(), "2");
    panel->levelButton(ConsoleLevel::Info)->setChecked(false);
    EXPECT_EQ(rows(), (QStringList{"Texture missing", "Player.update(): boom"}));
    // The count covers all entries of the level, so hiding them does not bring it to 0.
    EXPECT_EQ(panel->levelButton(ConsoleLevel::Info)->text(), "2");
    store->addConsole(ConsoleLevel::Error, "Another");
    EXPECT_EQ(panel->levelButton(ConsoleLevel::Error)->text(), "2");
    // The warning and two errors are visible, while the two info entries stay hidden.
    EXPECT_EQ(rows().size(), 3);
    store->clearConsole();
    EXPECT_EQ(panel->levelButton(ConsoleLevel::Error)->text(), "0");
}

TEST_F(ConsoleTest, RowsShowLevelSourceMessageAndLocation) {
    // Row 3 is the entry without a source, for which the line shows Editor.
    const QString line = panel->model()->data(panel->model()->index(3)).toString();
    EXPECT_TRUE(line.startsWith("INFO  Editor  Ready  ")) << line.toStdString();
    EXPECT_EQ(panel->model()->data(panel->model()->index(2), ConsoleModel::LocationRole).toString(), "Player.ts:3");
    std::optional<ConsoleLocation> opened;
    panel->setOpenLocation([&](const ConsoleLocation& location) { opened = location; });
    EXPECT_FALSE(panel->model()->data(panel->model()->index(2), Qt::ToolTipRole).toString().contains("once"));
}

} // namespace
} // namespace zantu::editor
