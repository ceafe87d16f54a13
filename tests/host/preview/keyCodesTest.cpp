/*
 * Pins the lookups that turn key and mouse input into the names and numbers games read. One lookup
 * starts from a scan code, one from a Qt key plus a keypad flag, and the event lookup must still
 * find the name through the Qt key when the scan code is meaningless. Input with no mapping gives
 * an empty string for keys and an empty optional for mouse buttons, so the tables list such rows
 * beside the valid ones.
 */
#include "editor/inputmap/keyCodes.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace zantu::editor {
namespace {

// The numbers are XKB keycodes, which are Linux evdev codes plus 8: the A key is 30 in evdev and
// 38 here. Zero follows nine in this numbering (18, then 19), so a digit cannot be computed as its
// value plus a fixed base.
TEST(KeyCodes, ScanCodesNameThePhysicalKey) {
    const std::vector<std::pair<quint32, std::string>> cases = {
        {38, "KeyA"},
        {52, "KeyZ"},
        {24, "KeyQ"},
        {25, "KeyW"},
        {19, "Digit0"},
        {10, "Digit1"},
        {18, "Digit9"},
        {113, "ArrowLeft"},
        {114, "ArrowRight"},
        {111, "ArrowUp"},
        {116, "ArrowDown"},
        {65, "Space"},
        {36, "Enter"},
        {104, "NumpadEnter"},
        {9, "Escape"},
        {50, "ShiftLeft"},
        {62, "ShiftRight"},
        {37, "ControlLeft"},
        {105, "ControlRight"},
        {64, "AltLeft"},
        {108, "AltRight"},
        {23, "Tab"},
        {22, "Backspace"},
        {67, "F1"},
        {76, "F10"},
        {95, "F11"},
        {96, "F12"},
        {90, "Numpad0"},
        {0, ""},
        {255, ""},
    };
    for (const auto& [scanCode, name] : cases) {
        EXPECT_EQ(keyCodeFromScanCode(scanCode), name) << "scan code " << scanCode;
    }
}

// A Qt key alone cannot tell left from right, so Shift, Control and Alt settle on the left key,
// and only AltGr gives the right one. A shifted symbol such as the exclamation mark must lead back
// to the key that types it, and Backtab, which Qt reports for Shift+Tab, back to Tab.
TEST(KeyCodes, QtKeysNameTheirKeyWithoutAScanCode) {
    const std::vector<std::tuple<int, bool, std::string>> cases = {
        {Qt::Key_A, false, "KeyA"},
        {Qt::Key_Z, false, "KeyZ"},
        {Qt::Key_0, false, "Digit0"},
        {Qt::Key_7, false, "Digit7"},
        {Qt::Key_7, true, "Numpad7"},
        {Qt::Key_Exclam, false, "Digit1"},
        {Qt::Key_Left, false, "ArrowLeft"},
        {Qt::Key_Down, false, "ArrowDown"},
        {Qt::Key_Space, false, "Space"},
        {Qt::Key_Return, false, "Enter"},
        {Qt::Key_Enter, true, "NumpadEnter"},
        {Qt::Key_Escape, false, "Escape"},
        {Qt::Key_Shift, false, "ShiftLeft"},
        {Qt::Key_Control, false, "ControlLeft"},
        {Qt::Key_Alt, false, "AltLeft"},
        {Qt::Key_AltGr, false, "AltRight"},
        {Qt::Key_Tab, false, "Tab"},
        {Qt::Key_Backtab, false, "Tab"},
        {Qt::Key_Backspace, false, "Backspace"},
        {Qt::Key_F1, false, "F1"},
        {Qt::Key_F12, false, "F12"},
        {Qt::Key_Plus, true, "NumpadAdd"},
        {Qt::Key_unknown, false, ""},
        {Qt::Key_VolumeUp, false, ""},
    };
    for (const auto& [key, keypad, name] : cases) {
        EXPECT_EQ(keyCodeFromQtKey(key, keypad), name)
            << "Qt key " << std::hex << key << (keypad ? " on the keypad" : "");
    }
}

TEST(KeyCodes, EventsFallBackToTheQtKeyWhereScanCodesAreNotXkb) {
    // The offscreen platform's scan codes mean nothing; the Qt key decides.
    const QKeyEvent shifted(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, 999, 0, 0, QStringLiteral("A"));
    EXPECT_EQ(keyCodeFromEvent(shifted), "KeyA");
    // The keypad modifier is all that separates Numpad4 from Digit4 here, since Qt uses the same
    // Key_4 for both.
    const QKeyEvent keypad(QEvent::KeyPress, Qt::Key_4, Qt::KeypadModifier, 0, 0, 0, QStringLiteral("4"));
    EXPECT_EQ(keyCodeFromEvent(keypad), "Numpad4");
}

// Qt's button flags run left, right, middle, while these numbers run left, middle, right, so the
// number cannot be taken from the position of the flag's bit.
TEST(KeyCodes, MouseButtonsAreNumberedAsGamesReadThem) {
    // The back and forward buttons reach games too, under the numbers a binding captures for them.
    const std::pair<Qt::MouseButton, std::optional<int>> cases[] = {
        {Qt::LeftButton, 0}, {Qt::MiddleButton, 1}, {Qt::RightButton, 2},
        {Qt::BackButton, 3}, {Qt::ForwardButton, 4}, {Qt::NoButton, std::nullopt},
    };
    for (const auto& [button, number] : cases) {
        EXPECT_EQ(mouseButtonNumber(button), number) << "Qt button " << static_cast<unsigned>(button);
    }
}

} // namespace
} // namespace zantu::editor
