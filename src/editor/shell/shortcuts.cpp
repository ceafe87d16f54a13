/*
 * Decides whether a widget edits text: the marking property is tried first, then the widget's
 * class, and null counts as no.
 */
#include "editor/shell/shortcuts.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace zantu::editor {

bool isTextField(const QWidget* widget) {
    if (widget == nullptr) {
        return false;
    }
    if (widget->property("zantuTextField").toBool()) {
        return true;
    }
    // qobject_cast accepts subclasses as well. The code editor is matched by class name, which
    // needs no include of its header.
    return qobject_cast<const QLineEdit*>(widget) != nullptr || qobject_cast<const QTextEdit*>(widget) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(widget) != nullptr ||
           qobject_cast<const QComboBox*>(widget) != nullptr || widget->inherits("QsciScintillaBase");
}

} // namespace zantu::editor
