#pragma once

#include <QtGlobal>
#include <qnamespace.h>

#include <optional>
#include <string>

class QKeyEvent;

namespace zantu::editor {

/// The physical key code name (the input map's "KeyA", "ArrowLeft", "Space", "ShiftRight"...) of an X11 or
/// XKB key code (the Linux evdev code plus 8), as X11 and Wayland report it in `nativeScanCode()`. These name
/// the key's place on the keyboard whatever the layout, and tell left and right modifiers apart. Empty for
/// codes without a name.
std::string keyCodeFromScanCode(quint32 scanCode);

/// The key code name guessed from a Qt key when no scan code can be read (other platforms, synthetic events):
/// letters and digits by their character, modifiers as their left key, keypad keys when `keypad` is set.
/// Empty for keys without a name.
std::string keyCodeFromQtKey(int key, bool keypad);

/// The key code name of a key event: by scan code when the platform reports X11/XKB codes and the code has a
/// name, else by its Qt key. Empty when neither names it.
/// Games read these names, so the input map's key capture and every game window use this one function.
std::string keyCodeFromEvent(const QKeyEvent& event);

/// The mouse button number a game reads (0 primary, 1 middle, 2 secondary, 3 back, 4 forward, then on); none
/// for no button. The input map's capture and every game window use this one function.
std::optional<int> mouseButtonNumber(Qt::MouseButton button);

} // namespace zantu::editor
