/*
 * Runs the editor bridge's hooks directly, without a window. The post-open hook receives a file
 * result and hands back an adjusted one through a callback, at once when no script needs compiling
 * and later through the event loop when one does. The preview hook takes only the project part and
 * returns its result directly.
 */
#include "lib/ui/EditorBridgeAdapter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace zantu::host {
namespace {

// The file name and the project name differ on purpose: the hook has to replace "Untitled Game"
// with "Space Run", the file name without its extension.
Json fileResult(Json assets) {
    return {{"path", "/games/Space Run.zantu"},
            {"project", {{"name", "Untitled Game"}, {"assets", std::move(assets)}, {"scenes", Json::array()}}}};
}

TEST(EditorBridgeHooks, PostOpenRenamesUntitledProjectsAndCompilesChangedScripts) {
    const BridgeHooks hooks = editorBridgeHooks();
    std::optional<CommandResult> answer;
    hooks.postOpen(fileResult(Json::array()), [&](const CommandResult& result) { answer = result; });
    ASSERT_TRUE(answer.has_value()) << "nothing to compile: answered at once";
    ASSERT_TRUE(answer->ok());
    EXPECT_EQ(answer->value["project"]["name"], "Space Run");

    const Json script = {{"id", "asset_script_1"},
                         {"name", "Mover.ts"},
                         {"type", "script"},
                         {"mimeType", "text/typescript"},
                         {"src", ""},
                         {"sourceText", "export default class Mover { speed = 2; }\n"}};
    // Clears the first answer; otherwise the wait below would end at once and the checks would
    // read the old result.
    answer.reset();
    hooks.postOpen(fileResult(Json::array({script})), [&](const CommandResult& result) { answer = result; });
    // The compile runs on a worker thread and answers through the event loop.
    QDeadlineTimer deadline(60000);
    // The loop ends on an answer or after 60 seconds, and the assertion after it tells the two
    // apart.
    while (!answer && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    ASSERT_TRUE(answer.has_value());
    ASSERT_TRUE(answer->ok()) << *answer->error;
    // The input script has no `compiledSource`, so finding the field shows that the compile ran.
    const Json& compiled = answer->value["project"]["assets"][0];
    EXPECT_TRUE(compiled.contains("compiledSource")) << compiled.dump();
    EXPECT_EQ(answer->value["project"]["name"], "Space Run");
}

TEST(EditorBridgeHooks, PreviewIsTheLaunchersProjectPreview) {
    const Json preview = editorBridgeHooks().buildPreview(fileResult(Json::array())["project"]);
    EXPECT_EQ(preview["sceneName"], "Empty scene");
    EXPECT_EQ(preview["shapes"], Json::array());
}

} // namespace
} // namespace zantu::host
