#pragma once

#include "editor/shell/paneSizes.h"

#include <QWidget>

namespace zantu::editor {

/// A dock that a later panel fills: a header with the panel's name and a plain note that it is not built yet,
/// so nobody mistakes it for a working panel.
class EmptyDock : public QWidget {
public:
    /// `title` is the panel's name ("Hierarchy"), `note` says what will live here.
    EmptyDock(const QString& title, const QString& note, QWidget* parent = nullptr);
};

/// The workspace grid: left dock, handle, centre stage, handle, right dock over a handle and the bottom dock,
/// which spans the full width. Handles are 4 px; dragging one changes its pane live within its limits, and
/// narrow windows (1050 px or less) cap the side docks.
class WorkspaceLayout : public QWidget {
public:
    explicit WorkspaceLayout(QWidget* parent = nullptr);

    /// Puts the four areas in place (the layout takes ownership).
    void setAreas(QWidget* left, QWidget* centre, QWidget* right, QWidget* bottom);

    /// The pane sizes as set by the user.
    const PaneSizes& paneSizes() const { return m_sizes; }
    /// Sets them (clamped to their limits).
    void setPaneSizes(const PaneSizes& sizes);

    /// The handles, for tests: 0 left, 1 right, 2 bottom.
    QWidget* handle(int index) const { return m_handles[index]; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class ResizeHandle;
    void relayout();

    PaneSizes m_sizes;
    QWidget* m_left = nullptr;
    QWidget* m_centre = nullptr;
    QWidget* m_right = nullptr;
    QWidget* m_bottom = nullptr;
    QWidget* m_handles[3] = {nullptr, nullptr, nullptr};
};

} // namespace zantu::editor
