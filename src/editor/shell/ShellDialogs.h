#pragma once

#include "editor/theme/ModalOverlay.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace zantu::editor {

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

/// The keyboard shortcuts reference: the Edit, Tools and Workspace groups with their keys.
class KeyboardShortcutsDialog : public theme::ModalOverlay {
public:
    explicit KeyboardShortcutsDialog(QWidget* window);
};

} // namespace zantu::editor
