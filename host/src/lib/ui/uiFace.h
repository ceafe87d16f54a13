#pragma once

#include "lib/commands/HostCommands.h"

#include <string_view>

namespace zantu::host {

/// The three faces a window's UI can show.
enum class UiFace {
    /// A portable game plays straight away.
    StandaloneGame,
    /// The Game Preview plays the editor's project.
    GamePreview,
    /// The editor.
    Editor,
};

/// Chooses a window's face: the Game Preview for the `game-preview` window (or when asked for explicitly),
/// else the standalone game when get_portable_game answered a record, else the editor. A failed
/// get_portable_game counts as no portable game.
UiFace chooseUiFace(std::string_view windowLabel, bool previewRequested, const CommandResult& portableGame);

} // namespace zantu::host
