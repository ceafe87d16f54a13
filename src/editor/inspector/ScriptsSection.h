#pragma once

#include "editor/inspector/ScriptPropertyEditors.h"
#include "editor/store/EditorStore.h"
#include "shared/types/components/script.h"

#include <QFrame>
#include <QPushButton>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QFormLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace zantu::editor {

class ReferencePicker;

/// What the Scripts section asks of the rest of the editor. Unset hooks leave their buttons disabled with a
/// tooltip saying why.
struct ScriptHooks {
    /// Opens a script asset in the script workspace.
    std::function<void(const std::string& assetId)> openScript;
    /// Opens the scripting API documentation at an entry ("Script").
    std::function<void(const std::string& entry)> openDocumentation;
};

/// A flat button whose text is shortened with an ellipsis to the room it has (a long script name in a
/// narrow dock); the whole text stays in `fullText`.
class ElidedButton final : public QPushButton {
public:
    using QPushButton::QPushButton;
    void setFullText(const QString& text);
    QString fullText() const { return m_fullText; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();
    QString m_fullText;
};

/// The name a script card shows: its asset's name; a built-in controller's id without "builtin:";
/// "Unassigned Script" otherwise (also for an asset that no longer exists).
QString scriptDisplayName(const ScriptComponent& script, const ProjectData& project);

/// One attached script: a header (enable check, the script's name, which opens the asset, "Run earlier",
/// "Run later", "Remove script") and a body with the script list and one editor per exposed property. It
/// refreshes its values in place and rebuilds its property rows only when the script's property list changes.
class ScriptCard final : public QFrame {
public:
    ScriptCard(EditorStore& store, const ScriptHooks& hooks, std::string entityId,
               std::shared_ptr<const ScriptComponent> script, QWidget* parent = nullptr);

    /// Shows a new version of the same script; `index` and `count` place it among the entity's scripts.
    void show(std::shared_ptr<const ScriptComponent> script, std::size_t index, std::size_t count);
    /// Shows the current version again (after the hooks or the project's assets changed).
    void refresh();
    const ScriptComponent& script() const { return *m_script; }
    /// The editor of an exposed property, or null (tests).
    QWidget* propertyEditor(const std::string& name) const;
    /// The labels of the property rows, in order (tests).
    QStringList propertyLabels() const;
    ReferencePicker* scriptList() const { return m_scriptList; }

private:
    struct PropertyRow {
        std::string name;
        Json defaultValue;
        QWidget* editor = nullptr;
        std::function<void(const Json&)> show;
    };

    void rebuildProperties(const Json& properties);
    /// Whether the card's entity is still in the active scene.
    bool live() const;
    void writeProperty(const std::string& name, Json value);

    EditorStore& m_store;
    const ScriptHooks& m_hooks;
    std::string m_entityId;
    std::shared_ptr<const ScriptComponent> m_script;
    std::size_t m_index = 0;
    std::size_t m_count = 1;
    QCheckBox* m_enabled = nullptr;
    ElidedButton* m_name = nullptr;
    QToolButton* m_earlier = nullptr;
    QToolButton* m_later = nullptr;
    ReferencePicker* m_scriptList = nullptr;
    QWidget* m_propertyBox = nullptr;
    QFormLayout* m_propertyForm = nullptr;
    QLabel* m_hint = nullptr;
    QPushButton* m_open = nullptr;
    /// The property descriptions the rows were built from.
    Json m_shownProperties;
    std::vector<PropertyRow> m_rows;
};

/// The inspector's "Scripts" section: a header with the script count, help and "Add Script", the hint when
/// no script is attached, and one ScriptCard per Script component in component order (the order they run).
class ScriptsSection final : public QFrame {
public:
    explicit ScriptsSection(EditorStore& store, QWidget* parent = nullptr);

    /// Shows the scripts of an entity; cards are kept by script id.
    void showEntity(const EntityData& entity);
    void setHooks(ScriptHooks hooks);
    std::vector<ScriptCard*> cards() const { return m_order; }
    QPushButton* addButton() const { return m_add; }

private:
    EditorStore& m_store;
    ScriptHooks m_hooks;
    std::string m_entityId;
    QLabel* m_count = nullptr;
    QToolButton* m_help = nullptr;
    QPushButton* m_add = nullptr;
    QLabel* m_empty = nullptr;
    QVBoxLayout* m_cardLayout = nullptr;
    std::map<std::string, ScriptCard*, std::less<>> m_cards;
    std::vector<ScriptCard*> m_order;
};

} // namespace zantu::editor
