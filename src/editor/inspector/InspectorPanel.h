#pragma once

#include "editor/inspector/ComponentCard.h"
#include "editor/store/StoreSelectors.h"

#include <QScrollArea>

#include <map>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;

namespace zantu::editor {

class ProjectSettingsEditor;

/// The inspector dock. Nothing selected: a notice; several selected: "{n} objects selected"; one selected:
/// the entity editor (enabled, name, id, layer) and one generated card per component in the editor's fixed
/// order. It follows the selected entity by identity: a change of one component refreshes that card in
/// place; cards are rebuilt only when the entity's set of components changes.
class InspectorPanel final : public QScrollArea {
public:
    explicit InspectorPanel(EditorStore& store, QWidget* parent = nullptr);

    /// The cards shown, in order.
    std::vector<ComponentCard*> cards() const;
    /// The headline of the nothing/several-selected notice, or empty when an entity is shown.
    QString notice() const;
    QLineEdit* nameField() const { return m_name; }

private:
    void follow();
    void showEntity(const EntityPtr& entity);
    void rebuildCards(const EntityData& entity);

    EditorStore& m_store;
    ScopedSubscription m_subscription;
    QStackedWidget* m_pages = nullptr;
    QLabel* m_noticeTitle = nullptr;
    QLabel* m_noticeText = nullptr;
    ProjectSettingsEditor* m_projectSettings = nullptr;
    QCheckBox* m_enabled = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_id = nullptr;
    QComboBox* m_layer = nullptr;
    QVBoxLayout* m_cardLayout = nullptr;
    EntityPtr m_entity;
    std::vector<std::string> m_cardKeys;
    std::vector<ComponentCard*> m_cards;
};

/// The place of a component type in the inspector's fixed order (unknown types last).
int inspectorOrder(std::string_view type);

} // namespace zantu::editor
