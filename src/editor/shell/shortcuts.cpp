#include "editor/shell/shortcuts.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace zantu::editor {

ShortcutDecision resolveShortcut(int key, Qt::KeyboardModifiers modifiers, const ShortcutContext& context) {
    const bool cmd = modifiers.testFlag(Qt::ControlModifier);
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const bool field = context.inField;
    const auto run = [](ShortcutAction action, bool suppress = true) { return ShortcutDecision{action, suppress}; };
    const ShortcutDecision nothing;

    if (cmd) {
        switch (key) {
        case Qt::Key_Z:
            if (field) {
                return nothing;
            }
            return run(context.storeEditing ? (shift ? ShortcutAction::Redo : ShortcutAction::Undo)
                                            : ShortcutAction::None);
        case Qt::Key_S:
            return run(shift ? ShortcutAction::SaveAs : ShortcutAction::Save);
        case Qt::Key_W:
            return context.scriptActive ? run(ShortcutAction::CloseScript) : nothing;
        case Qt::Key_P:
            return run(ShortcutAction::QuickOpen);
        case Qt::Key_K:
            return run(ShortcutAction::CommandPalette);
        case Qt::Key_C:
            return field ? nothing : run(ShortcutAction::Copy);
        case Qt::Key_V:
            return field ? nothing : run(ShortcutAction::Paste);
        case Qt::Key_D:
            return field ? nothing : run(ShortcutAction::Duplicate);
        default:
            break;
        }
    }
    if (field) {
        return nothing;
    }
    switch (key) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        return run(ShortcutAction::Delete);
    case Qt::Key_F:
        return run(ShortcutAction::FrameAll, false);
    case Qt::Key_F6:
        return run(ShortcutAction::Play);
    case Qt::Key_F7:
        return run(ShortcutAction::Pause);
    case Qt::Key_F8:
        return run(ShortcutAction::Stop);
    case Qt::Key_Escape:
        return context.runtimeEditing ? nothing : run(ShortcutAction::Stop, false);
    default:
        break;
    }
    if (cmd) {
        return nothing;
    }
    switch (key) {
    case Qt::Key_Q:
        return run(ShortcutAction::ToolSelect, false);
    case Qt::Key_W:
        return run(ShortcutAction::ToolMove, false);
    case Qt::Key_E:
        return run(ShortcutAction::ToolRotate, false);
    case Qt::Key_R:
        return run(ShortcutAction::ToolScale, false);
    case Qt::Key_G:
        return run(ShortcutAction::ToggleGrid, false);
    default:
        return nothing;
    }
}

bool isTextField(const QWidget* widget) {
    if (widget == nullptr) {
        return false;
    }
    if (widget->property("zantuTextField").toBool()) {
        return true;
    }
    return qobject_cast<const QLineEdit*>(widget) != nullptr || qobject_cast<const QTextEdit*>(widget) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(widget) != nullptr ||
           qobject_cast<const QComboBox*>(widget) != nullptr || widget->inherits("QsciScintillaBase");
}

} // namespace zantu::editor
