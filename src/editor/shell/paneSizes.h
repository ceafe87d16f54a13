#pragma once

namespace zantu::editor {

/// The sizes of the workspace's docks in logical pixels: widths of the left and right docks, height of the
/// bottom dock. They are not saved; a reload starts from the defaults.
struct PaneSizes {
    int left = 244;
    int right = 304;
    int bottom = 202;

    bool operator==(const PaneSizes&) const = default;
};

/// The limits a handle drag keeps each dock within.
struct PaneLimits {
    static constexpr int kLeftMin = 190, kLeftMax = 390;
    static constexpr int kRightMin = 250, kRightMax = 430;
    static constexpr int kBottomMin = 138, kBottomMax = 360;
    /// At this window width and below the side docks are capped.
    static constexpr int kNarrowWidth = 1050;
    static constexpr int kNarrowLeftCap = 220, kNarrowRightCap = 265;
    /// The resize handles' thickness.
    static constexpr int kHandle = 4;
};

/// The left dock's width after dragging its handle `dx` pixels from `start` (clamped to 190..390).
int draggedLeft(int start, int dx);
/// The right dock's width after dragging its handle `dx` pixels (right is smaller; clamped to 250..430).
int draggedRight(int start, int dx);
/// The bottom dock's height after dragging its handle `dy` pixels (down is smaller; clamped to 138..360).
int draggedBottom(int start, int dy);

/// The widths the side docks are shown at in a window this wide: narrow windows cap them at 220 and 265.
PaneSizes shownPaneSizes(const PaneSizes& sizes, int windowWidth);

} // namespace zantu::editor
