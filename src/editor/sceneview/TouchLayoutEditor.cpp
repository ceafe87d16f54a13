/*
 * Lets the user move and resize the on-screen touch controls by dragging handles drawn over the
 * scene. A press on a handle stores a Drag with the controls as they were and an open history
 * transaction; each move passes through write, which works out the new layout from that snapshot
 * and sends it to the store. The store then holds the layout, and painting and hit testing read it
 * back through controls(). Releasing the button, or the overlay being hidden by a store change,
 * ends the drag.
 */
#include "editor/sceneview/TouchLayoutEditor.h"

#include "engine/input/inputMap.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace zantu::editor {
namespace {

const QColor kFill(143, 209, 106, 46);
const QColor kEdge(143, 209, 106);
const QColor kText(228, 236, 231);

QString percent(double value) {
    // Four significant digits without trailing zeros: 33.3333 becomes "33.33%" and 30 becomes
    // "30%".
    return QString::number(value, 'g', 4) + QLatin1Char('%');
}

} // namespace

TouchLayoutEditor::TouchLayoutEditor(EditorStore& store, QWidget* parent) : QWidget(parent), m_store(store) {
    setObjectName(QStringLiteral("touchLayoutEditor"));
    // Without tracking, moves arrive only while a button is held, and the cursor could not change
    // over a handle.
    setMouseTracking(true);
    m_subscription = ScopedSubscription(subscribeSelector(
        m_store,
        [](const EditorState& s) { return std::make_tuple(s.editingTouchControlsLayout, s.playMode, s.project); },
        [this](const auto&, const auto&) { follow(); }));
    follow();
}

TouchControlsSettings TouchLayoutEditor::controls() const {
    const ProjectPtr& project = m_store.getState().project;
    return project ? normalizeTouchControls(project->input.touchControls) : DEFAULT_TOUCH_CONTROLS;
}

// Also runs for the project changes a drag itself writes; the overlay stays shown then, so the
// drag goes on and the new layout is painted.
void TouchLayoutEditor::follow() {
    const EditorState& state = m_store.getState();
    const bool shown = state.project && state.editingTouchControlsLayout && state.playMode == PlayMode::Editing;
    // Play starting or layout editing being turned off mid-drag hides the overlay, so the drag and
    // its transaction must not outlive it.
    if (!shown && m_drag) {
        endDrag();
    }
    setVisible(shown);
    if (shown) {
        raise();
        update();
    }
}

Vector2 TouchLayoutEditor::overlaySize() const {
    return {static_cast<double>(width()), static_cast<double>(height())};
}

void TouchLayoutEditor::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(10, 14, 12, 110));
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    for (const TouchHandle& handle : touchHandles(controls(), overlaySize())) {
        const QRectF box(handle.left, handle.top, handle.side, handle.side);
        const bool active = m_drag && m_drag->id == handle.id;
        painter.setPen(QPen(kEdge, active ? 2.0 : 1.4, active ? Qt::SolidLine : Qt::DashLine));
        painter.setBrush(active ? QColor(143, 209, 106, 80) : kFill);
        painter.drawRoundedRect(box, 6, 6);
        painter.setPen(kText);
        if (handle.pad.empty()) {
            painter.drawText(box, Qt::AlignCenter, QString::fromStdString(handle.label));
        } else {
            // Matched to handle.pad by index, so the pad's buttons must come in the order up,
            // down, left, right, and number no more than four.
            const QStringList arrows{QStringLiteral("▲"), QStringLiteral("▼"), QStringLiteral("◀"),
                                     QStringLiteral("▶")};
            for (std::size_t i = 0; i < handle.pad.size(); ++i) {
                const QRectF button(handle.pad[i].first.x, handle.pad[i].first.y, handle.pad[i].second,
                                    handle.pad[i].second);
                painter.setPen(QPen(kEdge, 1));
                painter.setBrush(QColor(143, 209, 106, 60));
                painter.drawRoundedRect(button, 4, 4);
                painter.setPen(kText);
                painter.drawText(button, Qt::AlignCenter, arrows[static_cast<int>(i)]);
            }
        }
        const QRectF corner(box.right() - kTouchCornerSize, box.bottom() - kTouchCornerSize, kTouchCornerSize,
                            kTouchCornerSize);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kEdge);
        // Drawn inset by 3 pixels at the left and top and by 1 at the right and bottom, so it
        // stays clear of the frame.
        painter.drawRect(corner.adjusted(3, 3, -1, -1));
    }
    // The hint, and during a drag what it sets.
    font.setBold(false);
    painter.setFont(font);
    const QString hint = QStringLiteral("Drag to reposition · drag the square corner to resize");
    const QRectF hintBox(0, 10, width(), 26);
    painter.setPen(kText);
    painter.drawText(hintBox, Qt::AlignHCenter | Qt::AlignVCenter, hint);
    if (!m_dragText.isEmpty()) {
        const QRectF box(0, 34, width(), 22);
        painter.setPen(kEdge);
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignVCenter, m_dragText);
    }
}

void TouchLayoutEditor::mousePressEvent(QMouseEvent* event) {
    // Another button pressed during a drag, or a second left press, must not replace the running
    // Drag.
    if (event->button() != Qt::LeftButton || m_drag) {
        event->ignore();
        return;
    }
    const QPointF p = event->position();
    const TouchControlsSettings current = controls();
    const auto handle = touchHandleAt(current, overlaySize(), {p.x(), p.y()});
    if (!handle) {
        event->accept(); // the scene below is not edited while the layout is
        return;
    }
    // The transaction opens here, before the first write, and lives inside the Drag, so it spans
    // every update up to the release.
    m_drag = Drag{handle->id, handle->onCorner({p.x(), p.y()}), p, current, m_store.transaction()};
    event->accept();
    update();
}

void TouchLayoutEditor::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    if (!m_drag) {
        const auto handle = touchHandleAt(controls(), overlaySize(), {p.x(), p.y()});
        setCursor(!handle                            ? Qt::ArrowCursor
                  : handle->onCorner({p.x(), p.y()}) ? Qt::SizeFDiagCursor
                                                     : Qt::SizeAllCursor);
        return;
    }
    write(*m_drag, p);
}

// Offsets are measured from the press and applied to the snapshot, never to the last result, so
// limits and rounding do not pile up. With a press at x = 100, moves to 110 and then 130 give dx =
// 10 and then 30, both from the starting layout. The drag parameter refers into m_drag, which a
// store update may clear through follow(), so nothing is read from it after updateTouchControls.
void TouchLayoutEditor::write(const Drag& drag, QPointF at) {
    const double dx = at.x() - drag.start.x();
    const double dy = at.y() - drag.start.y();
    const TouchControlsSettings& start = drag.controls;
    if (drag.id == "stick") {
        TouchStickSettings stick = start.stick;
        if (drag.resize) {
            stick = resizedStick(start.stick, dx, dy);
            // The text shows a diameter: a radius of 48 reads "96px". In "dpad" mode it is taken
            // from knobRadius instead.
            m_dragText = QStringLiteral("%1px").arg(2 * (stick.mode == "dpad" ? stick.knobRadius : stick.radius));
        } else {
            const Vector2 moved = movedTouchPosition({stick.x, stick.y}, true, dx, dy, overlaySize());
            stick.x = moved.x;
            stick.y = moved.y;
            m_dragText = percent(moved.x) + QStringLiteral(", ") + percent(moved.y);
        }
        // Compared with the store's present value and not the starting one, so dragging back to
        // the start is still written, while a move that changes nothing is not.
        if (stick != controls().stick) {
            m_store.updateTouchControls(Json{{"stick", toJson(stick)}});
        }
    } else {
        std::vector<TouchButtonSettings> buttons = start.buttons.value_or(std::vector<TouchButtonSettings>{});
        const auto it = std::find_if(buttons.begin(), buttons.end(),
                                     [&](const TouchButtonSettings& button) { return button.id == drag.id; });
        // The snapshot has no button with this id, so there is nothing to write.
        if (it == buttons.end()) {
            return;
        }
        if (drag.resize) {
            it->radius = resizedTouchRadius(it->radius, dx, dy);
            m_dragText = QStringLiteral("%1px").arg(2 * it->radius);
        } else {
            const Vector2 moved = movedTouchPosition({it->x, it->y}, false, dx, dy, overlaySize());
            it->x = moved.x;
            it->y = moved.y;
            m_dragText = percent(moved.x) + QStringLiteral(", ") + percent(moved.y);
        }
        const TouchControlsSettings now = controls();
        if (now.buttons && *now.buttons == buttons) {
            update();
            return;
        }
        // The update carries the whole list, with the other buttons as they were at the press.
        Json list = Json::array();
        for (const TouchButtonSettings& button : buttons) {
            list.push_back(toJson(button));
        }
        m_store.updateTouchControls(Json{{"buttons", std::move(list)}});
    }
    update();
}

void TouchLayoutEditor::mouseReleaseEvent(QMouseEvent* event) {
    if (m_drag) {
        endDrag();
    }
    event->accept();
}

void TouchLayoutEditor::endDrag() {
    // Destroys the HistoryTransaction along with the Drag.
    m_drag.reset();
    m_dragText.clear();
    update();
}

} // namespace zantu::editor
