#pragma once

#include <Qt>

class QWidget;

namespace zantu::editor {

/// What a key press in the editor asks for.
enum class ShortcutAction {
    None,
    Undo,
    Redo,
    Save,
    SaveAs,
    CloseScript,
    QuickOpen,
    CommandPalette,
    Copy,
    Paste,
    Duplicate,
    Delete,
    FrameAll,
    ToolSelect,
    ToolMove,
    ToolRotate,
    ToolScale,
    ToggleGrid,
    Play,
    Pause,
    Stop,
};

/// What the shortcut table looks at besides the key.
struct ShortcutContext {
    /// The key goes to a text input, text area, selection box or editable element.
    bool inField = false;
    /// The store's play mode (in-editor play) is `editing`.
    bool storeEditing = true;
    /// The runtime mode (the Game Preview's with the bridge, else the store's) is `editing`.
    bool runtimeEditing = true;
    /// A script is open in the script workspace.
    bool scriptActive = false;
};

/// The outcome for one key press: the action to run (None for nothing) and whether the key's own handling is
/// suppressed. A key whose conditions hold is suppressed even when it then does nothing (Ctrl+Z while playing),
/// except for the single-letter keys and Escape, which keep their default.
struct ShortcutDecision {
    ShortcutAction action = ShortcutAction::None;
    bool suppressDefault = false;

    bool operator==(const ShortcutDecision&) const = default;
};

/// The editor's keyboard shortcuts. Cmd means Control here (Qt reports Command as Control on macOS).
ShortcutDecision resolveShortcut(int key, Qt::KeyboardModifiers modifiers, const ShortcutContext& context);

/// Whether typing into this widget is text editing: line and text edits, spin boxes, combo boxes, code editors,
/// and any widget carrying the property "zantuTextField".
bool isTextField(const QWidget* widget);

} // namespace zantu::editor
