#pragma once

#include "shared/utils/json.h"

#include <string>

namespace zantu::host {

/// A window's inner size in logical pixels.
struct WindowSize {
    int width = 0;
    int height = 0;

    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

/// The smallest and largest Game Preview window.
inline constexpr WindowSize kPreviewMinimumSize{480, 320};
inline constexpr WindowSize kPreviewMaximumSize{1600, 1000};

/// The Game Preview window's size for a project document: the project's settings size (1280 × 720 when not
/// numbers), replaced per axis by the viewport of the first enabled primary Camera2D on an enabled entity of
/// the active (else first) scene where that viewport is a number above 0, then kept within 480..1600 ×
/// 320..1000.
WindowSize previewWindowSize(const Json& project);

/// "{name} — Game Preview", with "Game" when the project's name is not a text.
std::string previewWindowTitle(const Json& project);

} // namespace zantu::host
