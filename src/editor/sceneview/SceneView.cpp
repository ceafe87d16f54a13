/*
 * Shows the active scene through an OpenGL renderer and turns mouse, wheel, key and drag-and-drop
 * input into store commands or camera moves. A store change marks the scene dirty and schedules a
 * paint; paintGL then rebuilds what the renderer holds and draws it, while a camera move only
 * repaints. A press asks the renderer what lies under the pointer and opens a single Drag with the
 * values it starts from, moves apply it, and a release or an error ends it. An edit drag holds a
 * store transaction for its whole life. The renderer, grid and device exist only as long as their
 * GL context.
 */
#include "editor/sceneview/SceneView.h"

#include "editor/sceneview/GridLayer.h"
#include "editor/sceneview/TileCursor.h"
#include "editor/sceneview/TouchLayoutEditor.h"
#include "editor/sceneview/animationPreviewPose.h"
#include "editor/sceneview/sceneDrop.h"
#include "engine/assets/assetKinds.h"
#include "renderer/draw/Canvas.h"
#include "renderer/gfx/Color.h"
#include "renderer/gl/GraphicsDevice.h"
#include "renderer/overlay/editorOverlay.h"
#include "renderer/scene/SceneRenderer.h"
#include "renderer/scene/lightGradient.h"
#include "shared/types/components/colliders.h"
#include "shared/types/components/particles.h"
#include "shared/types/components/sprite.h"
#include "shared/types/components/text.h"
#include "shared/types/components/tilemap.h"
#include "shared/types/components/ui.h"
#include "shared/types/project.h"
#include "shared/utils/transforms.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QPainter>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>
#include <unordered_set>

namespace zantu::editor {
namespace {

/// What the view draws; a change of any of these (by identity) asks for a render.
auto shownState(const EditorState& s) {
    // renderScene reads these same fields, so a new one used there has to be listed here too, or
    // the view keeps its old picture when that field changes.
    return std::make_tuple(s.project, s.selectedIds, s.gridVisible, s.transformTool, s.activeColliderId, s.playMode,
                           s.animationPreview);
}

// Only enabled components count, so a light beside a disabled sprite is still light-only. The
// answer decides whether a scale handle resizes the light or scales the transform.
bool isLightOnly(const EntityData& entity) {
    return entity.enabledComponent<Light2DComponent>() && !entity.enabledComponent<SpriteRendererComponent>() &&
           !entity.enabledComponent<TextRendererComponent>() && !entity.enabledComponent<TilemapComponent>() &&
           !entity.enabledComponent<ParticleEmitterComponent>();
}

/// The size a gizmo drag scales against: a tilemap's area, a light-only entity's light box, else its sprite's
/// size, else 100 × 100.
Vector2 objectSizeOf(const EntityData& entity) {
    // The first match wins. A tilemap of 10 × 5 cells with 32 × 32 tiles gives 320 × 160, and a
    // light that is not a box, with radius 50, gives 100 × 100.
    if (const auto* tilemap = entity.enabledComponent<TilemapComponent>()) {
        return {tilemap->columns * tilemap->tileSize.x, tilemap->rows * tilemap->tileSize.y};
    }
    if (isLightOnly(entity)) {
        const auto* light = entity.enabledComponent<Light2DComponent>();
        return light->shape == "box" ? light->size : Vector2{light->radius * 2, light->radius * 2};
    }
    if (const auto* sprite = entity.enabledComponent<SpriteRendererComponent>())
        return sprite->size;
    return {100, 100};
}

/// The top-level part of a selection: entities none of whose ancestors is selected too.
std::vector<std::string> topLevel(const SceneData& scene, const std::vector<std::string>& ids) {
    // Moving a parent already carries its children, so a child selected along with it would move
    // twice. With A, its child B and an unrelated C selected, the result is A and C; ids the scene
    // does not know are dropped.
    const std::unordered_set<std::string> chosen(ids.begin(), ids.end());
    std::vector<std::string> result;
    for (const std::string& id : ids) {
        const EntityData* entity = scene.findEntity(id);
        bool nested = false;
        // Bounds the climb by the number of entities, so parent links that form a loop cannot hang
        // it.
        std::size_t guard = 0;
        for (const EntityData* walk = entity; walk && walk->parentId && guard < scene.entities.size(); ++guard) {
            if (chosen.count(*walk->parentId)) {
                nested = true;
                break;
            }
            walk = scene.findEntity(*walk->parentId);
        }
        if (entity && !nested)
            result.push_back(id);
    }
    return result;
}

/// Whether a drag carries something the view can drop: asset ids, a prefab or files.
bool takesDrop(const QMimeData& data) {
    // Looks only at the formats on offer and reads no file, so an accepted drag can still end with
    // nothing to drop, for example when its files cannot be opened.
    if (data.hasFormat(kAssetsDragType) || data.hasFormat(kAssetDragType) || data.hasFormat(kPrefabDragType)) {
        return true;
    }
    if (data.hasText() && data.text().startsWith(QStringLiteral("zantu-assets:"))) {
        return true;
    }
    const QList<QUrl> urls = data.urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

/// Reads a drag's data: the prefab, else the asset ids (list, single id, text form), else the local files.
/// Files that cannot be read are reported and left out.
SceneDrop readDrop(const QMimeData& data, EditorStore& store) {
    SceneDrop drop;
    // A prefab is taken alone, whatever else the drag carries.
    if (data.hasFormat(kPrefabDragType)) {
        drop.prefabId = QString::fromUtf8(data.data(kPrefabDragType)).toStdString();
        return drop;
    }
    if (data.hasFormat(kAssetsDragType)) {
        drop.assetIds = assetIdsFromJson(data.data(kAssetsDragType).toStdString());
    } else if (data.hasFormat(kAssetDragType)) {
        drop.assetIds.push_back(QString::fromUtf8(data.data(kAssetDragType)).toStdString());
    } else if (data.hasText()) {
        drop.assetIds = assetIdsFromText(data.text().toStdString());
    }
    // Ids win over files. Text that holds no asset ids leaves the list empty, and the drag's local
    // files are used instead.
    if (!drop.assetIds.empty()) {
        return drop;
    }
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile()) {
            continue;
        }
        QFile file(url.toLocalFile());
        const std::string name = QFileInfo(file).fileName().toStdString();
        if (!file.open(QIODevice::ReadOnly)) {
            store.addConsole(ConsoleLevel::Error, "Could not read " + name + ": " + file.errorString().toStdString(),
                             "Assets");
            continue;
        }
        const QByteArray bytes = file.readAll();
        drop.files.push_back({name, std::string(mimeTypeForFileName(name)), bytes.toStdString()});
    }
    return drop;
}

/// The outline of the cells a rectangle fill would cover, drawn over the canvas.
class FillPreview final : public QWidget {
public:
    explicit FillPreview(QWidget* parent) : QWidget(parent) {
        // The preview covers the whole canvas, so it has to let the mouse through to the view that
        // runs the drag.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }
    void setOutline(QPolygonF outline) {
        m_outline = std::move(outline);
        // An empty outline also hides the widget, which is how callers clear it.
        setVisible(!m_outline.isEmpty());
        update();
    }
    const QPolygonF& outline() const { return m_outline; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(143, 209, 106), 1.5));
        painter.setBrush(QColor(143, 209, 106, 56));
        painter.drawPolygon(m_outline);
    }

private:
    QPolygonF m_outline;
};

// Components read from the store's state are const and shared, so a drag changes a clone and hands
// that to updateComponent. The cast holds because a clone has the type of its record.
template <class T> std::shared_ptr<T> copyOf(const T& record) {
    return std::static_pointer_cast<T>(record.clone());
}

} // namespace

SceneView::SceneView(EditorStore& store, QWidget* parent) : QOpenGLWidget(parent), m_store(store) {
    // Moves must arrive with no button pressed too, for the coordinates and the tile cursor.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(120, 90);
    const QString chip = QStringLiteral("color: #c8d2cc; background: rgba(16, 20, 24, 170); padding: 3px 7px;"
                                        "border-radius: 4px;");
    const auto label = [&](const char* name) {
        auto* made = new QLabel(this);
        made->setObjectName(QString::fromLatin1(name));
        made->setAttribute(Qt::WA_TransparentForMouseEvents);
        made->setStyleSheet(chip);
        made->setTextFormat(Qt::PlainText);
        return made;
    };
    m_readout = label("sceneViewReadout");
    m_world = label("sceneViewWorld");
    m_hint = label("sceneViewHint");
    m_hint->setText(QStringLiteral("Q/W/E/R tools · Alt-drag pan · Scroll zoom"));
    m_zoomBar = new QWidget(this);
    m_zoomBar->setObjectName(QStringLiteral("sceneViewZoom"));
    m_zoomBar->setStyleSheet(QStringLiteral("#sceneViewZoom { background: rgba(16, 20, 24, 170); border-radius: 4px; }"
                                            "QToolButton { color: #c8d2cc; border: none; padding: 1px 6px; }"
                                            "QToolButton:hover { background: rgba(143, 209, 106, 60); }"
                                            "QLabel { color: #c8d2cc; }"));
    auto* zoomLayout = new QHBoxLayout(m_zoomBar);
    zoomLayout->setContentsMargins(2, 1, 2, 1);
    zoomLayout->setSpacing(2);
    const auto zoomButton = [&](const QString& text, const QString& tip, double factor) {
        auto* button = new QToolButton(m_zoomBar);
        button->setText(text);
        button->setToolTip(tip);
        button->setAccessibleName(tip);
        // Clicking a zoom button leaves the keyboard focus where it was, so the view's keys go on
        // working.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, [this, factor] { zoomAtCentre(factor); });
        return button;
    };
    zoomLayout->addWidget(zoomButton(QStringLiteral("−"), QStringLiteral("Zoom out"), 0.9));
    m_zoom = new QLabel(m_zoomBar);
    m_zoom->setMinimumWidth(38);
    m_zoom->setAlignment(Qt::AlignCenter);
    zoomLayout->addWidget(m_zoom);
    zoomLayout->addWidget(zoomButton(QStringLiteral("+"), QStringLiteral("Zoom in"), 1.1));
    // Snapping only changes the readout text, so it has a subscription of its own and asks for no
    // render.
    m_snapSubscription = ScopedSubscription(subscribeSelector(
        m_store, [](const EditorState& s) { return s.snapEnabled; }, [this](bool, bool) { updateReadout(); }));
    updateReadout();
    setAcceptDrops(true);
    m_dropHint = new QLabel(this);
    m_dropHint->setObjectName(QStringLiteral("sceneViewDropHint"));
    m_dropHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_dropHint->setAlignment(Qt::AlignCenter);
    m_dropHint->setText(QStringLiteral("<b>Drop into scene</b><br><span style=\"color:#9fb3a8\">"
                                       "Images create sprites · Prefabs create instances</span>"));
    m_dropHint->setStyleSheet(QStringLiteral("color: #e4ece7; background: rgba(16, 20, 24, 235); padding: 14px 22px;"
                                             "border: 1px dashed #8fd16a; border-radius: 8px;"));
    m_dropHint->hide();
    m_fillPreview = new FillPreview(this);
    m_tileCursor = new TileCursor(this);
    // The tile tool and chosen tile only affect the cursor widget above the canvas, so they do not
    // mark the scene dirty.
    m_tileCursorSubscription = ScopedSubscription(subscribeSelector(
        m_store,
        [](const EditorState& s) { return std::make_tuple(s.tilemapEditing, s.selectedTile, s.tilemapTool); },
        [this](const auto&, const auto&) { updateTileCursor(); }));
    m_touchLayout = new TouchLayoutEditor(store, this);
    // Comes after the labels and the tile cursor are created, because sceneChanged uses them.
    m_subscription = ScopedSubscription(
        subscribeSelector(m_store, shownState, [this](const auto&, const auto&) { sceneChanged(); }));
    m_world->setText(worldText());
    placeHeadsUp();
}

SceneView::~SceneView() {
    // Unsubscribes first, so that no store change calls sceneChanged on a view that is being taken
    // apart.
    m_subscription = ScopedSubscription();
    // There is no context if the widget never set up OpenGL, and then there are no GL resources to
    // free.
    if (context()) {
        makeCurrent();
        releaseGraphics();
        doneCurrent();
    }
}

// The widget's context must be current, as the callers see to. The renderer was built on the
// device, so it goes first. Clearing m_rendered makes the next renderer start with a full render
// instead of an update.
void SceneView::releaseGraphics() {
    m_renderer.reset();
    m_grid.reset();
    m_device.reset();
    m_rendered = false;
}

void SceneView::frameAll() {
    m_camera.frameAll();
    updateReadout();
    update();
}

QString SceneView::zoomText() const {
    return QStringLiteral("%1%").arg(std::lround(m_camera.zoom * 100));
}

QString SceneView::readout() const {
    const EditorState& state = m_store.getState();
    const QString snap = state.snapEnabled && state.project
                             ? QStringLiteral("Snap %1px").arg(state.project->settings.gridSize)
                             : QStringLiteral("Free move");
    return QStringLiteral("X %1   Y %2   %3")
        .arg(std::lround(m_cursorWorld.x))
        .arg(std::lround(m_cursorWorld.y))
        .arg(snap);
}

QString SceneView::worldText() const {
    const ScenePtr scene = m_store.getState().findActiveScene();
    const std::size_t count = scene ? scene->entities.size() : 0;
    return QStringLiteral("World   %1 objects").arg(count);
}

void SceneView::updateReadout() {
    m_readout->setText(readout());
    m_zoom->setText(zoomText());
    placeHeadsUp();
}

void SceneView::placeHeadsUp() {
    const int margin = 8;
    // The labels are sized to their current text before they are placed, so this has to run after
    // a text change as well as after a resize.
    m_readout->adjustSize();
    m_readout->move(std::max(0, width() - m_readout->width() - margin),
                    std::max(0, height() - m_readout->height() - margin));
    m_hint->adjustSize();
    m_hint->move(margin, std::max(0, height() - m_hint->height() - margin));
    // The hint gives way when both bottom labels do not fit: a hint of 250 and a readout of 150
    // pixels need a width of at least 424, counting three margins of 8.
    m_hint->setVisible(m_hint->width() + m_readout->width() + 3 * margin <= width());
    m_world->adjustSize();
    m_world->move(margin, margin);
    m_zoomBar->adjustSize();
    m_zoomBar->move(std::max(0, width() - m_zoomBar->width() - margin), margin);
    // The constructor calls updateReadout before it creates this label.
    if (m_dropHint) {
        m_dropHint->adjustSize();
        m_dropHint->move((width() - m_dropHint->width()) / 2, (height() - m_dropHint->height()) / 2);
    }
}

void SceneView::zoomAtCentre(double factor) {
    if (!editing())
        return;
    m_camera.zoomAt({width() / 2.0, height() / 2.0}, canvasSize(), factor);
    updateReadout();
    update();
}

bool SceneView::dropActive() const {
    return m_dropHint->isVisible();
}

void SceneView::setDropActive(bool active) {
    m_dropHint->setVisible(active);
    if (active) {
        // Refreshing the readout also centres the hint for the current size; raising it then puts
        // it above the other overlays.
        updateReadout();
        m_dropHint->raise();
    }
}

// What the drag carries is checked here only. Qt sends no move or drop events for a drag that was
// not accepted on entry.
void SceneView::dragEnterEvent(QDragEnterEvent* event) {
    if (!editing() || !event->mimeData() || !takesDrop(*event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    setDropActive(true);
}

void SceneView::dragMoveEvent(QDragMoveEvent* event) {
    // Checked again because the game can start while a drag hovers over the view.
    if (!editing()) {
        event->ignore();
        setDropActive(false);
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // No mouse move events arrive during a drag and drop, so the cursor position is kept up to
    // date here.
    m_cursorWorld = screenToWorld(event->position());
    updateReadout();
}

void SceneView::dragLeaveEvent(QDragLeaveEvent* event) {
    setDropActive(false);
    event->accept();
}

void SceneView::dropEvent(QDropEvent* event) {
    setDropActive(false);
    if (!editing() || !event->mimeData()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Exceptions must not escape into Qt's event loop, so a failed drop is reported on the
    // console, with a stock text when the exception has none.
    try {
        dropIntoScene(m_store, readDrop(*event->mimeData(), m_store), screenToWorld(event->position()));
    } catch (const std::exception& error) {
        m_store.addConsole(ConsoleLevel::Error, *error.what() ? error.what() : "The drop failed", "Scene View");
    }
    setFocus(Qt::OtherFocusReason);
}

Vector2 SceneView::canvasSize() const {
    return {static_cast<double>(width()), static_cast<double>(height())};
}

Vector2 SceneView::screenToWorld(QPointF point) const {
    return m_camera.screenToWorld({point.x(), point.y()}, canvasSize());
}

bool SceneView::editing() const {
    return m_store.getState().playMode == PlayMode::Editing;
}

void SceneView::sceneChanged() {
    // Only marks the scene: update schedules a paint, so several changes before it cost one
    // rebuild.
    m_sceneDirty = true;
    updateTileCursor();
    m_world->setText(worldText());
    m_world->adjustSize();
    update();
}

void SceneView::initializeGL() {
    // Qt calls this again for each new context, such as after a move to another window, so it
    // builds everything from scratch. On failure all graphics are released, and paintGL and
    // mousePressEvent return early because m_renderer is null.
    try {
        m_device = gfx::GraphicsDevice::create();
        gfx::SceneRendererOptions options;
        options.devicePixelRatio = static_cast<float>(devicePixelRatioF());
        options.warn = [this](const std::string& message) {
            m_store.addConsole(ConsoleLevel::Warning, message, "Scene View");
        };
        m_renderer = std::make_unique<gfx::SceneRenderer>(*m_device, options);
        m_grid = std::make_shared<GridLayer>();
        m_graphicsError.clear();
    } catch (const std::exception& error) {
        m_graphicsError = QString::fromUtf8(error.what());
        m_store.addConsole(ConsoleLevel::Error, error.what(), "Scene View");
        releaseGraphics();
    }
    // A new renderer has no scene yet, so the next paint has to build one.
    m_sceneDirty = true;
    // The context goes away with the widget or when it moves to another window: GL resources go first.
    disconnect(m_contextConnection);
    m_contextConnection = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
        makeCurrent();
        releaseGraphics();
        doneCurrent();
    });
}

void SceneView::resizeGL(int width, int height) {
    // The overlays are not in a layout, so they are stretched over the canvas by hand.
    m_touchLayout->setGeometry(rect());
    m_fillPreview->setGeometry(rect());
    if (m_renderer)
        m_renderer->resize({static_cast<float>(width), static_cast<float>(height)});
    updateReadout();
}

void SceneView::renderScene() {
    const EditorState& state = m_store.getState();
    ScenePtr scene;
    // Without a scene to show, the renderer keeps what it built last.
    try {
        scene = animationPreviewScene(state, state.activeScene());
    } catch (const std::exception&) {
        return;
    }
    const std::vector<std::string> selection = state.selectedIds ? *state.selectedIds : std::vector<std::string>{};
    const std::string tool(transformToolName(state.transformTool));
    // A null layer takes the grid out of the drawing.
    m_renderer->setLayer(gfx::SceneLayerSlot::Grid, state.gridVisible ? m_grid : nullptr);
    if (m_renderer->activeCollider() != state.activeColliderId)
        m_renderer->setActiveCollider(state.activeColliderId);
    try {
        // Tries the cheaper update first. The full render runs when nothing has been rendered
        // since the renderer was made, or when updateEditorScene returns false to say that it
        // could not apply the change.
        if (!m_rendered || !m_renderer->updateEditorScene(*scene, state.project->assets, selection, tool)) {
            m_renderer->render(*scene, state.project->assets, selection, true, tool);
            m_rendered = true;
        }
        m_graphicsError.clear();
    } catch (const std::exception& error) {
        const std::string message = *error.what() ? error.what() : "Scene render failed";
        m_graphicsError = QString::fromStdString(message);
        m_store.addConsole(ConsoleLevel::Error, message, "Scene View");
    }
}

void SceneView::paintGL() {
    if (!m_renderer)
        return;
    const EditorState& state = m_store.getState();
    // Set on each paint, whether or not the scene changed, which is why a pan or zoom needs only
    // update and no rebuild.
    m_renderer->setCamera({{static_cast<float>(m_camera.position.x), static_cast<float>(m_camera.position.y)},
                           static_cast<float>(m_camera.zoom)});
    if (m_sceneDirty) {
        // Cleared before the build, so a change that arrives during it marks the scene again, and
        // a scene that fails to render is not retried on every paint.
        m_sceneDirty = false;
        renderScene();
    }
    // The framebuffer is measured in device pixels, while the widget and the camera use logical
    // ones: a width of 800 at a ratio of 1.5 gives 1200.
    const qreal ratio = devicePixelRatioF();
    const auto target =
        gfx::FrameTarget::hostFramebuffer(defaultFramebufferObject(), static_cast<int>(std::lround(width() * ratio)),
                                          static_cast<int>(std::lround(height() * ratio)), static_cast<float>(ratio));
    // A missing project or a colour that does not parse gives black.
    const gfx::Color background =
        gfx::parseHexColor(state.project ? state.project->settings.backgroundColor : "").value_or(gfx::Color::black());
    m_renderer->draw(target, background);
}

void SceneView::contextMenuEvent(QContextMenuEvent* event) {
    event->accept(); // the canvas has no context menu: the right button pans
}

void SceneView::wheelEvent(QWheelEvent* event) {
    // Accepted even when it does nothing, so the wheel does not scroll a parent widget. Each
    // vertical event is one zoom step, whatever the size of its delta.
    event->accept();
    if (!editing() || event->angleDelta().y() == 0)
        return;
    const QPointF at = event->position();
    m_camera.zoomAt({at.x(), at.y()}, canvasSize(), event->angleDelta().y() > 0 ? 1.1 : 0.9);
    updateReadout();
    update();
}

void SceneView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F && event->modifiers() == Qt::NoModifier) {
        frameAll();
        return;
    }
    QOpenGLWidget::keyPressEvent(event);
}

void SceneView::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    // A second button pressed during a drag is ignored, so the running drag keeps its start values
    // and its undo step.
    if (!editing() || m_drag || !m_renderer)
        return;
    const QPointF p = event->position();
    const Vector2 world = screenToWorld(p);
    const bool alt = event->modifiers() & Qt::AltModifier;
    if (m_sceneDirty) {
        makeCurrent();
        paintGL(); // picking answers from what the renderer last built
        doneCurrent();
    }
    // The order below settles who gets the press: a left press on a gizmo handle comes before tile
    // painting, painting before selection, and Alt or another button pans even over a handle. If a
    // handle's drag cannot start, the press goes on to selection.
    const auto handle = m_renderer->pickGizmo({static_cast<float>(p.x()), static_cast<float>(p.y())});
    if (event->button() == Qt::LeftButton && !alt && !handle && startTilePainting(world))
        return;
    if (event->button() == Qt::MiddleButton || event->button() == Qt::RightButton || alt) {
        m_drag = Drag{};
        m_drag->mode = DragMode::Pan;
        m_drag->lastScreen = p;
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (handle && startGizmoDrag(*handle, world))
        return;
    startSelectionDrag(event, world);
}

bool SceneView::startTilePainting(Vector2 world) {
    const EditorState& state = m_store.getState();
    // False hands the press on to the other tools, so clicks still select when tile editing is off
    // or the selection is not exactly one entity with an enabled tilemap.
    if (!state.tilemapEditing || !state.selectedIds || state.selectedIds->size() != 1)
        return false;
    const std::string& id = state.selectedIds->front();
    const EntityData* entity = state.activeScene()->findEntity(id);
    if (!entity || !entity->enabledComponent<TilemapComponent>())
        return false;
    Drag drag;
    drag.mode = DragMode::Tilemap;
    drag.entityId = id;
    drag.pointerStart = world;
    drag.step.emplace(m_store.transaction()); // one stroke or fill, one undo step
    // Stored before the first paint or preview, because showFillPreview reads the entity and the
    // start point from m_drag.
    m_drag = std::move(drag);
    // A rectangle only shows its outline until the release fills it; the other tools change the
    // pressed cell at once.
    if (state.tilemapTool == TilemapTool::Rectangle) {
        m_drag->tileStart = world;
        showFillPreview(world);
    } else {
        m_store.paintTileAt(id, world);
    }
    return true;
}

bool SceneView::startGizmoDrag(const std::string& handle, Vector2 world) {
    const EditorState& state = m_store.getState();
    const auto id =
        state.selectedIds && state.selectedIds->size() == 1 ? std::optional(state.selectedIds->front()) : std::nullopt;
    if (!id)
        return false;
    const ScenePtr scene = state.activeScene();
    const EntityData* entity = scene->findEntity(*id);
    const TransformComponent* transform = entity ? entity->component<TransformComponent>() : nullptr;
    if (!transform)
        return false;
    // Everything the handle changes is recorded at the press, and each move works from these
    // values and not from the last result. Errors do not add up, and moving back to the start
    // restores the original.
    Drag drag;
    drag.mode = DragMode::Gizmo;
    drag.entityId = *id;
    drag.handle = handle;
    drag.pointerStart = world;
    drag.transformStart = copyOf(*transform);
    const WorldTransform worldTransform = resolveWorldTransform(*entity, *scene);
    drag.objectCenter = worldTransform.position;
    // The pointer's angle around the centre in radians: a pointer 10 units along +x from the
    // centre gives 0, one 10 units along +y gives π/2.
    drag.rotationStartAngle = std::atan2(world.y - drag.objectCenter.y, world.x - drag.objectCenter.x);
    drag.worldRotationStart = worldTransform.rotation;
    drag.objectSize = objectSizeOf(*entity);
    if (const Component* collider = gfx::editedCollider(*entity, state.activeColliderId)) {
        drag.colliderStart = collider->clone();
    }
    drag.lightOnly = isLightOnly(*entity);
    // The light is kept only where a handle can change it: the light-source handle, or the scale
    // handles of a light-only entity.
    if (const auto* light = entity->enabledComponent<Light2DComponent>();
        light && (drag.lightOnly || handle == "light-source")) {
        drag.lightStart = copyOf(*light);
    }
    // Opened after the checks above, so a drag that cannot start leaves no empty transaction
    // behind.
    drag.step.emplace(m_store.transaction());
    m_drag = std::move(drag);
    return true;
}

void SceneView::startSelectionDrag(QMouseEvent* event, Vector2 world) {
    const QPointF p = event->position();
    // Taken before the click changes the selection, so that pressing a member of a group can still
    // drag the whole group.
    const auto before = m_store.getState().selectedIds;
    // UI first: the UI layer's elements in drawing order, so a button over a sprite wins the click.
    const std::vector<runtime::UIElement>& elements = m_renderer->uiLayer().elements();
    std::vector<gfx::PickableUI> ui;
    ui.reserve(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        // The position in the drawing order serves as the priority, so the element drawn last has
        // the highest number.
        ui.push_back({elements[i].entityId, elements[i].rect, static_cast<double>(i)});
    }
    const auto picked = m_renderer->pick({static_cast<float>(p.x()), static_cast<float>(p.y())}, ui);
    const bool additive = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    m_store.selectEntity(picked, additive);
    const EditorState& state = m_store.getState();
    const TransformTool tool = state.transformTool;
    // With the other tools a press only selects; their changes come from the gizmo handles.
    if (!picked || (tool != TransformTool::Move && tool != TransformTool::Select))
        return;
    const ScenePtr scene = state.activeScene();
    std::vector<std::string> dragged{*picked};
    if (before && std::find(before->begin(), before->end(), *picked) != before->end()) {
        dragged = topLevel(*scene, *before);
    }
    const EntityData* entity = scene->findEntity(*picked);
    if (!entity)
        return;
    Drag drag;
    drag.pointerStart = world;
    drag.lastScreen = p;
    drag.entityId = *picked;
    // The pressed entity sets the mode for the whole group. If it has an enabled anchor, members
    // without one are left out and stay where they are; otherwise the members move by their world
    // positions.
    if (entity->enabledComponent<AnchorComponent>()) {
        drag.mode = DragMode::UIAnchor;
        for (const std::string& id : dragged) {
            const EntityData* member = scene->findEntity(id);
            if (const auto* anchor = member ? member->enabledComponent<AnchorComponent>() : nullptr) {
                drag.anchorStarts[id] = anchor->offset;
            }
        }
    } else if (entity->component<TransformComponent>()) {
        drag.mode = DragMode::Entity;
        for (const std::string& id : dragged) {
            if (const EntityData* member = scene->findEntity(id)) {
                drag.worldStarts[id] = resolveWorldTransform(*member, *scene).position;
            }
        }
    } else {
        return;
    }
    drag.step.emplace(m_store.transaction());
    m_drag = std::move(drag);
}

void SceneView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    // Position, readout and tile cursor are updated even when nothing is being dragged.
    m_cursorWorld = screenToWorld(p);
    m_pointerInside = true;
    updateReadout();
    updateTileCursor();
    if (!m_drag || !editing())
        return;
    try {
        switch (m_drag->mode) {
        case DragMode::Pan:
            // A pan adds the step since the last move, so lastScreen has to advance with it.
            m_camera.panBy({p.x() - m_drag->lastScreen.x(), p.y() - m_drag->lastScreen.y()});
            m_drag->lastScreen = p;
            update();
            break;
        case DragMode::Entity:
            dragEntities(m_cursorWorld);
            break;
        case DragMode::UIAnchor:
            dragAnchors(p);
            break;
        case DragMode::Gizmo:
            dragGizmo(m_cursorWorld);
            break;
        case DragMode::Tilemap:
            // A brush stroke paints the line from the previous point to this one, so fast moves
            // leave no gaps. The exchange hands over the old point and stores the new one for the
            // next move.
            if (m_drag->tileStart)
                showFillPreview(m_cursorWorld);
            else
                m_store.paintTileLine(m_drag->entityId, std::exchange(m_drag->pointerStart, m_cursorWorld),
                                      m_cursorWorld);
            break;
        }
    } catch (const std::exception& error) {
        m_store.addConsole(ConsoleLevel::Error, error.what(), "Scene View");
        // Ends the drag after the first error; otherwise each further move would repeat it.
        endDrag();
    }
}

void SceneView::dragEntities(Vector2 world) {
    const ScenePtr scene = m_store.getState().activeScene();
    // The whole way since the press, added to each entity's start position: a press at (100, 50)
    // and a pointer at (130, 40) give (30, -10).
    const Vector2 delta{world.x - m_drag->pointerStart.x, world.y - m_drag->pointerStart.y};
    for (const auto& [id, start] : m_drag->worldStarts) {
        // Looked up again for each id because the move before it can have replaced the scene; an
        // entity that has gone is skipped.
        const EntityData* entity = m_store.getState().activeScene()->findEntity(id);
        if (entity)
            m_store.moveEntity(id, worldDragToLocalPosition(*entity, *scene, start, delta));
    }
}

void SceneView::dragAnchors(QPointF screen) {
    // This mode never advances lastScreen, so it still holds the press position and the difference
    // is the whole way moved. An offset of (10, 20), pressed at (300, 200) and dragged to (320,
    // 190), becomes (30, 10).
    const double dx = screen.x() - m_drag->lastScreen.x(), dy = screen.y() - m_drag->lastScreen.y();
    for (const auto& [id, start] : m_drag->anchorStarts) {
        const EntityData* entity = m_store.getState().activeScene()->findEntity(id);
        const auto* anchor = entity ? entity->enabledComponent<AnchorComponent>() : nullptr;
        if (!anchor)
            continue;
        auto next = copyOf(*anchor);
        next->offset = {start.x + dx, start.y + dy}; // canvas pixels, not divided by the zoom
        m_store.updateComponent(id, next);
    }
}

void SceneView::dragGizmo(Vector2 world) {
    Drag& drag = *m_drag;
    const Vector2 d{world.x - drag.pointerStart.x, world.y - drag.pointerStart.y};
    const std::string& handle = drag.handle;
    const auto entity = [&] { return m_store.getState().activeScene()->findEntity(drag.entityId); };
    // Finding the text at position 0 is a prefix test; the rest of the name tells
    // dragColliderHandle which handle it is.
    if (handle.rfind("collider-", 0) == 0) {
        if (!drag.colliderStart)
            return;
        if (ComponentPtr next = dragColliderHandle(*drag.colliderStart, handle, d, *drag.transformStart)) {
            m_store.updateComponent(drag.entityId, next);
        }
    } else if (handle == "light-source") {
        if (!drag.lightStart)
            return;
        auto next = copyOf(*drag.lightStart);
        next->source =
            gfx::lightSourceFromWorldPoint(*drag.lightStart, drag.objectCenter, drag.worldRotationStart, world);
        m_store.updateComponent(drag.entityId, next);
    } else if (handle == "move-x" || handle == "move-y") {
        const EntityData* current = entity();
        if (!current)
            return;
        // Keeps one world axis of the movement, so the entity slides along it even when its parent
        // is rotated; the conversion to a local position follows.
        const Vector2 along = handle == "move-x" ? Vector2{d.x, 0} : Vector2{0, d.y};
        const ScenePtr scene = m_store.getState().activeScene();
        m_store.moveEntity(drag.entityId, worldDragToLocalPosition(*current, *scene, drag.objectCenter, along));
    } else if (handle == "rotate") {
        auto next = copyOf(*drag.transformStart);
        next->rotation = dragRotation(drag.transformStart->rotation, drag.rotationStartAngle, drag.objectCenter, world);
        m_store.updateComponent(drag.entityId, next);
    } else if (handle.rfind("scale-", 0) == 0) {
        // A light-only entity has no picture to scale, so its light is resized and its transform
        // stays as it is.
        if (drag.lightStart && drag.lightOnly) {
            m_store.updateComponent(drag.entityId, dragLightSize(*drag.lightStart, handle, d));
            return;
        }
        auto next = copyOf(*drag.transformStart);
        next->scale = dragScale(drag.transformStart->scale, handle, d, drag.objectSize);
        m_store.updateComponent(drag.entityId, next);
    }
}

void SceneView::mouseReleaseEvent(QMouseEvent* event) {
    // Only a rectangle fill is written on release; other drags have already stored their changes
    // while moving. It has to happen before endDrag, so that it falls inside the drag's
    // transaction, and it is dropped if editing has ended meanwhile.
    if (m_drag && m_drag->mode == DragMode::Tilemap && m_drag->tileStart && editing()) {
        try {
            m_store.fillTileRect(m_drag->entityId, *m_drag->tileStart, screenToWorld(event->position()));
        } catch (const std::exception& error) {
            m_store.addConsole(ConsoleLevel::Error, error.what(), "Scene View");
        }
    }
    endDrag();
}

QPolygonF SceneView::fillPreview() const {
    return static_cast<FillPreview*>(m_fillPreview)->outline();
}

void SceneView::showFillPreview(Vector2 world) {
    // Needs a running drag with tileStart set. If the tilemap has gone or gives no corners, the
    // outline stays empty and the preview hides.
    QPolygonF outline;
    const ScenePtr scene = m_store.getState().activeScene();
    const EntityData* entity = scene ? scene->findEntity(m_drag->entityId) : nullptr;
    const auto* tilemap = entity ? entity->enabledComponent<TilemapComponent>() : nullptr;
    if (tilemap) {
        if (const auto corners =
                tileFillCorners(resolveWorldTransform(*entity, *scene), *tilemap, *m_drag->tileStart, world)) {
            for (const Vector2 corner : *corners) {
                // The corners are world points and the overlay draws in widget pixels, so each
                // goes through the camera.
                const Vector2 at = m_camera.worldToScreen(corner, canvasSize());
                outline << QPointF(at.x, at.y);
            }
        }
    }
    m_fillPreview->setGeometry(rect());
    m_fillPreview->raise();
    static_cast<FillPreview*>(m_fillPreview)->setOutline(std::move(outline));
}

void SceneView::leaveEvent(QEvent* event) {
    // Keeps a later store change from bringing the tile cursor back before the pointer moves over
    // the view again.
    m_pointerInside = false;
    m_tileCursor->clear();
    QOpenGLWidget::leaveEvent(event);
}

TileCursor* SceneView::tileCursor() const {
    return m_tileCursor;
}

void SceneView::updateTileCursor() {
    const EditorState& state = m_store.getState();
    // The cursor stays during a tile stroke and hides during pans and object drags.
    const bool painting = !m_drag || m_drag->mode == DragMode::Tilemap;
    if (!m_pointerInside || !state.tilemapEditing || !editing() || !painting || !state.selectedIds ||
        state.selectedIds->size() != 1) {
        m_tileCursor->clear();
        return;
    }
    const ScenePtr scene = state.activeScene();
    const EntityData* entity = scene ? scene->findEntity(state.selectedIds->front()) : nullptr;
    std::shared_ptr<const TilemapComponent> tilemap;
    // Walks the components itself because showTile is given a shared pointer, while
    // enabledComponent returns a plain one.
    for (const ComponentPtr& component : entity ? entity->components : std::vector<ComponentPtr>{}) {
        if (const auto* typed = componentAs<TilemapComponent>(component.get()); typed && typed->enabled) {
            tilemap = std::static_pointer_cast<const TilemapComponent>(component);
            break;
        }
    }
    // The same point as both ends of the fill gives the outline of the single cell under the
    // pointer.
    const auto corners =
        tilemap ? tileFillCorners(resolveWorldTransform(*entity, *scene), *tilemap, m_cursorWorld, m_cursorWorld)
                : std::nullopt;
    if (!corners) {
        m_tileCursor->clear();
        return;
    }
    QPolygonF cell;
    for (const Vector2 corner : *corners) {
        const Vector2 at = m_camera.worldToScreen(corner, canvasSize());
        cell << QPointF(at.x, at.y);
    }
    // The eraser passes -1 in place of a tile index.
    m_tileCursor->showTile(std::move(cell), state.project, tilemap,
                           state.tilemapTool == TilemapTool::Erase ? -1 : state.selectedTile);
}

void SceneView::endDrag() {
    // The outline is cleared even when no drag is running, so this can be called at any time.
    static_cast<FillPreview*>(m_fillPreview)->setOutline({});
    if (!m_drag)
        return;
    m_drag.reset(); // ends the drag's undo step
}

} // namespace zantu::editor
