// Play, Pause and Stop: the Game Preview window with the desktop bridge, in-editor play without it.

#include "editor/shell/EditorShell.h"

#include "editor/shell/shellSupport.h"

namespace zantu::editor {

// With a bridge this is the word last stored in desktopPlayMode, otherwise the name of the
// in-editor mode, so play() can compare the same words in both cases.
std::string EditorShell::runtimeMode() const {
    const EditorState& state = m_store.getState();
    return m_bridge != nullptr ? state.desktopPlayMode : std::string(playModeName(state.playMode));
}

void EditorShell::play() {
    const std::string mode = runtimeMode();
    if (mode == "playing") {
        return;
    }
    if (m_bridge == nullptr) {
        m_store.startPlay();
        return;
    }
    // The reply may come after the shell is gone. The callback therefore holds only a weak pointer
    // to m_alive and tests it before it touches any member.
    const std::weak_ptr<bool> alive = m_alive;
    const auto failed = [this, alive](const HostReply& reply) {
        if (alive.expired() || reply.status != HostReply::Status::Failed) {
            return;
        }
        m_store.addConsole(ConsoleLevel::Error, messageOr(reply.error, "Game Preview could not be opened"), "Preview");
        // This also follows a failed resume: with the mode back at "editing", the next play()
        // opens the preview anew instead of trying to resume it.
        m_store.setDesktopPlayMode("editing");
    };
    if (mode == "paused") {
        m_bridge->setGamePreviewPaused(false, failed);
    } else {
        m_bridge->openGamePreview(m_store.getState().project, failed);
    }
}

void EditorShell::pause() {
    if (m_bridge == nullptr) {
        m_store.pausePlay();
        return;
    }
    const std::weak_ptr<bool> alive = m_alive;
    // A failure is only reported here. Unlike in play(), desktopPlayMode keeps its value, so a
    // pause that did not happen leaves the mode as it was.
    m_bridge->setGamePreviewPaused(true, [this, alive](const HostReply& reply) {
        if (!alive.expired() && reply.status == HostReply::Status::Failed) {
            m_store.addConsole(ConsoleLevel::Error, messageOr(reply.error, "Game Preview could not be paused"),
                               "Preview");
        }
    });
}

void EditorShell::stop() {
    if (m_bridge == nullptr) {
        m_store.stopPlay();
        return;
    }
    const std::weak_ptr<bool> alive = m_alive;
    m_bridge->closeGamePreview([this, alive](const HostReply& reply) {
        if (!alive.expired() && reply.status == HostReply::Status::Failed) {
            m_store.addConsole(ConsoleLevel::Error, messageOr(reply.error, "Game Preview could not be closed"),
                               "Preview");
        }
    });
}

} // namespace zantu::editor
