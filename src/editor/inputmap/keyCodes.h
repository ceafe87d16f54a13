#pragma once

#include <string>

class QKeyEvent;

namespace zantu::editor {

/// The keyboard code a game reads for a key event ("KeyA", "Digit1", "ArrowLeft", "Space", "ShiftLeft",
/// "Numpad4", ...), the names the runtime's input map uses. Letters and digits are named by the key the
/// user pressed; the left and right modifier keys are told apart by the key's scan code where the platform
/// gives one. Empty for a key without a code.
std::string keyboardCode(const QKeyEvent& event);

} // namespace zantu::editor
