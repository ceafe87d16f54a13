/*
 * Checks that a script arriving with ready-made compiled code gets that code replaced by a
 * compilation of its own source, delivered through a callback that the test waits for.
 */
#include "lib/mcp/DesktopMcpLive.h"

#include "shared/types/assets.h"

#include "../testSupport.h"

#include <gtest/gtest.h>

namespace zantu::host {
namespace {

TEST(DesktopMcpLive, ReceivedScriptsRunOnlyWhatTheirSourceSays) {
    auto script = std::make_shared<AssetData>();
    script->id = "asset_script";
    script->name = "Mover.ts";
    script->type = "script";
    script->mimeType = "text/typescript";
    // Source and compiled text share no telling word: "speed" in the result can only stem from
    // compiling this source, and "stolen" only from the compiled text that arrived with it.
    script->sourceText = SharedText("export default class Mover { speed = 2; }\n");
    script->compiledSource = SharedText("globalThis.stolen = true;");
    auto project = std::make_shared<ProjectData>();
    project->assets.push_back(script);

    ProjectPtr readied;
    bool answered = false;
    compileReceivedScripts()(project, [&](ProjectPtr result) {
        readied = std::move(result);
        answered = true;
    });
    ASSERT_TRUE(test::waitUntil([&] { return answered; }, std::chrono::seconds(60)));
    ASSERT_TRUE(readied);
    ASSERT_TRUE(readied->assets[0]->compiledSource);
    EXPECT_EQ(readied->assets[0]->compiledSource->str().find("stolen"), std::string::npos);
    EXPECT_NE(readied->assets[0]->compiledSource->str().find("speed"), std::string::npos);
}

} // namespace
} // namespace zantu::host
