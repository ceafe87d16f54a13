/*
 * Picks a window's face; the preview test runs before the portable game's answer is read, so a
 * preview request wins even when a game record exists.
 */
#include "lib/ui/uiFace.h"

#include "lib/commands/HostEvents.h"

namespace zantu::host {

UiFace chooseUiFace(std::string_view windowLabel, bool previewRequested, const CommandResult& portableGame) {
    if (previewRequested || windowLabel == kGamePreviewWindowLabel) {
        return UiFace::GamePreview;
    }
    if (portableGame.ok() && !portableGame.value.is_null()) {
        return UiFace::StandaloneGame;
    }
    return UiFace::Editor;
}

} // namespace zantu::host
