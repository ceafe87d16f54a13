#include "editor/inputmap/keyCodes.h"

#include <QKeyEvent>

#include <array>
#include <utility>

namespace zantu::editor {
namespace {

// X11 and Wayland report evdev codes plus 8; these are the right-hand modifiers.
constexpr quint32 kShiftRightScan = 62;
constexpr quint32 kControlRightScan = 105;
constexpr quint32 kAltRightScan = 108;
constexpr quint32 kMetaRightScan = 134;

std::string sided(const char* name, quint32 scanCode, quint32 rightScan) {
    return std::string(name) + (scanCode == rightScan ? "Right" : "Left");
}

std::string keypadCode(int key) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        return "Numpad" + std::to_string(key - Qt::Key_0);
    }
    switch (key) {
    case Qt::Key_Plus:
        return "NumpadAdd";
    case Qt::Key_Minus:
        return "NumpadSubtract";
    case Qt::Key_Asterisk:
        return "NumpadMultiply";
    case Qt::Key_Slash:
        return "NumpadDivide";
    case Qt::Key_Period:
    case Qt::Key_Comma:
        return "NumpadDecimal";
    case Qt::Key_Enter:
    case Qt::Key_Return:
        return "NumpadEnter";
    case Qt::Key_Equal:
        return "NumpadEqual";
    default:
        return {};
    }
}

// Keys whose code does not depend on modifiers or side.
constexpr std::array<std::pair<int, const char*>, 48> kNamedKeys{{
    {Qt::Key_Space, "Space"},
    {Qt::Key_Return, "Enter"},
    {Qt::Key_Enter, "Enter"},
    {Qt::Key_Escape, "Escape"},
    {Qt::Key_Tab, "Tab"},
    {Qt::Key_Backtab, "Tab"},
    {Qt::Key_Backspace, "Backspace"},
    {Qt::Key_Delete, "Delete"},
    {Qt::Key_Insert, "Insert"},
    {Qt::Key_Home, "Home"},
    {Qt::Key_End, "End"},
    {Qt::Key_PageUp, "PageUp"},
    {Qt::Key_PageDown, "PageDown"},
    {Qt::Key_Left, "ArrowLeft"},
    {Qt::Key_Right, "ArrowRight"},
    {Qt::Key_Up, "ArrowUp"},
    {Qt::Key_Down, "ArrowDown"},
    {Qt::Key_CapsLock, "CapsLock"},
    {Qt::Key_NumLock, "NumLock"},
    {Qt::Key_ScrollLock, "ScrollLock"},
    {Qt::Key_Pause, "Pause"},
    {Qt::Key_Print, "PrintScreen"},
    {Qt::Key_Menu, "ContextMenu"},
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
    {Qt::Key_AltGr, "AltRight"},
    {Qt::Key_Super_L, "MetaLeft"},
    {Qt::Key_Super_R, "MetaRight"},
}};

// Shifted digits on a US layout give their digit's code.
constexpr std::array<std::pair<int, int>, 10> kShiftedDigits{{
    {Qt::Key_ParenRight, 0},
    {Qt::Key_Exclam, 1},
    {Qt::Key_At, 2},
    {Qt::Key_NumberSign, 3},
    {Qt::Key_Dollar, 4},
    {Qt::Key_Percent, 5},
    {Qt::Key_AsciiCircum, 6},
    {Qt::Key_Ampersand, 7},
    {Qt::Key_Asterisk, 8},
    {Qt::Key_ParenLeft, 9},
}};

} // namespace

std::string keyboardCode(const QKeyEvent& event) {
    const int key = event.key();
    const quint32 scan = event.nativeScanCode();
    if (event.modifiers().testFlag(Qt::KeypadModifier)) {
        if (std::string code = keypadCode(key); !code.empty()) {
            return code;
        }
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        return std::string("Key") + static_cast<char>('A' + (key - Qt::Key_A));
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        return "Digit" + std::to_string(key - Qt::Key_0);
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        return "F" + std::to_string(key - Qt::Key_F1 + 1);
    }
    switch (key) {
    case Qt::Key_Shift:
        return sided("Shift", scan, kShiftRightScan);
    case Qt::Key_Control:
        return sided("Control", scan, kControlRightScan);
    case Qt::Key_Alt:
        return sided("Alt", scan, kAltRightScan);
    case Qt::Key_Meta:
        return sided("Meta", scan, kMetaRightScan);
    default:
        break;
    }
    for (const auto& [qtKey, code] : kNamedKeys) {
        if (qtKey == key) {
            return code;
        }
    }
    for (const auto& [qtKey, digit] : kShiftedDigits) {
        if (qtKey == key) {
            return "Digit" + std::to_string(digit);
        }
    }
    return {};
}

} // namespace zantu::editor
