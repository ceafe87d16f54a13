#pragma once

#include "editor/store/EditorState.h"
#include "shared/types/project.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace zantu::editor {

/// A game playing inside the scene view: the program's game widget over a runtime of its own. The editor only
/// knows this face; the desktop program fills it with its game view and game session, so Play in the editor
/// runs the very same game loop, input and drawing as the Game Preview and the exported game.
class PlaySurface {
public:
    virtual ~PlaySurface() = default;
    /// The widget that shows the game. The scene view places it over itself; the surface keeps ownership and
    /// deletes it when it goes.
    virtual QWidget* widget() = 0;
    /// Freezes or continues the game.
    virtual void setPaused(bool paused) = 0;
    /// Shows or hides the on-screen touch controls without a touch.
    virtual void setTouchControlsPreview(bool visible) = 0;
};

/// What a play surface starts from.
struct PlaySurfaceSetup {
    /// The project to play, its active scene first. The surface plays its own copy: nothing it does reaches
    /// the editor's project.
    ProjectPtr project;
    /// Receives the game's log lines and failures for the console, with the script line they come from when
    /// known.
    std::function<void(ConsoleLevel level, const std::string& message, const std::optional<ConsoleLocation>& at)> log;
    /// Receives the animators' states as the game plays, at most ten times a second.
    std::function<void(std::shared_ptr<const AnimatorDebugMap> states)> animatorDebug;
};

/// Starts a game on a surface; throws with the message to show when the game cannot start.
using PlaySurfaceFactory = std::function<std::unique_ptr<PlaySurface>(const PlaySurfaceSetup& setup)>;

} // namespace zantu::editor
