/*
 * Starts the desktop editor, or plays a built-in project when the environment names no display.
 * The display check comes first, so the desktop code is not entered without one. Before the
 * desktop runs, the MCP tool and resource counts are handed to the bridge its setup dialog reads;
 * failing to get them is reported but does not stop the editor.
 */
#include "cli/Editor.h"

#include "engine/project/ProjectStorage.h"
#include "engine/project/createProject.h"
#include "lib/app/runDesktop.h"
#include "lib/mcp/McpLiveBridge.h"
#include "lib/mcp/McpTools.h"
#include "runtime/core/headlessPlay.h"
#include "runtime/scripting/system/ScriptSystem.h"
#include "shared/utils/transforms.h"

#include <cstdlib>
#include <iostream>

namespace zantu::cli {

bool hasDisplay() {
    // One non-empty variable is enough; one that is set but empty counts as missing. Just the
    // environment is read, so no connection to a display is tried.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

int playStarterHeadless(std::ostream& out) {
    constexpr int kFrames = 180;
    // 180 frames at 60 a second are announced as 3 seconds.
    out << "\nPlaying the starter project for " << kFrames / 60 << " seconds without a window:\n";
    try {
        // Loaded the way the editor loads a document, so this also shows the template opens cleanly.
        const ProjectPtr project = ProjectStorage::parseDocument(writeProject(*createStarterProject()));
        runtime::HeadlessPlayOptions options;
        options.frames = kFrames;
        options.systems.scripts = runtime::makeScriptSystemFactory();
        // The source location is accepted because the callback's signature has it, but it is not
        // printed.
        const auto log = [&out](runtime::RuntimeLogLevel level, const std::string& message,
                                const std::optional<runtime::ScriptSourceLocation>&) {
            out << "  " << runtime::logLevelName(level) << ' ' << message << '\n';
        };
        const ScenePtr scene = runtime::playHeadless(*project, options, log);
        for (const auto& entity : scene->entities) {
            if (entity->name == "Player") {
                // Resolved through the scene, so the printed position is in world space. A scene
                // without an entity of this name prints no position and still succeeds.
                const WorldTransform world = resolveWorldTransform(*entity, *scene);
                out << "  After " << kFrames << " frames the player is at (" << world.position.x << ", "
                    << world.position.y << ").\n";
            }
        }
        return 0;
    } catch (const std::exception& error) {
        out << "  The headless run failed: " << error.what() << '\n';
        return 1;
    }
}

int runEditor(int argc, char** argv) {
    if (!hasDisplay()) {
        std::cout
            << "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set), so the editor window cannot open.\n"
            << "Zantu also works headlessly: run `zantu --help` for the command-line tools.\n";
        // The status of the headless run becomes the program's status, so a starter project that
        // fails to play gives 1.
        return playStarterHeadless(std::cout);
    }
    // The setup dialog shows what the assistant gets from `zantu mcp`, counted from the server's own tables.
    try {
        const mcp::McpServerTables tables = mcp::projectServerTables();
        // Has to happen before runDesktop, which does not return until the editor is done.
        host::McpLiveBridge::setServerTables(tables.tools, tables.resources);
    } catch (const std::exception& error) {
        std::cerr << "The MCP server's tables could not be counted: " << error.what() << '\n';
    }
    return host::runDesktop(argc, argv);
}

} // namespace zantu::cli
