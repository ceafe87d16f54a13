/*
 * Places the editor's docks by computing their rectangles directly instead of using a Qt layout. A
 * drag on one of the bars works out a new size from the values captured at the press and hands it
 * to setPaneSizes, which clamps it, stores it and lays everything out again; a widget resize
 * repeats only the layout step. The stored sizes stay as requested, while narrow-window caps and
 * lack of height affect just the geometry, so docks regain their size when the window grows.
 * Nothing is positioned until setAreas has supplied the four areas.
 */
#include "editor/shell/WorkspaceLayout.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace zantu::editor {

EmptyDock::EmptyDock(const QString& title, const QString& note, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dockPanel"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new QLabel(title.toUpper(), this);
    header->setObjectName(QStringLiteral("dockHeader"));
    layout->addWidget(header);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 0, 16, 0);
    // The stretches share the free height 1 to 2, so the text sits above the middle: with 90 px
    // spare, 30 go above it and 60 below.
    body->addStretch(1);
    auto* name = new QLabel(QStringLiteral("%1 panel").arg(title), this);
    name->setObjectName(QStringLiteral("emptyDockTitle"));
    name->setAlignment(Qt::AlignCenter);
    auto* line = new QLabel(note, this);
    line->setObjectName(QStringLiteral("emptyDockLine"));
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    body->addWidget(name);
    body->addSpacing(4);
    body->addWidget(line);
    body->addStretch(2);
    layout->addLayout(body, 1);
    setAccessibleName(QStringLiteral("%1 (not available yet)").arg(title));
}

/// A 4 px bar between two panes; a drag changes one pane's size, measured from where the drag started.
class ResizeHandle : public QWidget {
public:
    enum class Pane { Left, Right, Bottom };

    ResizeHandle(WorkspaceLayout* owner, Pane pane) : QWidget(owner), m_owner(owner), m_pane(pane) {
        setObjectName(QStringLiteral("resizeHandle"));
        setAttribute(Qt::WA_StyledBackground);
        setCursor(pane == Pane::Bottom ? Qt::SizeVerCursor : Qt::SizeHorCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        m_pressAt = event->globalPosition().toPoint();
        // Every move is measured against this snapshot, so a pane pushed past its limit follows
        // the pointer again only once the pointer is back within range.
        m_start = m_owner->m_sizes;
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!(event->buttons() & Qt::LeftButton)) {
            return;
        }
        // Global coordinates are needed because the bar moves with each relayout, which would
        // shift positions local to it during the drag.
        const QPoint moved = event->globalPosition().toPoint() - m_pressAt;
        // Starting from the current sizes keeps the other two docks unchanged; only this bar's
        // pane is replaced below.
        PaneSizes sizes = m_owner->m_sizes;
        switch (m_pane) {
        case Pane::Left:
            // From 244, moving 200 px right gives 444, held at 390; moving back to 100 px gives
            // 344.
            sizes.left = draggedLeft(m_start.left, moved.x());
            break;
        case Pane::Right:
            sizes.right = draggedRight(m_start.right, moved.x());
            break;
        case Pane::Bottom:
            sizes.bottom = draggedBottom(m_start.bottom, moved.y());
            break;
        }
        m_owner->setPaneSizes(sizes);
        event->accept();
    }

private:
    WorkspaceLayout* m_owner;
    Pane m_pane;
    QPoint m_pressAt;
    PaneSizes m_start;
};

WorkspaceLayout::WorkspaceLayout(QWidget* parent) : QWidget(parent) {
    // The index order is fixed: relayout and the handle accessor both rely on 0 left, 1 right, 2
    // bottom.
    m_handles[0] = new ResizeHandle(this, ResizeHandle::Pane::Left);
    m_handles[1] = new ResizeHandle(this, ResizeHandle::Pane::Right);
    m_handles[2] = new ResizeHandle(this, ResizeHandle::Pane::Bottom);
}

void WorkspaceLayout::setAreas(QWidget* left, QWidget* centre, QWidget* right, QWidget* bottom) {
    m_left = left;
    m_centre = centre;
    m_right = right;
    m_bottom = bottom;
    for (QWidget* area : {left, centre, right, bottom}) {
        area->setParent(this);
        // Changing the parent hides a widget in Qt, so each area has to be shown again.
        area->show();
    }
    for (QWidget* handle : m_handles) {
        handle->raise();
    }
    relayout();
}

void WorkspaceLayout::setPaneSizes(const PaneSizes& sizes) {
    // With a movement of zero the drag functions act as plain clamps, so a left width of 100
    // becomes 190.
    m_sizes = {draggedLeft(sizes.left, 0), draggedRight(sizes.right, 0), draggedBottom(sizes.bottom, 0)};
    relayout();
}

void WorkspaceLayout::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void WorkspaceLayout::relayout() {
    // A resize event can arrive before setAreas, when there is nothing to place.
    if (m_left == nullptr) {
        return;
    }
    constexpr int kHandle = PaneLimits::kHandle;
    // The narrow-window rule looks at the top-level window's width, not at this widget's own.
    const int windowWidth = window() != nullptr ? window()->width() : width();
    const PaneSizes shown = shownPaneSizes(m_sizes, windowWidth);
    const int w = width(), h = height();
    // The centre keeps at least a sliver; the bottom dock gives way before the main row disappears.
    const int bottom = std::min(shown.bottom, std::max(0, h - kHandle - 120));
    // With h = 300 and a bottom dock of 202, the dock shrinks to 176 and this leaves 120.
    const int mainHeight = std::max(0, h - bottom - kHandle);
    const int left = shown.left;
    const int right = shown.right;
    const int centre = std::max(0, w - left - right - 2 * kHandle);
    m_left->setGeometry(0, 0, left, mainHeight);
    m_handles[0]->setGeometry(left, 0, kHandle, mainHeight);
    m_centre->setGeometry(left + kHandle, 0, centre, mainHeight);
    m_handles[1]->setGeometry(left + kHandle + centre, 0, kHandle, mainHeight);
    // Measured from the right edge, so the dock stays attached there even when the centre has
    // shrunk to zero.
    m_right->setGeometry(w - right, 0, right, mainHeight);
    m_handles[2]->setGeometry(0, mainHeight, w, kHandle);
    m_bottom->setGeometry(0, mainHeight + kHandle, w, bottom);
}

} // namespace zantu::editor
