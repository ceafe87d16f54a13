#pragma once

#include "editor/sceneview/touchLayoutEdit.h"
#include "editor/store/EditorStore.h"
#include "editor/store/StoreSelectors.h"

#include <QWidget>

#include <optional>

namespace zantu::editor {

/// The touch-controls layout over the scene view while the Input Map's layout editing is on: the stick and
/// every enabled button as squares to drag into place, each with a corner to resize it. A drag is one undo
/// step; it writes the project's touch controls as it goes.
class TouchLayoutEditor final : public QWidget {
public:
    explicit TouchLayoutEditor(EditorStore& store, QWidget* parent = nullptr);

    /// The controls as the project holds them (the default layout when it holds none).
    TouchControlsSettings controls() const;
    /// What the corner says during a drag ("12.5%, 30%" or "96px"); empty otherwise.
    QString dragText() const { return m_dragText; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Drag {
        std::string id;
        bool resize = false;
        QPointF start;
        TouchControlsSettings controls;
        /// One drag, one undo step.
        std::optional<HistoryTransaction> step;
    };

    void follow();
    Vector2 overlaySize() const;
    void write(const Drag& drag, QPointF at);
    void endDrag();

    EditorStore& m_store;
    ScopedSubscription m_subscription;
    std::optional<Drag> m_drag;
    QString m_dragText;
};

} // namespace zantu::editor
