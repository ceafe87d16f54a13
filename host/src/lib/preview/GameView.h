#pragma once

#include "renderer/draw/Canvas.h"
#include "renderer/gl/GraphicsDevice.h"
#include "runtime/input/InputManager.h"

#include <QColor>
#include <QElapsedTimer>
#include <QOpenGLWidget>

#include <functional>
#include <memory>
#include <string>

namespace zantu::host {

/// What a game view shows: it is asked for a frame at every display refresh.
class GameViewClient {
public:
    virtual ~GameViewClient() = default;
    /// Advances the game to `timestampMs` (the view's clock) and draws it into `target`, whose drawing units
    /// are the game's logical pixels. Runs inside the view's paint with its GL context current.
    virtual void renderFrame(double timestampMs, gfx::Canvas& canvas, const gfx::FrameTarget& target) = 0;
    /// Drops every GL resource; the view's GL context is current. Called when the client is replaced or the
    /// context goes away.
    virtual void releaseGraphics() = 0;
};

/// The game surface of a game window: an OpenGL widget that draws its client's game at the logical size,
/// scales the picture to fit the widget while keeping its aspect ratio (bars in the background colour),
/// and turns the widget's keyboard, pointer and focus events into input for the game's InputManager.
///
/// Frames follow the display: while the client wants frames, every buffer swap (vsync paced) asks for the
/// next paint, and each paint advances the game once with the view's steady clock.
class GameView : public QOpenGLWidget, public InputTarget {
public:
    explicit GameView(QWidget* parent = nullptr);
    ~GameView() override;

    /// The size of the game's picture in logical pixels (its viewport).
    void setLogicalSize(Vector2 size);
    Vector2 logicalSize() const { return m_logicalSize; }
    /// The colour around the picture.
    void setBackground(const QColor& colour);
    QColor background() const { return m_background; }

    /// Sets the client (not owned; null for none). A previous client releases its GL resources first.
    void setClient(GameViewClient* client);
    GameViewClient* client() const { return m_client; }
    /// Starts or stops the frame loop.
    void setAnimating(bool animating);
    bool animating() const { return m_animating; }

    /// The view's clock in milliseconds, the time base of every frame.
    double clockMs() const;
    /// The GL device, once the widget's context exists.
    gfx::GraphicsDevice* device() const { return m_device.get(); }
    /// Where the picture lies in the widget, in widget pixels.
    QRectF pictureRect() const;
    /// Device pixels per logical pixel the game draws at: the screen's device pixel ratio capped at 2 (1 for an
    /// Android build target), kept within 0.5..2.
    float gameResolution() const;
    /// The build target whose resolution rule applies ("" in the Game Preview; a portable game's `target`).
    void setBuildTarget(std::string target);
    /// The input manager events go to (set while a game's input is attached).
    InputManager* input() const { return m_input; }
    /// Frames drawn so far.
    long long framesDrawn() const { return m_framesDrawn; }
    /// Why GL could not start, when it could not.
    const QString& graphicsError() const { return m_graphicsError; }

    // InputTarget
    SurfaceRect surfaceRect() const override;
    void connectInput(InputManager* manager) override;

protected:
    void initializeGL() override;
    void paintGL() override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void releaseGraphics();
    void drawOverlay();
    bool handleTouch(QEvent* event);

    Vector2 m_logicalSize{1280, 720};
    QColor m_background{0x17, 0x1c, 0x19};
    GameViewClient* m_client = nullptr;
    bool m_animating = false;
    QElapsedTimer m_clock;
    InputManager* m_input = nullptr;
    long long m_framesDrawn = 0;
    QString m_graphicsError;
    std::string m_buildTarget;
    QMetaObject::Connection m_contextConnection;

    std::unique_ptr<gfx::GraphicsDevice> m_device;
    std::unique_ptr<gfx::Canvas> m_canvas;
    std::shared_ptr<gfx::RenderTarget> m_picture;
};

} // namespace zantu::host
