/*
 * Runs the paint loop of a game widget and passes its keyboard, mouse and touch events to an input
 * manager. A paint lets the client draw into an offscreen picture, stretches that picture into the
 * centred rectangle from pictureRect, and paints the touch overlay on top. The same rectangle goes
 * to the input side through surfaceRect, so drawing and pointers share one geometry. While
 * animating, a finished swap requests the next paint. GL objects are made from initializeGL
 * onwards and freed by releaseGraphics, which needs the context current; without a canvas paintGL
 * does nothing.
 */
#include "lib/preview/GameView.h"

#include "lib/preview/gamepads.h"
#include "editor/inputmap/keyCodes.h"
#include "renderer/scene/sceneRendererMath.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QPainter>
#include <QSurfaceFormat>
#include <QTouchEvent>

#include <algorithm>
#include <cmath>
#include <exception>

namespace zantu::host {
namespace {

gfx::Color toColor(const QColor& colour) {
    return gfx::Color::fromBytes(colour.red(), colour.green(), colour.blue(), colour.alpha());
}

/// "#rrggbb" or "#rrggbbaa" (the overlay's colours); QColor would read the second as #aarrggbb.
QColor overlayColour(const std::string& text) {
    if (text.size() == 9 && text[0] == '#') {
        bool ok = false;
        // "#11223380" becomes 0x11223380, so the shifts give red 0x11, green 0x22, blue 0x33 and
        // alpha 0x80.
        const unsigned value = QString::fromStdString(text.substr(1)).toUInt(&ok, 16);
        if (ok) {
            return QColor(int(value >> 24) & 0xff, int(value >> 16) & 0xff, int(value >> 8) & 0xff, int(value) & 0xff);
        }
    }
    return QColor(QString::fromStdString(text));
}

/// The mouse is pointer 1; touch points follow from 2 so the two never share an id.
constexpr int kMousePointerId = 1;
constexpr int kFirstTouchPointerId = 2;

} // namespace

GameView::GameView(QWidget* parent) : QOpenGLWidget(parent) {
    // The renderer's shaders need OpenGL 3.3 core; some drivers give less to a default (compatibility) request.
    QSurfaceFormat surface = format();
    surface.setVersion(3, 3);
    surface.setProfile(QSurfaceFormat::CoreProfile);
    // Has to be set before the widget is first shown, because the context is created from it.
    setFormat(surface);
    m_clock.start();
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves would arrive only while a button is held, and the game could not
    // follow a hovering mouse.
    setMouseTracking(true);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAccessibleName(QStringLiteral("Game canvas"));
    // Each swap is paced by the display (vsync); the next frame is asked for as soon as one is shown.
    connect(this, &QOpenGLWidget::frameSwapped, this, [this] {
        if (m_animating) {
            update();
        }
    });
}

GameView::~GameView() {
    // GL objects have to be freed with their context current. A client that is still set gets a
    // last releaseGraphics call here, so it has to outlive the view or be unset first.
    makeCurrent();
    releaseGraphics();
    doneCurrent();
}

void GameView::setLogicalSize(Vector2 size) {
    // At least 1 by 1, because pictureRect divides by both sides.
    m_logicalSize = {std::max(1.0, size.x), std::max(1.0, size.y)};
    update();
}

void GameView::setBackground(const QColor& colour) {
    m_background = colour;
    update();
}

void GameView::setClient(GameViewClient* client) {
    if (m_client == client) {
        return;
    }
    if (m_client != nullptr) {
        makeCurrent();
        // The old client frees its objects while the context is current and before the pointer is
        // replaced; afterwards the view could no longer reach it.
        m_client->releaseGraphics();
        doneCurrent();
    }
    m_client = client;
    update();
}

void GameView::setAnimating(bool animating) {
    m_animating = animating;
    // The loop feeds on frameSwapped, so an idle view needs this one update to produce the first
    // swap. Stopping needs no call: the next swap simply asks for nothing.
    if (animating) {
        update();
    }
}

double GameView::clockMs() const {
    return static_cast<double>(m_clock.nsecsElapsed()) / 1e6;
}

float GameView::gameResolution() const {
    const double resolution = gfx::rendererResolutionForTarget(devicePixelRatioF(), m_buildTarget);
    return static_cast<float>(std::clamp(resolution, 0.5, 2.0));
}

void GameView::setBuildTarget(std::string target) {
    m_buildTarget = std::move(target);
    update();
}

QRectF GameView::pictureRect() const {
    // The smaller ratio wins, so the whole picture fits. A 1280 by 720 game in a 1920 by 1200
    // widget gets min(1.5, 1.67) = 1.5, a picture of 1920 by 1080 with bars of 60 above and below.
    const double scale = std::min(width() / m_logicalSize.x, height() / m_logicalSize.y);
    const double w = m_logicalSize.x * scale;
    const double h = m_logicalSize.y * scale;
    return {(width() - w) / 2.0, (height() - h) / 2.0, w, h};
}

SurfaceRect GameView::surfaceRect() const {
    const QRectF rect = pictureRect();
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

void GameView::connectInput(InputManager* manager) {
    // Null detaches the input; the event handlers check for it before they use the manager.
    m_input = manager;
    if (manager != nullptr) {
        manager->setGamepadSource(sharedGamepadSource());
    }
}

void GameView::initializeGL() {
    try {
        m_device = gfx::GraphicsDevice::create();
        m_canvas = std::make_unique<gfx::Canvas>(*m_device);
        m_graphicsError.clear();
    } catch (const std::exception& error) {
        m_graphicsError = QString::fromUtf8(error.what());
        // The canvas was built on the device, so it goes first. With no canvas left, paintGL
        // returns early.
        m_canvas.reset();
        m_device.reset();
    }
    // The context goes away with the widget or when it moves to another window: GL resources go first.
    disconnect(m_contextConnection);
    // initializeGL runs again for a new context, so the connection to the previous one is replaced
    // rather than added to.
    m_contextConnection = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
        makeCurrent();
        releaseGraphics();
        doneCurrent();
    });
}

// Frees in order of dependence: the client's objects and the picture before the canvas, and the
// device last. The caller makes the context current. A repeated call finds the view's own pointers
// already null but calls the client again, so the client's release has to cope with that.
void GameView::releaseGraphics() {
    if (m_client != nullptr) {
        m_client->releaseGraphics();
    }
    m_picture.reset();
    m_canvas.reset();
    m_device.reset();
}

void GameView::paintGL() {
    if (!m_canvas) {
        return;
    }
    const qreal ratio = devicePixelRatioF();
    if (m_client != nullptr) {
        // The game draws at the screen's density (capped at 2), so text and smooth art stay sharp on
        // high-density screens; only the remaining fit scale is left to the sampling below.
        const float resolution = gameResolution();
        // A 1280 by 720 game at resolution 1.5 gets a picture of 1920 by 1080 pixels. It is made
        // anew only when that size changes, and neither side falls below 1.
        const int pictureWidth = std::max(1, static_cast<int>(std::lround(m_logicalSize.x * resolution)));
        const int pictureHeight = std::max(1, static_cast<int>(std::lround(m_logicalSize.y * resolution)));
        if (!m_picture || m_picture->width() != pictureWidth || m_picture->height() != pictureHeight) {
            // Nearest sampling: the game's pixels are scaled up crisp, as pixel art expects.
            m_picture = m_device->createRenderTarget(pictureWidth, pictureHeight, {gfx::FilterMode::Nearest});
        }
        m_client->renderFrame(clockMs(), *m_canvas, gfx::FrameTarget::of(*m_picture, resolution));
    }
    // QOpenGLWidget draws into a framebuffer of its own, whose size is in device pixels: 1000
    // widget pixels at ratio 1.25 are 1250.
    const auto framebuffer =
        gfx::FrameTarget::hostFramebuffer(defaultFramebufferObject(), static_cast<int>(std::lround(width() * ratio)),
                                          static_cast<int>(std::lround(height() * ratio)), static_cast<float>(ratio));
    m_canvas->begin(framebuffer, toColor(m_background));
    if (m_client != nullptr && m_picture) {
        const QRectF rect = pictureRect();
        gfx::SpriteOptions options;
        options.transform = gfx::Affine2D::translation(static_cast<float>(rect.x()), static_cast<float>(rect.y()));
        options.size = gfx::Vec2{static_cast<float>(rect.width()), static_cast<float>(rect.height())};
        m_canvas->drawSprite(gfx::TextureRegion::whole(m_picture->texture()), options);
    }
    m_canvas->end();
    drawOverlay();
    ++m_framesDrawn;
}

void GameView::drawOverlay() {
    const TouchOverlay* overlay = m_input != nullptr ? m_input->overlay() : nullptr;
    if (overlay == nullptr || overlay->shapes.empty()) {
        return;
    }
    const QPointF origin = pictureRect().topLeft();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(static_cast<int>(overlay->fontSize));
    font.setBold(overlay->boldText);
    painter.setFont(font);
    for (const TouchOverlayShape& shape : overlay->shapes) {
        // Shape centres count from the picture's corner in widget pixels and are not multiplied by
        // the fit scale. With the corner at x 160, a shape 60 wide centred at 100 starts at 160 +
        // 100 - 30 = 230.
        const QRectF box(origin.x() + shape.centerX - shape.width / 2, origin.y() + shape.centerY - shape.height / 2,
                         shape.width, shape.height);
        painter.setOpacity(std::clamp(shape.opacity, 0.0, 1.0));
        painter.setPen(shape.borderWidth > 0 ? QPen(overlayColour(shape.borderColor), shape.borderWidth) : Qt::NoPen);
        painter.setBrush(overlayColour(shape.background));
        if (shape.kind == TouchOverlayShape::Kind::PadButton) {
            painter.drawRoundedRect(box, shape.cornerRadius, shape.cornerRadius);
        } else {
            painter.drawEllipse(box);
        }
        if (!shape.label.empty()) {
            painter.setPen(overlayColour(overlay->textColor));
            painter.drawText(box, Qt::AlignCenter, QString::fromStdString(shape.label));
        }
    }
}

void GameView::keyPressEvent(QKeyEvent* event) {
    // An empty code stands for both a missing manager and a key without a code; the base class
    // then gets the event. Past this check m_input is not null.
    const std::string code = m_input != nullptr ? editor::keyCodeFromEvent(*event) : std::string();
    if (code.empty()) {
        QOpenGLWidget::keyPressEvent(event);
        return;
    }
    // Repeats reach the manager too: it keeps one just-pressed edge per press.
    m_input->keyDown(code);
    event->accept();
}

void GameView::keyReleaseEvent(QKeyEvent* event) {
    const std::string code = m_input != nullptr ? editor::keyCodeFromEvent(*event) : std::string();
    if (code.empty()) {
        QOpenGLWidget::keyReleaseEvent(event);
        return;
    }
    // X11 reports a held key's repeats as release and press pairs; the key is still down.
    if (!event->isAutoRepeat()) {
        m_input->keyUp(code);
    }
    event->accept();
}

void GameView::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    const auto button = editor::mouseButtonNumber(event->button());
    if (m_input != nullptr && button) {
        m_input->pointerDown(
            {kMousePointerId, PointerType::Mouse, *button, event->position().x(), event->position().y()});
    }
    event->accept();
}

void GameView::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click is a second press for the game.
    mousePressEvent(event);
}

void GameView::mouseMoveEvent(QMouseEvent* event) {
    if (m_input != nullptr) {
        m_input->pointerMove({kMousePointerId, PointerType::Mouse, 0, event->position().x(), event->position().y()});
    }
    event->accept();
}

void GameView::mouseReleaseEvent(QMouseEvent* event) {
    const auto button = editor::mouseButtonNumber(event->button());
    if (m_input != nullptr && button) {
        m_input->pointerUp(
            {kMousePointerId, PointerType::Mouse, *button, event->position().x(), event->position().y()});
    }
    event->accept();
}

void GameView::focusOutEvent(QFocusEvent* event) {
    // Nothing may stay held once the keys stop reaching the game.
    if (m_input != nullptr) {
        m_input->focusLost();
    }
    QOpenGLWidget::focusOutEvent(event);
}

void GameView::contextMenuEvent(QContextMenuEvent* event) {
    // Accepted without action, so a right click does not travel on to a parent's context menu.
    event->accept();
}

bool GameView::focusNextPrevChild(bool) {
    // Tab belongs to the game, not to focus navigation.
    return false;
}

bool GameView::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return handleTouch(event);
    default:
        return QOpenGLWidget::event(event);
    }
}

bool GameView::handleTouch(QEvent* event) {
    auto* touch = static_cast<QTouchEvent*>(event);
    if (m_input == nullptr) {
        // Accepted even without a manager, otherwise Qt could turn the touch into mouse events.
        event->accept();
        return true;
    }
    for (const QEventPoint& point : touch->points()) {
        // Touch point 0 becomes pointer 2, point 1 becomes pointer 3.
        const PointerEvent pointer{kFirstTouchPointerId + point.id(), PointerType::Touch, 0, point.position().x(),
                                   point.position().y()};
        // A cancel ends the points whatever their own state says, so it is checked first.
        if (event->type() == QEvent::TouchCancel) {
            m_input->pointerCancel(pointer);
            continue;
        }
        switch (point.state()) {
        case QEventPoint::Pressed:
            m_input->pointerDown(pointer);
            break;
        case QEventPoint::Updated:
            m_input->pointerMove(pointer);
            break;
        case QEventPoint::Released:
            m_input->pointerUp(pointer);
            break;
        default:
            break;
        }
    }
    event->accept();
    return true;
}

} // namespace zantu::host
