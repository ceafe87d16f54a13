#pragma once

#include "editor/store/EditorStore.h"
#include "editor/store/StoreSelectors.h"
#include "shared/types/input.h"

#include <QFrame>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace zantu::editor {

class NumberField;

/// The Mobile Controls group of the Input Map panel: the project's on-screen stick and buttons (the default
/// layout when the project has none), the layout-editing toggle of the scene view and the Live Preview flag.
/// Every change is one `updateTouchControls` of the store.
class MobileControlsEditor final : public QFrame {
public:
    explicit MobileControlsEditor(EditorStore& store, QWidget* parent = nullptr);

    /// The fields of the stick, by their role (the labels change with the mode).
    NumberField* stickField(const char* key) const;
    QComboBox* stickMode() const { return m_stickMode; }
    QPushButton* addButton() const { return m_addButton; }
    QPushButton* editLayoutButton() const { return m_editLayout; }
    QPushButton* livePreviewButton() const { return m_livePreview; }
    /// The enable checks of the buttons, in order (their text is the button's label).
    std::vector<QCheckBox*> buttonChecks() const;

private:
    struct StickField {
        const char* key;
        NumberField* field;
    };
    struct ButtonGroup {
        QFrame* frame = nullptr;
        QCheckBox* enabled = nullptr;
        QToolButton* remove = nullptr;
        QLineEdit* label = nullptr;
        std::vector<NumberField*> fields;
    };

    QWidget* buildStickGroup();
    ButtonGroup buildButtonGroup(std::size_t index);
    void refresh();
    void refreshEditorFlags();
    void writeStick(const TouchStickSettings& stick);
    void writeButtons(const std::vector<TouchButtonSettings>& buttons);
    void editButton(std::size_t index, const std::function<void(TouchButtonSettings&)>& edit);

    EditorStore& m_store;
    ScopedSubscription m_projectSubscription;
    ScopedSubscription m_flagsSubscription;
    TouchControlsSettings m_controls;
    std::vector<TouchButtonSettings> m_buttons;

    QCheckBox* m_enabled = nullptr;
    QPushButton* m_editLayout = nullptr;
    QPushButton* m_livePreview = nullptr;
    QCheckBox* m_stickEnabled = nullptr;
    QComboBox* m_stickMode = nullptr;
    std::vector<StickField> m_stickFields;
    QVBoxLayout* m_buttonsLayout = nullptr;
    std::vector<ButtonGroup> m_buttonGroups;
    QPushButton* m_addButton = nullptr;
    bool m_refreshing = false;
};

} // namespace zantu::editor
