/*
 * Checks how the view places the game's picture, turns window events into game input and schedules
 * frames. The input tests send events straight to a view that is not shown and read the result
 * from an attached InputManager. The drawing tests show the view with a client that counts frames
 * and fills the picture with red, then look at the counts, the grabbed pixels or the frame
 * targets. A client is taken off the view before the test ends.
 */
#include "lib/preview/GameView.h"

#include "../testSupport.h"
#include "engine/input/inputMap.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace zantu::host {
namespace {

/// A client that counts frames and fills the game's picture with one colour.
class CountingClient : public GameViewClient {
public:
    void renderFrame(double timestampMs, gfx::Canvas& canvas, const gfx::FrameTarget& target) override {
        ++frames;
        lastTimestamp = timestampMs;
        // The plain red lets the pixel test tell the picture from the blue bars around it.
        canvas.begin(target, gfx::Color::fromRgb(0xff0000));
        canvas.end();
    }
    void releaseGraphics() override { ++releases; }

    int frames = 0;
    int releases = 0;
    double lastTimestamp = 0;
};

class GameViewInput : public ::testing::Test {
protected:
    // The view's 640 × 480 has another shape than the 320 × 180 game, so bars appear. The input's
    // viewport equals the logical size, which keeps pointer positions in the game's own pixels.
    GameViewInput() : input(DEFAULT_INPUT_CONFIGURATION) {
        view.resize(640, 480);
        view.setLogicalSize({320, 180});
        input.setScreenViewport(Vector2{320, 180});
        input.attach(view);
    }
    // Runs while both members still exist; afterwards the input is destroyed before the view, in
    // reverse order of declaration.
    ~GameViewInput() override { input.detach(); }

    // sendEvent delivers before it returns, so the event can live on the stack and the results can
    // be checked at once.
    void send(QEvent& event) { QCoreApplication::sendEvent(&view, &event); }
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button) {
        // Qt's list of held buttons no longer contains the button being released, hence NoButton
        // for a release.
        QMouseEvent event(type, at, view.mapToGlobal(at), button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
        send(event);
    }
    void key(QEvent::Type type, Qt::Key qtKey, quint32 scanCode, bool autoRepeat = false) {
        QKeyEvent event(type, qtKey, Qt::NoModifier, scanCode, 0, 0, QString(), autoRepeat);
        send(event);
    }

    GameView view;
    InputManager input;
};

TEST_F(GameViewInput, PictureKeepsItsAspectRatioAndPointersLandInLogicalPixels) {
    // The scale is the smaller of 640 / 320 = 2 and 480 / 180 ≈ 2.67. That gives 640 × 360 and
    // leaves (480 − 360) / 2 = 60 above and below.
    const QRectF picture = view.pictureRect();
    EXPECT_DOUBLE_EQ(picture.x(), 0);
    EXPECT_DOUBLE_EQ(picture.y(), 60);
    EXPECT_DOUBLE_EQ(picture.width(), 640);
    EXPECT_DOUBLE_EQ(picture.height(), 360);

    // Back to logical pixels: 320 / 2 = 160 across and (240 − 60) / 2 = 90 down.
    mouse(QEvent::MouseMove, {320, 240}, Qt::NoButton);
    EXPECT_DOUBLE_EQ(input.mousePosition().x, 160);
    EXPECT_DOUBLE_EQ(input.mousePosition().y, 90);
    // The picture's bottom right corner: 640 / 2 = 320 and (420 − 60) / 2 = 180. The right button
    // has index 2.
    mouse(QEvent::MouseButtonPress, {640, 420}, Qt::RightButton);
    EXPECT_DOUBLE_EQ(input.mousePosition().x, 320);
    EXPECT_DOUBLE_EQ(input.mousePosition().y, 180);
    EXPECT_TRUE(input.mouseButton(2));
    // This point lies in the bar above the picture; a release there must still count, or the
    // button would stay held.
    mouse(QEvent::MouseButtonRelease, {10, 10}, Qt::RightButton);
    EXPECT_FALSE(input.mouseButton(2));
    EXPECT_TRUE(input.mouseButtonUp(2));

    view.resize(300, 600); // tall: bars above and below
    EXPECT_DOUBLE_EQ(view.pictureRect().y(), (600 - 300 * 180.0 / 320) / 2);
}

TEST_F(GameViewInput, KeysDriveActionsAndFocusLossReleasesThem) {
    // A left arrow by its X11 key code, whatever Qt key the layout made of it.
    key(QEvent::KeyPress, Qt::Key_Left, 113);
    EXPECT_TRUE(input.isPressed("MoveLeft"));
    EXPECT_TRUE(input.isJustPressed("MoveLeft"));
    // Ends the frame in which the key went down, so a just-pressed state seen afterwards could
    // come only from the repeated events.
    input.endFrame();
    // X11's auto-repeat sends release and press pairs while the key stays down.
    key(QEvent::KeyRelease, Qt::Key_Left, 113, true);
    key(QEvent::KeyPress, Qt::Key_Left, 113, true);
    EXPECT_TRUE(input.isPressed("MoveLeft"));
    EXPECT_FALSE(input.isJustPressed("MoveLeft"));

    key(QEvent::KeyPress, Qt::Key_Space, 65);
    EXPECT_TRUE(input.isPressed("Jump"));
    // Both keys are still down here. Their releases would go to whichever window has the focus
    // next, so losing it has to let go of them.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    send(focusOut);
    EXPECT_FALSE(input.isPressed("MoveLeft"));
    EXPECT_FALSE(input.isPressed("Jump"));

    // Press and release fall within one frame: both edges are reported although the key is no
    // longer held, so a quick tap is not lost.
    key(QEvent::KeyPress, Qt::Key_D, 40);
    key(QEvent::KeyRelease, Qt::Key_D, 40);
    EXPECT_TRUE(input.isJustPressed("MoveRight"));
    EXPECT_TRUE(input.isJustReleased("MoveRight"));
    EXPECT_FALSE(input.isPressed("MoveRight"));
}

TEST(GameView, FramesFollowTheDisplayWhileAnimating) {
    GameView view;
    CountingClient client;
    view.resize(320, 200);
    view.setClient(&client);
    view.show();
    view.setAnimating(true);
    ASSERT_TRUE(test::waitUntil([&] { return client.frames >= 5; })) << view.graphicsError().toStdString();
    EXPECT_GT(client.lastTimestamp, 0);
    view.setAnimating(false);
    // Lets a frame that was already scheduled arrive before the count is taken; the check below
    // still allows one straggler.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(100));
    const int stopped = client.frames;
    test::waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_LE(client.frames, stopped + 1) << "no frame loop once stopped";
    // Taking the client away makes the view release its graphics exactly once. The client is
    // declared after the view and so destroyed first, which is why it must be detached here.
    view.setClient(nullptr);
    EXPECT_EQ(client.releases, 1);
}

TEST(GameView, ThePictureFillsTheWindowBetweenBarsOfTheBackgroundColour) {
    GameView view;
    CountingClient client;
    view.resize(400, 100);
    view.setLogicalSize({160, 80}); // scaled by 1.25 to 200 × 100, centred: bars of 100 on both sides
    view.setBackground(QColor(0, 0, 255));
    view.setClient(&client);
    view.show();
    ASSERT_TRUE(test::waitUntil([&] { return client.frames >= 1; })) << view.graphicsError().toStdString();
    const QImage picture = view.grabFramebuffer();
    const qreal ratio = picture.devicePixelRatio();
    // The grabbed image is in device pixels, so positions given in window units are multiplied by
    // the ratio.
    const auto at = [&](int x, int y) { return picture.pixelColor(int(x * ratio), int(y * ratio)); };
    EXPECT_EQ(at(50, 50), QColor(0, 0, 255)) << "left bar";
    EXPECT_EQ(at(350, 50), QColor(0, 0, 255)) << "right bar";
    // The picture spans x from 100 to 300, so 105 and 295 lie just inside its edges, while 50 and
    // 350 fall in the middle of the bars.
    EXPECT_EQ(at(105, 5), QColor(255, 0, 0)) << "picture";
    EXPECT_EQ(at(295, 95), QColor(255, 0, 0)) << "picture";
    view.setClient(nullptr);
}

/// Records the targets the game is drawn into.
class TargetClient : public CountingClient {
public:
    void renderFrame(double timestampMs, gfx::Canvas& canvas, const gfx::FrameTarget& target) override {
        // Keeps a copy, so the target can be examined after the frame is over.
        last = target;
        CountingClient::renderFrame(timestampMs, canvas, target);
    }
    gfx::FrameTarget last;
};

// Also run on a screen of device pixel ratio 2 (QT_SCALE_FACTOR=2, a ctest entry of its own).
TEST(GameViewResolution, TheGameDrawsAtTheScreensDensityCappedAtTwo) {
    GameView view;
    TargetClient client;
    view.resize(400, 300);
    view.setLogicalSize({320, 180});
    view.setClient(&client);
    view.show();
    ASSERT_TRUE(test::waitUntil([&] { return client.frames >= 1; })) << view.graphicsError().toStdString();
    // The window's size plays no part: a ratio of 1 gives a 320 × 180 target, even though the
    // picture is shown 400 wide, and a ratio of 2 gives 640 × 360.
    const double expected = std::clamp(std::min(view.devicePixelRatioF(), 2.0), 0.5, 2.0);
    EXPECT_FLOAT_EQ(client.last.resolution, static_cast<float>(expected));
    EXPECT_EQ(client.last.width, static_cast<int>(std::lround(320 * expected)));
    EXPECT_EQ(client.last.height, static_cast<int>(std::lround(180 * expected)));
    EXPECT_FLOAT_EQ(client.last.logicalSize().x, 320) << "drawing units stay the game's logical pixels";
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        EXPECT_EQ(view.devicePixelRatioF(), qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
        EXPECT_EQ(client.last.width, 640);
    }

    // An Android build draws at one device pixel per logical pixel, as its exported game does.
    view.setBuildTarget("android");
    const int before = client.frames;
    // The view is not animating, so a further frame shows that changing the build target asks for
    // a redraw by itself.
    ASSERT_TRUE(test::waitUntil([&] { return client.frames > before; }));
    EXPECT_EQ(client.last.width, 320);
    view.setClient(nullptr);
}

} // namespace
} // namespace zantu::host
