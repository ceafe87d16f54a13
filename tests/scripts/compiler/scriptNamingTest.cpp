/*
 * Checks how text typed by a user becomes a script's file name, and how that file name becomes a
 * class name. A table drives both steps in sequence, and a second test calls the class step
 * directly with names the first step need not have produced.
 */
#include "scripts/compiler/scriptNaming.h"

#include <gtest/gtest.h>

namespace zantu::scripts {
namespace {

TEST(ScriptNaming, FileAndClassNamesFromTypedNames) {
    // A leading digit or a reserved word, matched in any case, gets the prefix "Script". "---"
    // keeps its file name but leaves no letters for a class, so the class falls back to NewScript.
    const struct {
        const char* typed;
        const char* file;
        const char* className;
    } cases[] = {
        {"player move", "player move.ts", "PlayerMove"},
        {"3d-camera", "3d-camera.ts", "Script3dCamera"},
        {"class", "class.ts", "ScriptClass"},
        {"Class", "Class.ts", "ScriptClass"},
        {"Enemy.TS", "Enemy.ts", "Enemy"},
        {"  Player  ", "Player.ts", "Player"},
        {"hud.tsx", "hud.ts", "Hud"},
        {"worker.MTS", "worker.ts", "Worker"},
        {"common.cts", "common.ts", "Common"},
        {"", "NewScript.ts", "NewScript"},
        {"   ", "NewScript.ts", "NewScript"},
        {".ts", "NewScript.ts", "NewScript"},
        {"---", "---.ts", "NewScript"},
        {"twice.ts.ts", "twice.ts.ts", "TwiceTs"},
        {"enemy_ai v2", "enemy_ai v2.ts", "Enemy_aiV2"},
        {"$store", "$store.ts", "$store"},
        {"_hidden", "_hidden.ts", "_hidden"},
        {"default", "default.ts", "ScriptDefault"},
        {"instanceOf", "instanceOf.ts", "ScriptInstanceOf"},
        {"classic", "classic.ts", "Classic"},
        // Names a script module already uses would clash with its imports or globals.
        {"Script", "Script.ts", "ScriptScript"},
        {"debug", "debug.ts", "ScriptDebug"},
        {"Time", "Time.ts", "ScriptTime"},
        {"object", "object.ts", "ScriptObject"},
        {"Timer", "Timer.ts", "Timer"},
        {"Scripts", "Scripts.ts", "Scripts"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The class comes from the file name, not the typed text: "" becomes "NewScript.ts" and
        // then "NewScript".
        const std::string file = scriptFileName(c.typed);
        EXPECT_EQ(file, c.file);
        EXPECT_EQ(scriptClassName(file), c.className);
    }
}

TEST(ScriptNaming, ClassNamesTakeOnlyOneExtensionOff) {
    // A slash or an inner dot starts a new capitalised word: "a.b.TSX" loses ".TSX", and "a.b"
    // becomes "AB".
    EXPECT_EQ(scriptClassName("scripts/Player.ts"), "ScriptsPlayer");
    EXPECT_EQ(scriptClassName("a.b.TSX"), "AB");
    EXPECT_EQ(scriptClassName("player"), "Player");
}

} // namespace
} // namespace zantu::scripts
