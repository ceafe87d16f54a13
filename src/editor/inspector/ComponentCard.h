#pragma once

#include "editor/store/EditorStore.h"

#include <QFrame>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QFormLayout;
class QLabel;
class QToolButton;

namespace zantu::editor {

/// The inspector's label of a field: its declared label, else its name in words ("gravityScale" becomes
/// "Gravity scale").
QString fieldLabel(const FieldInfo& field);

/// One component's card, generated from its type's declaration: a header with the title, an enabled check
/// and a remove button (not for Transform), then one row per declared field by its kind (check box, number
/// with the field's range and step, option list, colour button, text, X/Y pair for vectors; other values are
/// shown read-only). Every edit writes the whole edited component through the store. `show` refreshes the
/// values in place, so a card keeps its widgets (and the keyboard focus) while its component changes.
class ComponentCard final : public QFrame {
public:
    ComponentCard(EditorStore& store, std::string entityId, const ComponentPtr& component, QWidget* parent = nullptr);

    /// Shows a new version of the same component (same type and id).
    void show(const ComponentPtr& component);
    const ComponentPtr& component() const { return m_component; }
    /// The labels of the generated rows, in order (tests).
    QStringList rowLabels() const;
    /// The editor widget of a field, or null.
    QWidget* editorFor(const std::string& fieldName) const;

private:
    struct Row {
        const FieldInfo* field = nullptr;
        QWidget* editor = nullptr;
        std::function<void(const Json&)> refresh;
    };

    void addRow(const FieldInfo& field);
    void write(const FieldInfo& field, const Json& value);

    EditorStore& m_store;
    std::string m_entityId;
    ComponentPtr m_component;
    QFormLayout* m_form = nullptr;
    QCheckBox* m_enabled = nullptr;
    std::vector<Row> m_rows;
    bool m_refreshing = false;
};

} // namespace zantu::editor
