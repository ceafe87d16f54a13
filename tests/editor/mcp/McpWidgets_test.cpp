/*
 * Tests the two MCP widgets, the setup dialog and the live button, against a fake host. Each
 * request waits in the host's queue until the test answers it, so the state before an answer can
 * be checked as well as the one after. The dialog asks for a configuration when it is built and
 * again when the project changes, while the button mirrors the state of a sync object. The
 * program's own main sets up Qt before the tests run.
 */
#include "editor/mcp/McpLiveButton.h"
#include "editor/mcp/McpSetupDialog.h"

#include "mcp/mcpTestSupport.h"
#include "store/storeTestSupport.h"

#include <QApplication>
#include <QClipboard>

#include <gtest/gtest.h>

namespace zantu::editor {
namespace {

using testing::FakeLiveHost;
using testing::ManualTimer;

class McpWidgetsTest : public testing::StoreTest {
protected:
    FakeLiveHost host;
    int timerStarts = 0;
};

// The table counts are 23 and 1, so that the footer shows both a plural and a singular form.
const Json kRecord = {
    {"available", true},
    {"reason", nullptr},
    {"projectPath", "/data/mcp/active-project.zantu.json"},
    {"serverPath", "/opt/zantu/zantu"},
    {"serverTables", {{"tools", 23}, {"resources", 1}}},
    {"config",
     {{"mcpServers",
       {{"zantu",
         {{"command", "/opt/zantu/zantu"}, {"args", {"mcp", "--project", "/data/mcp/active-project.zantu.json"}}}}}}}}};

TEST_F(McpWidgetsTest, TheDialogCopiesExactlyTheConfigurationItShows) {
    McpSetupDialog dialog(*store, host);
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls.front().name, "config");
    EXPECT_EQ(host.calls.front().project, state().project);
    host.answer(HostReply::done(kRecord));

    // The text is the configuration part alone, indented by two spaces, not the whole record.
    EXPECT_EQ(dialog.configText().toStdString(), kRecord["config"].dump(2));
    EXPECT_EQ(dialog.footerText(), QString::fromUtf8("23 tools \u00b7 1 resource \u00b7 active-project access"));
    EXPECT_TRUE(dialog.errorText().isEmpty());
    dialog.copyConfig();
    EXPECT_EQ(QApplication::clipboard()->text(), dialog.configText());

    // A changed project is handed over again while the dialog is open.
    rename(other, "Renamed");
    // The first request left the queue when it was answered, so this one can only come from the
    // rename.
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls.front().project, state().project);
}

TEST_F(McpWidgetsTest, TheDialogShowsWhyThereIsNoConfiguration) {
    McpSetupDialog dialog(*store, host);
    host.answer(HostReply::failed("The app data folder could not be determined"));
    EXPECT_EQ(dialog.errorText(), "The app data folder could not be determined");
    // Renaming serves to trigger a new request, whose answer replaces the previous error or clears
    // it.
    rename(other, "Renamed");
    host.answer(HostReply::failed(""));
    EXPECT_EQ(dialog.errorText(), "MCP configuration is unavailable");
    rename(other, "Again");
    host.answer(HostReply::done(kRecord));
    EXPECT_TRUE(dialog.errorText().isEmpty());
}

TEST_F(McpWidgetsTest, TheButtonShowsWhatTheHostAnswered) {
    // The timer is never fired here, so the host receives nothing but the button's own requests.
    McpLiveSync sync(*store, host, std::make_unique<ManualTimer>(timerStarts));
    McpLiveButton button(sync);
    EXPECT_FALSE(button.isChecked());
    EXPECT_EQ(button.toolTip(), "Start MCP live project sync");
    EXPECT_TRUE(button.text().contains("Offline"));

    button.click();
    EXPECT_FALSE(button.isEnabled()) << "a second click while the host answers";
    host.answer(HostReply::done({{"active", true}}));
    EXPECT_TRUE(button.isEnabled());
    EXPECT_TRUE(button.isChecked());
    EXPECT_EQ(button.toolTip(), "Stop MCP live project sync");
    EXPECT_TRUE(button.text().contains("Live"));

    button.click();
    host.answer(HostReply::failed("poisoned lock: another task failed inside"));
    // The state changes only on an answer that says so, and a failure carries none.
    EXPECT_TRUE(button.isChecked()) << "a failed stop leaves Live on";
}

} // namespace
} // namespace zantu::editor

int main(int argc, char** argv) {
    // Must come before QApplication, which reads the variable. The final 0 keeps a platform that
    // is already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    // Widgets need an application object, so it is created before any test runs and lives until
    // the last one ends.
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
