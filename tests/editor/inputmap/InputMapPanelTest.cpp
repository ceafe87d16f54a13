// The Input Map dock over a real store, on the offscreen platform.
#include "editor/inputmap/InputMapPanel.h"
#include "editor/inputmap/ActionCard.h"
#include "editor/inputmap/MobileControlsEditor.h"
#include "editor/inputmap/NumberField.h"
#include "editor/inputmap/keyCodes.h"
#include "engine/input/inputMap.h"

#include "../panelTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

namespace zantu::editor {
namespace {

/// Pads a test sets by hand.
class FakeGamepads final : public GamepadSource {
public:
    // Replaces the caller's list with the test's pads, so a change to them takes effect at the
    // next poll.
    void poll(std::vector<GamepadState>& states) override { states = pads; }
    std::vector<GamepadState> pads;
};

class InputMapTest : public testing::PanelTest {
protected:
    // The default configuration goes in before the panel is built, so the cards start from known
    // actions and bindings.
    void SetUp() override {
        open(Scene(Scene::create("Main")));
        setInput(DEFAULT_INPUT_CONFIGURATION);
        panel = std::make_unique<InputMapPanel>(*store);
        panel->resize(1200, 600);
    }

    // Copies the project, changes the input part and loads the result as a replacement. Going
    // through replaceProject rather than an edit leaves nothing to undo, which the Escape test
    // depends on.
    void setInput(const InputConfiguration& input) {
        auto project = std::make_shared<ProjectData>(*store->getState().project);
        project->input = input;
        store->replaceProject(project);
    }

    const InputConfiguration& input() const { return store->getState().project->input; }

    // The reference points into the store's current project, so fetch it again after an edit. An
    // unknown name throws, which fails the test with the name in the message.
    const InputActionDefinition& action(const std::string& name) const {
        for (const InputActionDefinition& a : input().actions) {
            if (a.name == name) {
                return a;
            }
        }
        throw std::runtime_error("no action " + name);
    }

    // Finds the widget row for a binding by action name and position. An unknown action gives
    // null, while an index past the last row throws. Ask again after bindings are added or
    // removed, since the rows may then be different objects.
    BindingRow* row(const std::string& name, std::size_t index) const {
        for (ActionCard* card : panel->cards()) {
            if (card->actionName() == name) {
                return card->rows().at(index);
            }
        }
        return nullptr;
    }

    // Reads the buttons after normalizing, so tests see the settings in full; value() throws if
    // there is no list.
    std::vector<TouchButtonSettings> touchButtons() const {
        return normalizeTouchControls(input().touchControls).buttons.value();
    }

    std::unique_ptr<InputMapPanel> panel;
};

TEST_F(InputMapTest, NewActionNamesAreTrimmedAndValidated) {
    // Gives the first two cases a name to clash with.
    ASSERT_TRUE(store->createInputAction("Dash"));
    struct Case {
        const char* typed;
        const char* message; // empty: added
        const char* added;
    };
    // "dash" clashes with "Dash" because case is ignored, and the message quotes the name trimmed
    // but in the case typed. Trimming cannot help "wall jump", whose space is inside, and "9lives"
    // starts with a digit. The last two are accepted, one after losing its outer spaces.
    const Case cases[] = {
        {"dash", "Action \u201cdash\u201d already exists.", nullptr},
        {"  DASH ", "Action \u201cDASH\u201d already exists.", nullptr},
        {"   ", "Enter an action name.", nullptr},
        {"9lives", "Use letters, numbers, and underscores; start with a letter or underscore.", nullptr},
        {"wall jump", "Use letters, numbers, and underscores; start with a letter or underscore.", nullptr},
        {"  Wall_Jump2  ", "", "Wall_Jump2"},
        {"_secret", "", "_secret"},
    };
    for (const Case& c : cases) {
        const std::size_t before = input().actions.size();
        panel->newActionField()->setText(QString::fromUtf8(c.typed));
        QTest::mouseClick(panel->addActionButton(), Qt::LeftButton);
        EXPECT_EQ(panel->validationMessage(), QString::fromUtf8(c.message)) << c.typed;
        if (c.added) {
            ASSERT_EQ(input().actions.size(), before + 1) << c.typed;
            EXPECT_EQ(input().actions.back().name, c.added);
            // A new action starts with one key binding whose code is empty, ready to be filled in.
            ASSERT_EQ(input().actions.back().bindings.size(), 1U);
            EXPECT_EQ(input().actions.back().bindings[0], keyBinding(""));
            EXPECT_TRUE(panel->newActionField()->text().isEmpty());
            EXPECT_EQ(panel->cards().back()->actionName(), c.added);
        } else {
            EXPECT_EQ(input().actions.size(), before) << c.typed;
            // Compared with the untrimmed input: a refused name stays in the field exactly as
            // typed.
            EXPECT_EQ(panel->newActionField()->text(), QString::fromUtf8(c.typed)) << "the text stays to be fixed";
        }
    }
}

TEST_F(InputMapTest, TypingClearsTheMessage) {
    // "Jump" is already in the default configuration, so submitting it must fail and leave a
    // message.
    panel->newActionField()->setText(QStringLiteral("Jump"));
    EXPECT_FALSE(panel->submitNewAction());
    EXPECT_FALSE(panel->validationMessage().isEmpty());
    QTest::keyClicks(panel->newActionField(), QStringLiteral("2"));
    EXPECT_TRUE(panel->validationMessage().isEmpty());
    // Return submits like the button. The typed 2 was added after "Jump", so the name is now free.
    QTest::keyClick(panel->newActionField(), Qt::Key_Return);
    EXPECT_EQ(input().actions.back().name, "Jump2");
}

TEST_F(InputMapTest, AddButtonTakesTheNextFreeIdAndItsLabel) {
    // Builds buttons whose ids carry the given numbers. Their labels start with L, so they cannot
    // be mistaken for the letters the panel hands out.
    const auto buttons = [](std::vector<int> numbers) {
        std::vector<TouchButtonSettings> list;
        for (int n : numbers) {
            TouchButtonSettings button;
            button.id = "button" + std::to_string(n);
            button.label = "L" + std::to_string(n);
            list.push_back(button);
        }
        return list;
    };
    std::vector<int> all26(26);
    std::iota(all26.begin(), all26.end(), 1);
    struct Case {
        std::vector<TouchButtonSettings> existing;
        const char* id;
        const char* label;
    };
    // The label follows the count: with two buttons the new one is third and gets C, and after 26
    // the letters run out, so the number 27 is used. The id has to be free as well: with 2 and 3
    // present it is button4, and with 1, 2 and 4 it is button5. Gaps such as button1 or button3
    // are not filled.
    const Case cases[] = {
        {buttons({2, 3}), "button4", "C"},
        {buttons(all26), "button27", "27"},
        {buttons({}), "button1", "A"},
        {buttons({1, 2, 4}), "button5", "D"},
    };
    for (const Case& c : cases) {
        InputConfiguration configured = DEFAULT_INPUT_CONFIGURATION;
        configured.touchControls->buttons = c.existing;
        // Loading a configuration for each case drops the button the case before added.
        setInput(configured);
        QTest::mouseClick(panel->mobileControls()->addButton(), Qt::LeftButton);
        const std::vector<TouchButtonSettings> now = touchButtons();
        ASSERT_EQ(now.size(), c.existing.size() + 1) << c.id;
        const TouchButtonSettings& added = now.back();
        EXPECT_EQ(added.id, c.id);
        EXPECT_EQ(added.label, c.label) << c.id;
        EXPECT_TRUE(added.enabled);
        // Compares position, radius and opacity in one go, so every new button starts from the
        // same values whatever its number.
        EXPECT_EQ(std::tuple(added.x, added.y, added.radius, added.opacity), std::tuple(40.0, 50.0, 28.0, 0.72));
        EXPECT_EQ(panel->mobileControls()->buttonChecks().back()->text(), QString::fromLatin1(c.label));
    }
}

TEST_F(InputMapTest, EscapeDuringCaptureLeavesTheBinding) {
    // Copied, because action() returns a reference into the project and the test needs the value
    // from before the capture.
    const InputBinding jumpKey = action("Jump").bindings[0];
    const InputBinding attackMouse = action("Attack").bindings[0];
    ASSERT_EQ(jumpKey, keyBinding("Space"));
    // Covers a key binding and a mouse binding, since Escape is itself a key and must cancel in
    // both cases rather than be recorded.
    for (const auto& [name, original] : {std::pair{"Jump", jumpKey}, std::pair{"Attack", attackMouse}}) {
        BindingRow* listening = row(name, 0);
        QTest::mouseClick(listening->listenButton(), Qt::LeftButton);
        ASSERT_TRUE(panel->capture().target()) << name;
        EXPECT_EQ(listening->listenButton()->text(), QStringLiteral("Press\u2026"));
        QTest::keyClick(panel.get(), Qt::Key_Escape);
        EXPECT_FALSE(panel->capture().target()) << name;
        EXPECT_EQ(action(name).bindings[0], original) << name;
        // The row is looked up again, so the check holds whether or not the cancel rebuilt it.
        EXPECT_EQ(row(name, 0)->listenButton()->text(), QStringLiteral("Listen"));
    }
    // Starting and cancelling two captures must leave no undo step.
    EXPECT_FALSE(store->getState().canUndo);
}

TEST_F(InputMapTest, CaptureTakesTheNextKeyOrMouseButton) {
    QTest::mouseClick(row("Jump", 0)->listenButton(), Qt::LeftButton);
    // The key goes to a text field on purpose: the capture has to take it before the focused
    // widget does, or a D would appear in the field.
    QTest::keyClick(panel->newActionField(), Qt::Key_D);
    EXPECT_EQ(action("Jump").bindings[0], keyBinding("KeyD"));
    EXPECT_TRUE(panel->newActionField()->text().isEmpty()) << "the captured key reaches no widget";
    EXPECT_FALSE(panel->capture().target());

    QTest::mouseClick(row("Attack", 0)->listenButton(), Qt::LeftButton);
    QTest::mouseClick(panel->newActionField(), Qt::RightButton);
    // The right button is stored as number 2.
    EXPECT_EQ(action("Attack").bindings[0], mouseBinding(2));

    // Pressing Listen again cancels; starting another capture ends the first.
    QTest::mouseClick(row("MoveLeft", 0)->listenButton(), Qt::LeftButton);
    // This left click lands on a Listen button while another capture is running. It must start the
    // new capture, not be recorded as a mouse binding for the old one.
    QTest::mouseClick(row("MoveLeft", 1)->listenButton(), Qt::LeftButton);
    EXPECT_EQ(panel->capture().target()->index, 1U);
    EXPECT_FALSE(row("MoveLeft", 0)->listenButton()->isChecked());
    QTest::mouseClick(row("MoveLeft", 1)->listenButton(), Qt::LeftButton);
    EXPECT_FALSE(panel->capture().target());
}

TEST_F(InputMapTest, GamepadCaptureTakesTheFirstPadInput) {
    auto pads = std::make_shared<FakeGamepads>();
    panel->setGamepadSource(pads);
    // Two pads exist but neither is connected yet.
    pads->pads.resize(2);

    // Without a pad the capture waits and says why.
    QTest::mouseClick(row("Jump", 1)->listenButton(), Qt::LeftButton);
    // Polling by hand makes the test independent of timers: one call is one look at the pads.
    panel->capture().pollGamepads();
    EXPECT_TRUE(row("Jump", 1)->listenButton()->toolTip().startsWith(QStringLiteral("No gamepad is connected")));
    QTest::keyClick(panel.get(), Qt::Key_Escape);
    // Waiting without a pad and then cancelling leaves the default binding, button 0 of pad 0.
    EXPECT_EQ(action("Jump").bindings[1], gamepadButtonBinding(0, 0));
    pads->pads[1].connected = true;

    QTest::mouseClick(row("Jump", 1)->listenButton(), Qt::LeftButton);
    panel->capture().pollGamepads();
    EXPECT_TRUE(panel->capture().target()) << "nothing pressed yet";
    EXPECT_FALSE(row("Jump", 1)->listenButton()->toolTip().contains(QStringLiteral("No gamepad")));
    pads->pads[1].buttons[6].value = 0.8; // a trigger past half travel
    panel->capture().pollGamepads();
    // The binding names the pad that was used, index 1, and not the first in the list.
    EXPECT_EQ(action("Jump").bindings[1], gamepadButtonBinding(1, 6));

    // Released before the next capture, which would otherwise find the trigger still pressed and
    // could take it instead of the axis.
    pads->pads[1].buttons[6].value = 0;
    pads->pads[1].axes[3] = -0.9;
    QTest::mouseClick(row("MoveLeft", 2)->listenButton(), Qt::LeftButton);
    panel->capture().pollGamepads();
    // Of the reading -0.9 only the sign is kept, as direction -1. The threshold is 0.25, not the
    // distance the stick was pushed.
    EXPECT_EQ(action("MoveLeft").bindings[2], gamepadAxisBinding(1, 3, -1, 0.25));
}

TEST_F(InputMapTest, FieldEditsWriteTheWholeBindingInPlace) {
    BindingRow* axis = row("UILeft", 1);
    // The cast relies on the field order of an axis row, where the fourth field is the threshold.
    auto* threshold = static_cast<QDoubleSpinBox*>(axis->fields().at(3));
    threshold->setValue(0.75);
    // The pad, axis and direction must come through unchanged, because the edit writes the whole
    // binding and not just the threshold.
    EXPECT_EQ(action("UILeft").bindings[1], gamepadAxisBinding(0, 0, -1, 0.75));
    // Compares pointers: the same row object is still there, so the field being edited is not
    // replaced under the user's cursor.
    EXPECT_EQ(row("UILeft", 1), axis) << "a value edit keeps the row";

    // The button is found by its text, whose leading space is part of the match. The first card is
    // MoveLeft's.
    QToolButton* addAxis = nullptr;
    for (QToolButton* button : panel->cards().front()->findChildren<QToolButton*>()) {
        if (button->text() == QStringLiteral(" Axis")) {
            addAxis = button;
        }
    }
    ASSERT_NE(addAxis, nullptr);
    QTest::mouseClick(addAxis, Qt::LeftButton);
    // A new axis binding starts as pad 0, axis 0, positive direction and threshold 0.25.
    EXPECT_EQ(action("MoveLeft").bindings.back(), gamepadAxisBinding(0, 0, 1, 0.25));

    QTest::mouseClick(row("MoveLeft", 0)->removeButton(), Qt::LeftButton);
    // Removing the first binding moves the second, ArrowLeft, to the front.
    EXPECT_EQ(action("MoveLeft").bindings.front(), keyBinding("ArrowLeft"));
}

TEST_F(InputMapTest, TypedCodeIsKeptWhenABindingIsAddedRightAfter) {
    panel->show();
    // Keyboard focus needs an active window, and this test is about a field that still has focus
    // when the next button is clicked.
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    auto* code = static_cast<QLineEdit*>(row("MoveLeft", 0)->fields().at(0));
    code->setFocus();
    code->selectAll();
    QTest::keyClicks(code, QStringLiteral("KeyQ"));
    QToolButton* addKey = nullptr;
    for (QToolButton* button : panel->cards().front()->findChildren<QToolButton*>()) {
        if (button->text() == QStringLiteral(" Key")) {
            addKey = button;
        }
    }
    ASSERT_NE(addKey, nullptr);
    QTest::mouseClick(addKey, Qt::LeftButton);
    // Fetched after the click, so it shows the project with both changes. The typed code must be
    // first and the new empty key last; adding from an older copy of the bindings would lose KeyQ.
    const std::vector<InputBinding>& bindings = action("MoveLeft").bindings;
    EXPECT_EQ(bindings.front(), keyBinding("KeyQ"));
    EXPECT_EQ(bindings.back(), keyBinding(""));
}

TEST_F(InputMapTest, DpadSizesKeepTheArmClearOfTheButtons) {
    MobileControlsEditor* mobile = panel->mobileControls();
    // Entry 1 is the dpad and entry 0 the analog stick.
    mobile->stickMode()->setCurrentIndex(1);
    EXPECT_EQ(input().touchControls->stick.mode, "dpad");
    mobile->stickField("radius")->commit(50);
    EXPECT_EQ(input().touchControls->stick.radius, 50);
    // Larger buttons need a longer arm, so this one edit changes two values: the knob radius
    // becomes 30 and the arm grows from 50 to 68, in the project and in the radius field.
    mobile->stickField("knobRadius")->commit(30);
    EXPECT_EQ(input().touchControls->stick.knobRadius, 30);
    EXPECT_EQ(input().touchControls->stick.radius, 68);
    EXPECT_EQ(mobile->stickField("radius")->value(), 68);
    // 40 is below what a knob radius of 30 allows, so the arm stays at 68.
    mobile->stickField("radius")->commit(40);
    EXPECT_EQ(input().touchControls->stick.radius, 68) << "an arm shorter than the buttons allow";

    // The limit belongs to the dpad only: in analog mode the same 40 is accepted with the knob
    // radius still at 30.
    mobile->stickMode()->setCurrentIndex(0);
    mobile->stickField("radius")->commit(40);
    EXPECT_EQ(input().touchControls->stick.radius, 40) << "analog radii are kept as typed";
}

TEST_F(InputMapTest, SliderDragIsOneUndoStep) {
    QSlider* slider = panel->mobileControls()->stickField("opacity")->slider();
    ASSERT_NE(slider, nullptr);
    const double before = input().touchControls->stick.opacity;
    // Marks the slider as held, as a mouse press would, so the four value changes that follow
    // belong to one drag.
    slider->setSliderDown(true);
    for (int position : {4, 8, 12, 16}) {
        slider->setValue(position);
    }
    slider->setSliderDown(false);
    // Position 16 gives 0.8, so one slider step is 0.05.
    EXPECT_DOUBLE_EQ(input().touchControls->stick.opacity, 0.8);
    // Letting go must close the transaction the drag used.
    EXPECT_FALSE(store->inHistoryTransaction());
    store->undo();
    // One undo goes straight back to the value before the drag, past the positions in between, and
    // the field follows.
    EXPECT_DOUBLE_EQ(input().touchControls->stick.opacity, before);
    EXPECT_DOUBLE_EQ(panel->mobileControls()->stickField("opacity")->value(), before);
}

TEST_F(InputMapTest, LayoutEditingAndPreviewAreEditorState) {
    MobileControlsEditor* mobile = panel->mobileControls();
    QTest::mouseClick(mobile->editLayoutButton(), Qt::LeftButton);
    QTest::mouseClick(mobile->livePreviewButton(), Qt::LeftButton);
    EXPECT_TRUE(store->getState().editingTouchControlsLayout);
    EXPECT_TRUE(store->getState().previewTouchControls);
    EXPECT_EQ(mobile->editLayoutButton()->text(), QStringLiteral("Done editing layout"));
    EXPECT_FALSE(store->getState().canUndo) << "no project change";

    // The patch sets just the play mode. Layout editing is still on, yet its button must be
    // disabled while playing and its tooltip must say why.
    store->setState(EditorStatePatch{.playMode = PlayMode::Playing});
    EXPECT_FALSE(mobile->editLayoutButton()->isEnabled());
    EXPECT_EQ(mobile->editLayoutButton()->toolTip(), QStringLiteral("Exit Play Mode to drag controls in the viewport"));
}

TEST_F(InputMapTest, TouchButtonEditsAndRemoval) {
    MobileControlsEditor* mobile = panel->mobileControls();
    // The second default button, with id "secondary" and label B.
    QCheckBox* secondary = mobile->buttonChecks().at(1);
    EXPECT_EQ(secondary->text(), QStringLiteral("B"));
    secondary->click();
    EXPECT_FALSE(touchButtons().at(1).enabled);

    // The remove button is found by its accessible name, which contains the id of the touch button
    // it removes.
    QToolButton* remove = nullptr;
    for (QToolButton* button : mobile->findChildren<QToolButton*>()) {
        if (button->accessibleName() == QStringLiteral("Remove primary button")) {
            remove = button;
        }
    }
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove, Qt::LeftButton);
    ASSERT_EQ(touchButtons().size(), 1U);
    EXPECT_EQ(touchButtons()[0].id, "secondary");
    EXPECT_EQ(mobile->buttonChecks().size(), 1U);

    // Jump's touch binding still names the removed button and says so instead of changing.
    auto* control = static_cast<QComboBox*>(row("Jump", 2)->fields().at(0));
    // The picker still lists the lost id and marks it, so the user can see what the binding refers
    // to. Falling back to another entry would make the binding look like something it is not.
    EXPECT_EQ(control->currentText(), QStringLiteral("primary (missing)"));
    EXPECT_EQ(action("Jump").bindings[2], touchBinding("primary"));
}

TEST(KeyboardCodeTest, NamesKeysAsGamesReadThem) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 scanCode;
        const char* code;
    };
    // A code names the key and not the character it types: Shift with 1 arrives as an exclamation
    // mark but is still Digit1, and a question mark is Slash. The keypad modifier turns 7 into
    // Numpad7 and Enter into NumpadEnter. A key Qt does not know gives an empty code.
    const Case cases[] = {
        {Qt::Key_A, Qt::NoModifier, 0, "KeyA"},
        {Qt::Key_Z, Qt::ShiftModifier, 0, "KeyZ"},
        {Qt::Key_7, Qt::NoModifier, 0, "Digit7"},
        {Qt::Key_Exclam, Qt::ShiftModifier, 0, "Digit1"},
        {Qt::Key_7, Qt::KeypadModifier, 0, "Numpad7"},
        {Qt::Key_Enter, Qt::KeypadModifier, 0, "NumpadEnter"},
        {Qt::Key_Return, Qt::NoModifier, 0, "Enter"},
        {Qt::Key_Left, Qt::NoModifier, 0, "ArrowLeft"},
        {Qt::Key_Space, Qt::NoModifier, 0, "Space"},
        {Qt::Key_F12, Qt::NoModifier, 0, "F12"},
        // Sides come from X11/XKB scan codes (see the KeyCodes tests); the offscreen platform has none, so a
        // modifier is named by its left key.
        {Qt::Key_Shift, Qt::ShiftModifier, 62, "ShiftLeft"},
        {Qt::Key_Control, Qt::ControlModifier, 105, "ControlLeft"},
        {Qt::Key_Question, Qt::ShiftModifier, 0, "Slash"},
        {Qt::Key_unknown, Qt::NoModifier, 0, ""},
    };
    for (const Case& c : cases) {
        // The three numbers after the modifiers are the native scan code, virtual key and
        // modifiers; only the scan code varies between cases.
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.scanCode, 0, 0);
        EXPECT_EQ(keyCodeFromEvent(event), c.code) << c.code;
    }
}

} // namespace
} // namespace zantu::editor
