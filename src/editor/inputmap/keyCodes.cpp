/*
 * Translates keyboard and mouse input from Qt into the names and numbers used by the input map. A
 * key event is looked up by its native scan code first when the platform delivers XKB codes, since
 * that identifies the physical key; when that gives no name, the Qt key and the keypad flag
 * decide. The lookups read constant tables and keep no state, and an empty string is how one step
 * tells the next that it found nothing.
 */
#include "editor/inputmap/keyCodes.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include <array>
#include <bit>
#include <utility>

namespace zantu::editor {
namespace {

/// X11/XKB key codes (evdev + 8) of a standard keyboard and the names the input map uses for them.
constexpr std::pair<quint32, const char*> kScanCodes[] = {
    {9, "Escape"},
    {10, "Digit1"},
    {11, "Digit2"},
    {12, "Digit3"},
    {13, "Digit4"},
    {14, "Digit5"},
    {15, "Digit6"},
    {16, "Digit7"},
    {17, "Digit8"},
    {18, "Digit9"},
    {19, "Digit0"},
    {20, "Minus"},
    {21, "Equal"},
    {22, "Backspace"},
    {23, "Tab"},
    {24, "KeyQ"},
    {25, "KeyW"},
    {26, "KeyE"},
    {27, "KeyR"},
    {28, "KeyT"},
    {29, "KeyY"},
    {30, "KeyU"},
    {31, "KeyI"},
    {32, "KeyO"},
    {33, "KeyP"},
    {34, "BracketLeft"},
    {35, "BracketRight"},
    {36, "Enter"},
    {37, "ControlLeft"},
    {38, "KeyA"},
    {39, "KeyS"},
    {40, "KeyD"},
    {41, "KeyF"},
    {42, "KeyG"},
    {43, "KeyH"},
    {44, "KeyJ"},
    {45, "KeyK"},
    {46, "KeyL"},
    {47, "Semicolon"},
    {48, "Quote"},
    {49, "Backquote"},
    {50, "ShiftLeft"},
    {51, "Backslash"},
    {52, "KeyZ"},
    {53, "KeyX"},
    {54, "KeyC"},
    {55, "KeyV"},
    {56, "KeyB"},
    {57, "KeyN"},
    {58, "KeyM"},
    {59, "Comma"},
    {60, "Period"},
    {61, "Slash"},
    {62, "ShiftRight"},
    {63, "NumpadMultiply"},
    {64, "AltLeft"},
    {65, "Space"},
    {66, "CapsLock"},
    {67, "F1"},
    {68, "F2"},
    {69, "F3"},
    {70, "F4"},
    {71, "F5"},
    {72, "F6"},
    {73, "F7"},
    {74, "F8"},
    {75, "F9"},
    {76, "F10"},
    {77, "NumLock"},
    {78, "ScrollLock"},
    {79, "Numpad7"},
    {80, "Numpad8"},
    {81, "Numpad9"},
    {82, "NumpadSubtract"},
    {83, "Numpad4"},
    {84, "Numpad5"},
    {85, "Numpad6"},
    {86, "NumpadAdd"},
    {87, "Numpad1"},
    {88, "Numpad2"},
    {89, "Numpad3"},
    {90, "Numpad0"},
    {91, "NumpadDecimal"},
    {94, "IntlBackslash"},
    {95, "F11"},
    {96, "F12"},
    {104, "NumpadEnter"},
    {105, "ControlRight"},
    {106, "NumpadDivide"},
    {107, "PrintScreen"},
    {108, "AltRight"},
    {110, "Home"},
    {111, "ArrowUp"},
    {112, "PageUp"},
    {113, "ArrowLeft"},
    {114, "ArrowRight"},
    {115, "End"},
    {116, "ArrowDown"},
    {117, "PageDown"},
    {118, "Insert"},
    {119, "Delete"},
    {125, "NumpadEqual"},
    {127, "Pause"},
    {133, "MetaLeft"},
    {134, "MetaRight"},
    {135, "ContextMenu"},
};

/// Qt keys that name one key of the keyboard whatever the modifiers (besides letters, digits and F-keys).
constexpr std::pair<int, const char*> kQtKeys[] = {
    {Qt::Key_Escape, "Escape"},
    {Qt::Key_Tab, "Tab"},
    {Qt::Key_Backtab, "Tab"},
    {Qt::Key_Backspace, "Backspace"},
    {Qt::Key_Return, "Enter"},
    {Qt::Key_Enter, "Enter"},
    {Qt::Key_Insert, "Insert"},
    {Qt::Key_Delete, "Delete"},
    {Qt::Key_Pause, "Pause"},
    {Qt::Key_Print, "PrintScreen"},
    {Qt::Key_Home, "Home"},
    {Qt::Key_End, "End"},
    {Qt::Key_Left, "ArrowLeft"},
    {Qt::Key_Up, "ArrowUp"},
    {Qt::Key_Right, "ArrowRight"},
    {Qt::Key_Down, "ArrowDown"},
    {Qt::Key_PageUp, "PageUp"},
    {Qt::Key_PageDown, "PageDown"},
    {Qt::Key_Shift, "ShiftLeft"},
    {Qt::Key_Control, "ControlLeft"},
    {Qt::Key_Meta, "MetaLeft"},
    {Qt::Key_Alt, "AltLeft"},
    {Qt::Key_AltGr, "AltRight"},
    {Qt::Key_CapsLock, "CapsLock"},
    {Qt::Key_NumLock, "NumLock"},
    {Qt::Key_ScrollLock, "ScrollLock"},
    {Qt::Key_Menu, "ContextMenu"},
    {Qt::Key_Space, "Space"},
    {Qt::Key_Minus, "Minus"},
    {Qt::Key_Underscore, "Minus"},
    {Qt::Key_Equal, "Equal"},
    {Qt::Key_Plus, "Equal"},
    {Qt::Key_BracketLeft, "BracketLeft"},
    {Qt::Key_BraceLeft, "BracketLeft"},
    {Qt::Key_BracketRight, "BracketRight"},
    {Qt::Key_BraceRight, "BracketRight"},
    {Qt::Key_Backslash, "Backslash"},
    {Qt::Key_Bar, "Backslash"},
    {Qt::Key_Semicolon, "Semicolon"},
    {Qt::Key_Colon, "Semicolon"},
    {Qt::Key_Apostrophe, "Quote"},
    {Qt::Key_QuoteDbl, "Quote"},
    {Qt::Key_QuoteLeft, "Backquote"},
    {Qt::Key_AsciiTilde, "Backquote"},
    {Qt::Key_Comma, "Comma"},
    {Qt::Key_Less, "Comma"},
    {Qt::Key_Period, "Period"},
    {Qt::Key_Greater, "Period"},
    {Qt::Key_Slash, "Slash"},
    {Qt::Key_Question, "Slash"},
    // The shifted digits of a US layout, so a held Shift does not hide the digit key.
    {Qt::Key_Exclam, "Digit1"},
    {Qt::Key_At, "Digit2"},
    {Qt::Key_NumberSign, "Digit3"},
    {Qt::Key_Dollar, "Digit4"},
    {Qt::Key_Percent, "Digit5"},
    {Qt::Key_AsciiCircum, "Digit6"},
    {Qt::Key_Ampersand, "Digit7"},
    {Qt::Key_Asterisk, "Digit8"},
    {Qt::Key_ParenLeft, "Digit9"},
    {Qt::Key_ParenRight, "Digit0"},
};

/// Keys that read differently on the keypad.
constexpr std::pair<int, const char*> kKeypadKeys[] = {
    {Qt::Key_Enter, "NumpadEnter"},    {Qt::Key_Return, "NumpadEnter"},      {Qt::Key_Plus, "NumpadAdd"},
    {Qt::Key_Minus, "NumpadSubtract"}, {Qt::Key_Asterisk, "NumpadMultiply"}, {Qt::Key_Slash, "NumpadDivide"},
    {Qt::Key_Period, "NumpadDecimal"}, {Qt::Key_Comma, "NumpadDecimal"},     {Qt::Key_Equal, "NumpadEqual"},
};

/// Whether the platform's native scan codes are X11/XKB key codes.
bool platformReportsXkbCodes() {
    // Native scan codes are numbered differently elsewhere, so reading them through kScanCodes on
    // another platform would name the wrong keys. The prefix test also covers plugin names such as
    // wayland-egl.
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
}

} // namespace

// Scans the table from the top; codes it leaves out, such as 92, give an empty string, which sends
// keyCodeFromEvent on to the Qt key.
std::string keyCodeFromScanCode(quint32 scanCode) {
    for (const auto& [code, name] : kScanCodes) {
        if (code == scanCode) {
            return name;
        }
    }
    return {};
}

// Tries the narrowest meaning first: keypad names, then the letter, digit and function key ranges,
// then kQtKeys. A keypad key without a name of its own falls through, so Key_Home with the keypad
// flag set still gives "Home".
std::string keyCodeFromQtKey(int key, bool keypad) {
    if (keypad) {
        // Must come before the plain digit range below, which would otherwise turn keypad 5 into
        // Digit5 instead of Numpad5.
        if (key >= Qt::Key_0 && key <= Qt::Key_9) {
            return "Numpad" + std::to_string(key - Qt::Key_0);
        }
        for (const auto& [qtKey, name] : kKeypadKeys) {
            if (qtKey == key) {
                return name;
            }
        }
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        // Qt numbers Key_A to Key_Z consecutively, so the distance from Key_A picks the letter:
        // Key_D is 3 on, giving KeyD. The key value is the same with or without Shift.
        return std::string("Key") + static_cast<char>('A' + (key - Qt::Key_A));
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        return "Digit" + std::to_string(key - Qt::Key_0);
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        // The scan code table ends its function keys at F12, so F13 to F24 get their names here on
        // XKB platforms too.
        return "F" + std::to_string(key - Qt::Key_F1 + 1);
    }
    // Shifted characters map to the key that bears them on a US layout, so both Key_Plus and
    // Key_Equal give Equal.
    for (const auto& [qtKey, name] : kQtKeys) {
        if (qtKey == key) {
            return name;
        }
    }
    return {};
}

std::string keyCodeFromEvent(const QKeyEvent& event) {
    if (platformReportsXkbCodes()) {
        std::string code = keyCodeFromScanCode(event.nativeScanCode());
        if (!code.empty()) {
            return code;
        }
    }
    // Reached on other platforms and for events whose scan code has no entry, such as synthetic
    // ones with scan code 0. Left and right modifiers can't be told apart by this route: either
    // Shift gives ShiftLeft.
    return keyCodeFromQtKey(event.key(), event.modifiers().testFlag(Qt::KeypadModifier));
}

// Qt's button values are single bits with right (0x2) before middle (0x4), while the result puts
// middle before right. Those two therefore need their own cases; taking the bit position for them
// would swap 1 and 2.
std::optional<int> mouseButtonNumber(Qt::MouseButton button) {
    switch (button) {
    case Qt::NoButton:
        return std::nullopt;
    case Qt::LeftButton:
        return 0;
    case Qt::MiddleButton:
        return 1;
    case Qt::RightButton:
        return 2;
    default:
        // Back (0x8) is 3, forward (0x10) 4, and so on.
        return std::countr_zero(static_cast<unsigned>(button));
    }
}

} // namespace zantu::editor
