#pragma once

#include "editor/theme/ModalOverlay.h"

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;

namespace zantu::editor {

class EditorCommands;

/// The screen shown instead of the editor when the interface failed: what happened, that the locally saved
/// project is safe, the error message, and "Reload editor".
class RecoveryScreen : public QWidget {
public:
    RecoveryScreen(std::function<void()> reload, QWidget* parent = nullptr);

    /// Shows an error's message.
    void setError(const QString& message);
    /// The message shown.
    QString errorText() const;

private:
    QLabel* m_error = nullptr;
};

/// One line of the keyboard shortcuts reference.
struct ShortcutRow {
    QString group;
    QString action;
    /// The keys as the platform writes them ("Ctrl+Z", "F8 / Esc").
    QString keys;
};

/// The reference's lines, read from the command table: Edit, Tools and Workspace.
std::vector<ShortcutRow> shortcutRows(const EditorCommands& commands);

/// The keyboard shortcuts reference: the Edit, Tools and Workspace groups with their keys.
class KeyboardShortcutsDialog : public theme::ModalOverlay {
public:
    KeyboardShortcutsDialog(QWidget* window, const std::vector<ShortcutRow>& rows);
};

} // namespace zantu::editor
