#pragma once

#include "editor/inputmap/BindingCapture.h"
#include "editor/store/EditorStore.h"
#include "editor/store/StoreSelectors.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace zantu::editor {

class ActionCard;
class MobileControlsEditor;

/// The Input Map dock: the project's input actions with their device bindings (edited, added, removed and
/// captured from a key, a mouse button or a gamepad), the form that adds an action, and the Mobile Controls
/// group. It changes the project only through the store's input commands.
class InputMapPanel final : public QWidget {
public:
    explicit InputMapPanel(EditorStore& store, QWidget* parent = nullptr);
    ~InputMapPanel() override;

    /// Where gamepad captures read the pads (tests give a fake; by default SDL's game controllers).
    void setGamepadSource(std::shared_ptr<GamepadSource> source);

    /// Validates the new-action text and adds the action, or shows why not. Returns whether it was added.
    bool submitNewAction();

    QLineEdit* newActionField() const { return m_newAction; }
    QPushButton* addActionButton() const { return m_addAction; }
    /// The validation message shown (empty when none).
    QString validationMessage() const;
    BindingCapture& capture() { return m_capture; }
    const std::vector<ActionCard*>& cards() const { return m_cards; }
    MobileControlsEditor* mobileControls() const { return m_mobile; }

private:
    void refreshActions();
    void refreshCapture();
    void showMessage(const QString& message);

    EditorStore& m_store;
    ScopedSubscription m_subscription;
    BindingCapture m_capture;
    /// The input map shown (none before the first refresh).
    std::optional<InputConfiguration> m_input;
    std::vector<TouchButtonSettings> m_touchButtons;

    QLabel* m_count = nullptr;
    QLineEdit* m_newAction = nullptr;
    QPushButton* m_addAction = nullptr;
    QLabel* m_message = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    std::vector<ActionCard*> m_cards;
    MobileControlsEditor* m_mobile = nullptr;
};

} // namespace zantu::editor
