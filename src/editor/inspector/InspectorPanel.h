#pragma once

#include "editor/inspector/ComponentCard.h"
#include "editor/inspector/ScriptsSection.h"
#include "editor/store/StoreSelectors.h"

#include <QScrollArea>

#include <map>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace zantu::editor {

class AddComponentBrowser;
class NumberBox;
class ProjectSettingsEditor;

/// The inspector dock. Nothing selected: a notice; several selected: "{n} objects selected"; one selected:
/// the entity editor (enabled, name, id, layer, order, tags), one generated card per component in the
/// editor's fixed order with the Scripts section in its place among them, and the Add Component browser.
/// It follows the selected entity by identity: a change of one component refreshes that card in place;
/// cards are rebuilt only when the entity's set of (non-script) components changes.
class InspectorPanel final : public QScrollArea {
public:
    explicit InspectorPanel(EditorStore& store, QWidget* parent = nullptr);

    /// The cards shown, in order (scripts are in the Scripts section).
    std::vector<ComponentCard*> cards() const;
    /// The headline of the nothing/several-selected notice, or empty when an entity is shown.
    QString notice() const;
    QLineEdit* nameField() const { return m_name; }
    QComboBox* layerField() const { return m_layer; }
    /// The "Order" field; hidden while the entity has no component with a sorting layer.
    NumberBox* orderField() const { return m_order; }
    QLineEdit* tagField() const { return m_tagInput; }
    QPushButton* addTagButton() const { return m_addTag; }
    ScriptsSection* scriptsSection() const { return m_scripts; }
    AddComponentBrowser* addComponentBrowser() const { return m_browser; }
    /// What the Scripts section opens (the script workspace, the scripting help); the cards' help buttons
    /// open the same help.
    void setScriptHooks(ScriptHooks hooks);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildEntityEditor();
    void follow();
    void showEntity(const EntityPtr& entity);
    void showLayer(const EntityData& entity);
    void showOrder(const EntityData& entity);
    void showTags(const EntityData& entity);
    void rebuildCards(const EntityData& entity);
    void writeOrder(double value);
    void addTag();

    EditorStore& m_store;
    ScopedSubscription m_subscription;
    QStackedWidget* m_pages = nullptr;
    QLabel* m_noticeTitle = nullptr;
    QLabel* m_noticeText = nullptr;
    ProjectSettingsEditor* m_projectSettings = nullptr;
    QCheckBox* m_enabled = nullptr;
    QLabel* m_avatar = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_id = nullptr;
    QComboBox* m_layer = nullptr;
    QLabel* m_orderLabel = nullptr;
    NumberBox* m_order = nullptr;
    QWidget* m_tagChips = nullptr;
    QLineEdit* m_tagInput = nullptr;
    QPushButton* m_addTag = nullptr;
    QVBoxLayout* m_cardLayout = nullptr;
    ScriptsSection* m_scripts = nullptr;
    AddComponentBrowser* m_browser = nullptr;
    EntityPtr m_entity;
    /// What the panel shows: the entity's id, or a marker for the settings or the multi-selection notice.
    std::string m_subject;
    std::vector<std::string> m_cardKeys;
    std::vector<ComponentCard*> m_cards;
    std::function<void(const std::string&)> m_openDocumentation;
    /// What the layer list and the tag chips were last built from.
    std::vector<std::string> m_shownLayers;
    std::vector<std::string> m_shownTags;
    bool m_tagsShown = false;
};

/// The place of a component type in the inspector's fixed order (unknown types last).
int inspectorOrder(std::string_view type);

} // namespace zantu::editor
