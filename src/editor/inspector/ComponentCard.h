#pragma once

#include "editor/inspector/InspectorFields.h"
#include "editor/store/EditorStore.h"
#include "editor/store/StoreSelectors.h"

#include <QFrame>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QToolButton;

namespace zantu::editor {

/// The inspector's label of a field: its declared label, else its name in words ("gravityScale" becomes
/// "Gravity scale").
QString fieldLabel(const FieldInfo& field);

/// A number field honouring a field's range (else its offered bounds), step and whole-number rule. It
/// reports a value once it is finished, not per keystroke.
QDoubleSpinBox* makeNumberBox(const FieldMeta& meta, QWidget* parent);
/// Sets up a list of a card: wheel steps only while focused, and a width that follows the card rather
/// than its longest entry.
void compactList(QComboBox* list);
/// Shows a number without reporting it as an edit.
void setNumberBox(QDoubleSpinBox* box, double value);

/// One component's card, generated from its type's declaration: a header with the title, an enabled check
/// and a remove button (not for Transform), then one row per declared field by its kind (check box, number
/// with the field's range and step, option list, colour button, text, X/Y pair for vectors; other values are
/// shown read-only). The few rows a plain field cannot describe (point lists, composite shapes, asset and
/// entity lists, the collider generator) are written by hand (`handWrittenRows.cpp` and its group files) and
/// placed here by `addHandWrittenRow`. Every edit writes the whole edited component through the store. `show` refreshes
/// the values in place, so a card keeps its widgets (and the keyboard focus) while its component changes.
class ComponentCard final : public QFrame {
public:
    ComponentCard(EditorStore& store, std::string entityId, const ComponentPtr& component, QWidget* parent = nullptr);

    /// Shows a new version of the same component (same type and id).
    void show(const ComponentPtr& component);
    const ComponentPtr& component() const { return m_component; }
    EditorStore& store() const { return m_store; }
    const std::string& entityId() const { return m_entityId; }
    /// What the header's help button opens: the scripting API documentation at an entry (the type id). While
    /// unset the button is disabled and its tooltip says why.
    void setDocumentation(std::function<void(const std::string& entry)> open);
    QToolButton* helpButton() const { return m_help; }
    /// The labels of the generated rows, in order (tests).
    QStringList rowLabels() const;
    /// The editor widget of a field, or null.
    QWidget* editorFor(const std::string& fieldName) const;

    // ---- For the hand-written rows -------------------------------------------------------------------

    /// Puts an edited copy of the component in place through the store.
    void writeComponent(const std::shared_ptr<Component>& next);
    /// Writes one field of an edited copy (ignored while the card is being refreshed).
    void writeField(const FieldInfo& field, const Json& value);
    /// Adds a hand-written row in place of a field (null: a row of its own). An empty label lets the editor
    /// span the card. `refresh` runs after every change of the component and, for a row that shows project
    /// data (assets, entities, controllers), after every change of the project.
    void addCustomRow(const FieldInfo* field, const QString& label, QWidget* editor, std::function<void()> refresh,
                      bool followsProject = false);
    /// Shows or hides the row holding an editor widget.
    void setEditorRowVisible(QWidget* editor, bool visible);
    /// Shows or hides the row of a field, generated or hand-written.
    void setFieldRowVisible(const std::string& fieldName, bool visible);
    /// Whether the card is writing values into its widgets (edits then are not the user's).
    bool refreshing() const { return m_refreshing; }
    /// Whether the card's entity, and its component, are still in the active scene. Edits of a card whose
    /// component is gone are dropped: writing them would put a removed component back.
    bool live() const;

private:
    struct Row {
        const FieldInfo* field = nullptr;
        QWidget* editor = nullptr;
        std::function<void(const Json&)> refresh;
        bool followsProject = false;
    };

    void addRow(const FieldInfo& field);
    void addLabelledRow(const QString& label, QWidget* editor);
    void refreshRows(bool projectOnly);

    EditorStore& m_store;
    /// Open while a percentage slider is held: the drag is one undo step.
    std::optional<HistoryTransaction> m_sliderGesture;
    std::string m_entityId;
    ComponentPtr m_component;
    QFormLayout* m_form = nullptr;
    QCheckBox* m_enabled = nullptr;
    QToolButton* m_help = nullptr;
    std::function<void(const std::string&)> m_openDocumentation;
    std::vector<Row> m_rows;
    bool m_refreshing = false;
    bool m_followsProject = false;
    ScopedSubscription m_projectSubscription;
};

} // namespace zantu::editor
