#pragma once

#include "editor/sceneview/gizmoDrag.h"
#include "editor/store/EditorStore.h"
#include "editor/store/StoreSelectors.h"

#include <QOpenGLWidget>
#include <QPolygonF>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;

namespace zantu::gfx {
class Canvas;
class GraphicsDevice;
class SceneRenderer;
} // namespace zantu::gfx

namespace zantu::editor {

class GridLayer;
class TileCursor;
class TouchLayoutEditor;

/// The scene view: the active scene drawn by the game's own renderer in editor mode, with the editor camera
/// (wheel zoom about the pointer, pan with the middle or right button or Alt), the grid, the selection and
/// gizmo overlay, click selection and dragging. Every drag is one undo step. It follows the store by
/// identity and draws again only when something it shows changed: an idle view uses no processor time.
class SceneView final : public QOpenGLWidget {
public:
    explicit SceneView(EditorStore& store, QWidget* parent = nullptr);
    ~SceneView() override;

    /// Back to the default view: position (0, 80), zoom 85 %.
    void frameAll();

    const EditorCamera& camera() const { return m_camera; }
    /// The zoom read-out at the top right ("85%").
    QString zoomText() const;
    /// The read-out at the bottom right: the cursor's world position and the snapping ("X 12   Y -40   Snap 32px"
    /// or "... Free move").
    QString readout() const;
    /// The line at the top left: "World" and the active scene's entity count.
    QString worldText() const;
    /// What a full render or patch failed with, or empty.
    const QString& graphicsError() const { return m_graphicsError; }
    /// The touch-controls layout editor over the view (shown while the Input Map edits the layout).
    TouchLayoutEditor* touchLayoutEditor() const { return m_touchLayout; }
    /// The canvas outline of the cells a rectangle fill would cover now (empty when no fill is dragged).
    QPolygonF fillPreview() const;
    /// The picked tile under the pointer while the Tilemap tab paints.
    TileCursor* tileCursor() const;
    /// Whether a drag the view takes is over it (the "Drop into scene" hint shows).
    bool dropActive() const;
    /// Canvas pixels to world units with the current camera.
    Vector2 screenToWorld(QPointF point) const;

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    enum class DragMode { Pan, Gizmo, Entity, UIAnchor, Tilemap };
    struct Drag {
        DragMode mode = DragMode::Pan;
        QPointF lastScreen;
        /// Where the drag started; for a paint stroke, where the pointer was last painted.
        Vector2 pointerStart;
        /// The world point a rectangle fill starts from.
        std::optional<Vector2> tileStart;
        std::string entityId;
        std::string handle;
        std::shared_ptr<const TransformComponent> transformStart;
        Vector2 objectCenter;
        double rotationStartAngle = 0;
        double worldRotationStart = 0;
        Vector2 objectSize{100, 100};
        ComponentPtr colliderStart;
        std::shared_ptr<const Light2DComponent> lightStart;
        bool lightOnly = false;
        std::map<std::string, Vector2> worldStarts;
        std::map<std::string, Vector2> anchorStarts;
        /// The drag's undo step; a pan has none.
        std::optional<HistoryTransaction> step;
    };

    void sceneChanged();
    void renderScene();
    void releaseGraphics();
    void updateReadout();
    void placeHeadsUp();
    void zoomAtCentre(double factor);
    Vector2 canvasSize() const;
    bool startGizmoDrag(const std::string& handle, Vector2 world);
    bool startTilePainting(Vector2 world);
    void showFillPreview(Vector2 world);
    void updateTileCursor();
    void startSelectionDrag(QMouseEvent* event, Vector2 world);
    void dragGizmo(Vector2 world);
    void dragEntities(Vector2 world);
    void dragAnchors(QPointF screen);
    void endDrag();
    bool editing() const;
    void setDropActive(bool active);

    EditorStore& m_store;
    ScopedSubscription m_subscription;
    EditorCamera m_camera;
    std::unique_ptr<gfx::GraphicsDevice> m_device;
    std::unique_ptr<gfx::SceneRenderer> m_renderer;
    std::shared_ptr<GridLayer> m_grid;
    QMetaObject::Connection m_contextConnection;
    bool m_sceneDirty = true;
    bool m_rendered = false;
    QString m_graphicsError;
    std::optional<Drag> m_drag;
    Vector2 m_cursorWorld;
    QLabel* m_readout = nullptr;
    QLabel* m_world = nullptr;
    QLabel* m_hint = nullptr;
    QWidget* m_zoomBar = nullptr;
    QLabel* m_zoom = nullptr;
    ScopedSubscription m_snapSubscription;
    QLabel* m_dropHint = nullptr;
    TouchLayoutEditor* m_touchLayout = nullptr;
    QWidget* m_fillPreview = nullptr;
    TileCursor* m_tileCursor = nullptr;
    ScopedSubscription m_tileCursorSubscription;
    bool m_pointerInside = false;
};

} // namespace zantu::editor
