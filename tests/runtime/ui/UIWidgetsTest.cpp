// Button and hover animations, the UI layer's order, transforms and pointer interaction, and focus
// navigation, all without drawing.

#include "uiFixtures.h"

#include "engine/input/inputMap.h"
#include "runtime/input/InputManager.h"
#include "runtime/ui/UIFocusNavigation.h"
#include "runtime/ui/UILayerModel.h"
#include "runtime/ui/uiAnimation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zantu::runtime {
namespace {

using namespace testing;

TEST(UIAnimation, EasingCurves) {
    struct Case {
        const char* easing;
        double t;
        double expected;
    };
    // An unknown name falls back to ease-out, and t is held within 0 to 1, with NaN read as 0.
    // Ease-out at 0.5 is 1 - 0.5³ = 0.875; ease-in-out at 0.25 is 4 × 0.25³ = 0.0625, mirrored to
    // 1 - 0.0625 = 0.9375 at 0.75. Spring at 1.5 must be 1 to within 1e-12, which its decaying
    // wave alone would miss.
    for (const Case& c : {Case{"linear", 0.25, 0.25}, Case{"ease-out", 0.5, 0.875}, Case{"whatever", 0.5, 0.875},
                          Case{"ease-in-out", 0.25, 0.0625}, Case{"ease-in-out", 0.75, 0.9375},
                          Case{"spring", 0.5, 1 - std::exp(-3.0) * std::cos(5.0)}, Case{"spring", 1.5, 1},
                          Case{"linear", -1, 0}, Case{"ease-out", std::nan(""), 0}}) {
        EXPECT_NEAR(uiEasing(c.easing, c.t), c.expected, 1e-12) << c.easing << " at " << c.t;
    }
}

TEST(UIAnimation, VisualStateAndColours) {
    UIButtonComponent button;
    struct Case {
        bool interactable;
        UIPointerState pointer;
        bool focused;
        bool focusPressed;
        UIButtonVisualState expected;
    };
    // The rows fix the precedence: disabled wins over both kinds of press, a focus press over
    // plain focus, and hover over focus. In the last row focusPressed without focus counts for
    // nothing.
    for (const Case& c : {Case{false, UIPointerState::Pressed, true, true, UIButtonVisualState::Disabled},
                          Case{true, UIPointerState::Pressed, false, false, UIButtonVisualState::Pressed},
                          Case{true, UIPointerState::None, true, true, UIButtonVisualState::Pressed},
                          Case{true, UIPointerState::Hover, true, false, UIButtonVisualState::Hover},
                          Case{true, UIPointerState::None, true, false, UIButtonVisualState::Focused},
                          Case{true, UIPointerState::None, false, true, UIButtonVisualState::Normal}}) {
        button.interactable = c.interactable;
        EXPECT_EQ(resolveUIButtonVisualState(button, c.pointer, c.focused, c.focusPressed), c.expected)
            << uiButtonVisualStateName(c.expected);
    }
    EXPECT_EQ(parseUIButtonColor("#3a4a3f"), (UIRgb{0x3a, 0x4a, 0x3f}));
    // The short form doubles each digit: f becomes ff = 255, 8 becomes 88 = 136. Colour names and
    // strings with a non-hex digit fall back to white.
    EXPECT_EQ(parseUIButtonColor("#f80"), (UIRgb{255, 136, 0}));
    EXPECT_EQ(parseUIButtonColor("red"), (UIRgb{255, 255, 255}));
    EXPECT_EQ(parseUIButtonColor("#12345g"), (UIRgb{255, 255, 255}));
}

/// Runs a button's animation in steps of `dt` for `seconds` in one state.
UIButtonAnimationResult run(UIButtonAnimationResult from, const UIButtonComponent& button, UIButtonVisualState state,
                            double seconds, double dt, double* peak = nullptr) {
    // The 1e-9 margin absorbs rounding in the running sum, so 0.07 in steps of 0.01 gives seven
    // steps and not an eighth. Each step continues from the frame the last one returned, because
    // the transition's progress is carried there.
    for (double t = 0; t < seconds - 1e-9; t += dt) {
        from = advanceUIButtonAnimation(from.frame, button, state, dt, 0, true);
        // The peak is raised, not reset, so the caller sets its starting value.
        if (peak != nullptr) {
            *peak = std::max(*peak, from.scale);
        }
    }
    return from;
}

TEST(UIAnimation, HoverGrowsAndReleaseOvershoots) {
    const UIButtonComponent button;
    UIButtonAnimationResult frame = advanceUIButtonAnimation({}, button, UIButtonVisualState::Normal, 0, 0, true);
    EXPECT_EQ(frame.scale, 1) << "a button appears in its state";
    EXPECT_EQ(frame.packedColor, 0x3a4a3fu);

    // The hover transition takes 0.12 s, so 0.06 s is t = 0.5, eased to 0.875 of the way from 1 to
    // 1.03, which is 1.02625. Running the second half from `half` shows that progress is kept
    // between calls.
    const UIButtonAnimationResult half = run(frame, button, UIButtonVisualState::Hover, 0.06, 0.06);
    EXPECT_NEAR(half.scale, 1 + 0.03 * 0.875, 1e-9) << "ease-out half way";
    const UIButtonAnimationResult hovered = run(half, button, UIButtonVisualState::Hover, 0.06, 0.06);
    EXPECT_NEAR(hovered.scale, 1.03, 1e-9);
    EXPECT_EQ(hovered.packedColor, 0x4d6153u);

    const UIButtonAnimationResult pressed = run(hovered, button, UIButtonVisualState::Pressed, 0.07, 0.01);
    EXPECT_NEAR(pressed.scale, 0.96, 1e-9);
    EXPECT_EQ(pressed.packedColor, 0x2c3831u);

    // Steps of 1 ms are fine enough to catch the top of the bounce, which may pass 1.03 by at most
    // 0.025.
    double peak = 0;
    const UIButtonAnimationResult released = run(pressed, button, UIButtonVisualState::Hover, 0.12, 0.001, &peak);
    EXPECT_NEAR(released.scale, 1.03, 1e-9) << "the bounce is gone at the end";
    EXPECT_GT(peak, 1.03) << "overshoot";
    EXPECT_LE(peak, 1.03 + 0.025);

    // With the last argument false the colour jumps to the pressed one at once, although dt is
    // 0.01 and the press is given 0.07 s above.
    const UIButtonAnimationResult editor =
        advanceUIButtonAnimation(hovered.frame, button, UIButtonVisualState::Pressed, 0.01, 0, false);
    EXPECT_EQ(editor.scale, 1) << "nothing moves outside the game";
    EXPECT_EQ(editor.packedColor, 0x2c3831u);
}

TEST(UIAnimation, FocusPulseAndHoverMotion) {
    const UIButtonComponent button;
    UIButtonAnimationResult focused = advanceUIButtonAnimation({}, button, UIButtonVisualState::Focused, 0, 0, true);
    // The pulse is a sine of 1.6 cycles per second, so 1 / 6.4 = 0.15625 s is its crest and adds
    // the full 0.008 to the focused scale of 1.02. dt stays 0 so that no transition mixes in.
    focused = advanceUIButtonAnimation(focused.frame, button, UIButtonVisualState::Focused, 0, 1 / (4 * 1.6), true);
    EXPECT_NEAR(focused.scale, 1.02 + 0.008, 1e-9) << "a quarter pulse cycle";

    UIHoverAnimationComponent hover;
    hover.transitionDuration = 0.2;
    hover.easing = "linear";
    hover.hoverScale = 1.5;
    hover.hoverOffset = {10, -4};
    hover.hoverRotation = 20;
    hover.hoverAlpha = 0.5;
    // 0.1 s of a 0.2 s linear transition gives progress 0.5, so values go half way from neutral:
    // scale 1 to 1.5 gives 1.25, alpha 1 to 0.5 gives 0.75. Leaving for 0.05 s takes 0.05 / 0.2 =
    // 0.25 back off the progress.
    const UIHoverAnimationResult half = advanceUIHoverAnimation({}, &hover, true, 0.1, true);
    EXPECT_DOUBLE_EQ(half.frame.progress, 0.5);
    EXPECT_DOUBLE_EQ(half.scale, 1.25);
    EXPECT_DOUBLE_EQ(half.offsetX, 5);
    EXPECT_DOUBLE_EQ(half.rotation, 10);
    EXPECT_DOUBLE_EQ(half.alpha, 0.75);
    EXPECT_DOUBLE_EQ(advanceUIHoverAnimation(half.frame, &hover, false, 0.05, true).frame.progress, 0.25);
    hover.enabled = false;
    EXPECT_DOUBLE_EQ(advanceUIHoverAnimation(half.frame, &hover, true, 0.1, true).scale, 1) << "neutral when off";
}

/// A canvas holding a button; the UI model over it.
class UILayerModelTest : public ::testing::Test {
protected:
    // Set `scene` first, and call this before sending pointer events: the model gets its rects
    // here, resolved for a 200 × 100 viewport, and hover motion moves the hit areas in this step.
    void update(double dt = 0) { model.update(*scene, resolveUIRects(*scene, {200, 100}), dt, 0, true); }

    ScenePtr scene;
    UILayerModel model;
    std::vector<std::string> events;
};

TEST_F(UILayerModelTest, CanvasesStackAsWholeGroups) {
    auto low = createSpriteRenderer();
    low->sortingLayer = 500;
    auto high = createSpriteRenderer();
    high->sortingLayer = 0;
    // "second" is listed before "first", so scene order alone would put "top" at the back. The
    // canvas layers 0 and 1 are compared before the elements' own: "top" has layer 0 against 500
    // for "under" and still comes last.
    scene = makeScene(
        "s", "S",
        {canvasEntity("second", 1), makeEntity("top", "top", {}, "second", {placeAt(0, 0, 10, 10), high}),
         canvasEntity("first", 0), makeEntity("under", "under", {}, "first", {placeAt(0, 0, 10, 10), low}),
         makeEntity("both", "both", {}, "first", {placeAt(0, 0, 10, 10), createSpriteRenderer(), createUIButton()})});
    update();
    std::vector<std::string> order;
    for (const UIElement& element : model.elements()) {
        order.push_back(element.entityId);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"both", "under", "top"}))
        << "the button's layer is 100, the image's 500";
    EXPECT_EQ(model.elements()[0].kind, UIDisplayKind::Button) << "a button wins over an image";
}

TEST_F(UILayerModelTest, PressThenReleaseOutsideDoesNotClick) {
    scene = makeScene("s", "S", {canvasEntity("canvas"), buttonAt("ok", "canvas", 50, 50)});
    model.onEvent = [this](const std::string& id, const std::string& type) { events.push_back(id + ":" + type); };
    update();
    // The button covers x 30 to 70 and y 40 to 60. A press without an earlier move enters the
    // button first, hence the pointerenter below.
    model.pointer(UIPointerPhase::Down, {50, 50});
    EXPECT_EQ(model.pointerState("ok"), UIPointerState::Pressed);
    update(0.07);
    EXPECT_EQ(model.elements()[0].visualState, UIButtonVisualState::Pressed);
    EXPECT_NEAR(model.elements()[0].buttonScale, 0.96, 1e-9);
    EXPECT_EQ(model.elements()[0].color, 0x2c3831u);
    // The pointer leaves while the button is held, so the release at x 150 ends the press without
    // a click.
    model.pointer(UIPointerPhase::Move, {150, 50});
    model.pointer(UIPointerPhase::Up, {150, 50});
    EXPECT_EQ(model.pointerState("ok"), UIPointerState::None);
    EXPECT_EQ(events, (std::vector<std::string>{"ok:pointerenter", "ok:pointerexit"}));

    events.clear();
    // Press and release are at different points but in the same button, which is enough for a
    // click.
    model.pointer(UIPointerPhase::Down, {45, 52});
    model.pointer(UIPointerPhase::Up, {55, 48});
    EXPECT_EQ(events, (std::vector<std::string>{"ok:pointerenter", "ok:click"}));
    EXPECT_EQ(model.pointerState("ok"), UIPointerState::Hover);
}

TEST_F(UILayerModelTest, HoverMotionCarriesChildrenAndMovesTheHitArea) {
    auto hover = createUIHoverAnimation();
    hover->transitionDuration = 0;
    hover->hoverOffset = {30, 0};
    hover->hoverScale = 1;
    scene =
        makeScene("s", "S",
                  {canvasEntity("canvas"),
                   makeEntity("panel", "panel", {}, "canvas", {placeAt(0, 0, 100, 100), createSpriteRenderer(), hover}),
                   buttonAt("ok", "panel", 50, 50)});
    update();
    // (20, 20) is inside the panel but misses the button, which covers x 30 to 70 and y 40 to 60,
    // so the panel is hovered for itself.
    model.pointer(UIPointerPhase::Move, {20, 20});
    EXPECT_TRUE(model.hovered("panel"));
    update(0.01);
    EXPECT_DOUBLE_EQ(model.elements()[1].center.x, 80) << "the child moves with its hovered panel";
    // The shifted button covers x 60 to 100. Its laid-out rect ends at x 70, so this press hits
    // only if the hit area moved too.
    model.pointer(UIPointerPhase::Down, {80, 50});
    EXPECT_EQ(model.pointerState("ok"), UIPointerState::Pressed);
}

/// Focus navigation over buttons under one canvas, fed key presses through the input manager.
class FocusTest : public ::testing::Test {
protected:
    // Builds the live scene and the navigation over it. The navigation holds the address of
    // `input`, which is therefore declared before `focus` and destroyed after it. Later changes to
    // entities go through `live`.
    void make(std::vector<std::shared_ptr<EntityData>> entities) {
        live = std::make_shared<LiveScene>(*makeScene("s", "S", std::move(entities)));
        UIFocusNavigation::Options options;
        options.scene = live;
        options.input = &input;
        options.viewport = {400, 300};
        options.dispatch = [this](const std::string& id, const std::string& type) {
            events.push_back(id + ":" + type);
        };
        options.render = [this](const std::optional<std::string>& id, bool pressed) {
            shown = id;
            shownPressed = pressed;
        };
        focus = std::make_unique<UIFocusNavigation>(std::move(options));
    }
    /// One frame with these keys pressed at its start.
    void press(std::initializer_list<const char*> keys) {
        // Keys go up again after the update, so the next call sees a fresh press even of the same
        // key. An empty list runs a frame without input.
        input.beginFrame();
        for (const char* key : keys) {
            input.keyDown(key);
        }
        focus->update();
        for (const char* key : keys) {
            input.keyUp(key);
        }
        input.endFrame();
    }

    InputManager input{withDefaultDeviceBindings(InputConfiguration{})};
    std::shared_ptr<LiveScene> live;
    std::unique_ptr<UIFocusNavigation> focus;
    std::vector<std::string> events;
    // The last values given to the render callback: the button to show as focused, empty once
    // focus is cleared, and whether it looks pressed.
    std::optional<std::string> shown;
    bool shownPressed = false;
};

TEST_F(FocusTest, DirectionsScoreByDistanceAndFollowExplicitTargets) {
    // From "a" at (100, 100), "near" scores 103.5 and "far" 200. "below" has the same x and is
    // left out of a move to the right; otherwise its 0 + 0.35 × 100 = 35 would win. At "far" focus
    // stays put and sends no event.
    make({canvasEntity("canvas"), buttonAt("a", "canvas", 100, 100), buttonAt("far", "canvas", 300, 100),
          buttonAt("near", "canvas", 200, 110), buttonAt("below", "canvas", 100, 200)});
    press({"ArrowRight"});
    EXPECT_EQ(focus->focusedId(), "a") << "the first button when nothing has focus";
    press({"ArrowRight"});
    EXPECT_EQ(focus->focusedId(), "near") << "score 100 + 0.35 × 10 beats 200";
    press({"ArrowRight"});
    EXPECT_EQ(focus->focusedId(), "far");
    press({"ArrowRight"});
    EXPECT_EQ(focus->focusedId(), "far") << "nothing lies further right";
    EXPECT_EQ(events, (std::vector<std::string>{"a:focus", "a:blur", "near:focus", "near:blur", "far:focus"}));

    auto* button = LiveScene::component<UIButtonComponent>(*live->find("far"));
    // "a" is level with "far", 200 to its left, so position alone would not pick it for a move
    // down.
    button->navigation.down = std::string("a");
    press({"ArrowDown"});
    EXPECT_EQ(focus->focusedId(), "a") << "an explicit target wins over the nearest button";
    press({"Escape"});
    EXPECT_FALSE(focus->focusedId());
    EXPECT_FALSE(shown);
}

TEST_F(FocusTest, SubmitClicksOnlyAFocusedButton) {
    make({canvasEntity("canvas"), buttonAt("a", "canvas", 100, 100)});
    // Unlike an arrow key, submit without focus does not fall back to the first button.
    press({"Space"});
    EXPECT_FALSE(focus->focusedId()) << "jumping must not pick a button";
    EXPECT_TRUE(events.empty());
    focus->focus("a");
    press({"Enter"});
    EXPECT_EQ(events, (std::vector<std::string>{"a:focus", "a:click"}));
    EXPECT_EQ(shown, "a");
    EXPECT_TRUE(shownPressed) << "the button shows pressed for the submitting frame";
    press({});
    EXPECT_FALSE(shownPressed);
}

TEST_F(FocusTest, ButtonsUnderDisabledParentsOrWithoutRectsAreNotFocusable) {
    auto parent = makeEntity("group", "group", {}, "canvas", {placeAt(0, 0, 400, 300)});
    parent->enabled = false;
    auto notFocusable = buttonAt("skip", "canvas", 50, 50);
    LiveScene::component<UIButtonComponent>(*notFocusable)->focusable = false;
    // Three ways to be out of reach: "hidden" has a disabled parent, "skip" has focusable off, and
    // "loose" has no canvas above it and so no rect. focus() ignores them, and the arrow key finds
    // no candidate.
    make({canvasEntity("canvas"), parent, buttonAt("hidden", "group", 100, 100), notFocusable,
          makeEntity("loose", "loose", {}, std::nullopt, {createAnchor(), createUIButton()})});
    focus->focus("hidden");
    focus->focus("skip");
    focus->focus("loose");
    EXPECT_FALSE(focus->focusedId());
    press({"ArrowDown"});
    EXPECT_FALSE(focus->focusedId());

    live->find("group")->enabled = true;
    focus->focus("hidden");
    EXPECT_EQ(focus->focusedId(), "hidden");
    live->find("hidden")->enabled = false;
    // The update re-checks the focused button even in a frame without input.
    press({});
    EXPECT_FALSE(focus->focusedId()) << "focus clears when its button stops being focusable";
}

TEST_F(FocusTest, FocusFromPassingOverAButtonEndsWhenThePointerLeaves) {
    make({canvasEntity("canvas"), buttonAt("pause", "canvas", 100, 100), buttonAt("menu", "canvas", 200, 100)});
    focus->focusUnderPointer("pause");
    EXPECT_EQ(focus->focusedId(), "pause");
    focus->pointerLeft("pause");
    EXPECT_FALSE(focus->focusedId()) << "a jump after the pointer passed over must not click it";
    press({"Space"});
    EXPECT_EQ(events, (std::vector<std::string>{"pause:focus", "pause:blur"}));

    focus->focusUnderPointer("pause");
    // Focusing a button that already has focus still has an effect: it turns the passing focus
    // into a lasting one, which pointerLeft no longer clears.
    focus->focus("pause"); // a click
    focus->pointerLeft("pause");
    EXPECT_EQ(focus->focusedId(), "pause") << "a click gives focus for good";

    press({"ArrowRight"});
    // The reverse does not happen: passing over a button focused by key does not make its focus a
    // passing one.
    focus->focusUnderPointer("menu");
    focus->pointerLeft("menu");
    EXPECT_EQ(focus->focusedId(), "menu") << "focus from navigation stays when the pointer passes";

    focus->focusUnderPointer("pause");
    focus->pointerLeft("menu");
    EXPECT_EQ(focus->focusedId(), "pause") << "leaving another button changes nothing";
}

} // namespace
} // namespace zantu::runtime
