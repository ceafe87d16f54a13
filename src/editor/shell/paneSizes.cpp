/*
 * Turns pointer movement into clamped dock sizes and applies the narrow-window caps, keeping no
 * state of its own.
 */
#include "editor/shell/paneSizes.h"

#include <algorithm>

namespace zantu::editor {

int draggedLeft(int start, int dx) {
    return std::clamp(start + dx, PaneLimits::kLeftMin, PaneLimits::kLeftMax);
}

int draggedRight(int start, int dx) {
    return std::clamp(start - dx, PaneLimits::kRightMin, PaneLimits::kRightMax);
}

int draggedBottom(int start, int dy) {
    return std::clamp(start - dy, PaneLimits::kBottomMin, PaneLimits::kBottomMax);
}

PaneSizes shownPaneSizes(const PaneSizes& sizes, int windowWidth) {
    PaneSizes shown = sizes;
    // The limit itself counts as narrow: at 1050 a left width of 244 shows as 220, while 200 stays
    // 200.
    if (windowWidth <= PaneLimits::kNarrowWidth) {
        shown.left = std::min(shown.left, PaneLimits::kNarrowLeftCap);
        shown.right = std::min(shown.right, PaneLimits::kNarrowRightCap);
    }
    return shown;
}

} // namespace zantu::editor
