#pragma once

#include "editor/inputmap/BindingCapture.h"
#include "shared/types/input.h"

#include <QFrame>

#include <vector>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace zantu::editor {

class EditorStore;
class BindingRow;

/// One action of the Input Map panel: its name, one row per binding with that kind's fields, a Listen
/// button for capture, the buttons that append a binding of each kind, and its remove button. Every field
/// edit is one `updateInputBinding` with the whole changed binding.
class ActionCard final : public QFrame {
public:
    ActionCard(EditorStore& store, BindingCapture& capture, const InputActionDefinition& action,
               const std::vector<TouchButtonSettings>& touchButtons, QWidget* parent = nullptr);

    const std::string& actionName() const { return m_action.name; }
    /// Whether the card can show an action by updating its fields (same name, same binding kinds).
    bool fits(const InputActionDefinition& action) const;
    /// Shows the action's values (call only when the card fits it) and the touch buttons a binding may name.
    void update(const InputActionDefinition& action, const std::vector<TouchButtonSettings>& touchButtons);
    /// Marks the binding being captured, if it is one of this card's.
    void showCapture(const BindingCapture& capture);
    /// Makes the card inert before it goes away: fields that lose the focus then write nothing.
    void retire();
    /// The rows, in binding order.
    const std::vector<BindingRow*>& rows() const { return m_rows; }

private:
    EditorStore& m_store;
    BindingCapture& m_capture;
    InputActionDefinition m_action;
    QLabel* m_count = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    std::vector<BindingRow*> m_rows;
};

/// One binding of an action: the kind's label, its fields, Listen (all but touch) and remove.
class BindingRow final : public QWidget {
public:
    BindingRow(EditorStore& store, BindingCapture& capture, std::string action, std::size_t index,
               const InputBinding& binding, const std::vector<TouchButtonSettings>& touchButtons,
               QWidget* parent = nullptr);

    /// Shows new values of a binding of the same kind.
    void setBinding(const InputBinding& binding, const std::vector<TouchButtonSettings>& touchButtons);
    /// Shows whether this binding is being captured; a gamepad capture without a pad says so.
    void setCapturing(bool capturing, bool noGamepad = false);
    /// From now on the row writes nothing (it is about to go away).
    void retire() { m_retired = true; }
    QPushButton* listenButton() const { return m_listen; }
    QToolButton* removeButton() const { return m_remove; }
    /// The field widgets of the kind, in the order of the binding's fields.
    const std::vector<QWidget*>& fields() const { return m_fields; }

private:
    void build(const std::vector<TouchButtonSettings>& touchButtons);
    void write(const InputBinding& binding);
    void fillTouchControls(const std::vector<TouchButtonSettings>& touchButtons);

    EditorStore& m_store;
    BindingCapture& m_capture;
    std::string m_action;
    std::size_t m_index;
    InputBinding m_binding;
    std::vector<TouchButtonSettings> m_touchButtons;
    std::vector<QWidget*> m_fields;
    QPushButton* m_listen = nullptr;
    QToolButton* m_remove = nullptr;
    bool m_updating = false;
    bool m_retired = false;
};

} // namespace zantu::editor
