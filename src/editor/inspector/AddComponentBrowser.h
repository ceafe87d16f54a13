#pragma once

#include "editor/store/EditorStore.h"
#include "engine/components/catalogue.h"

#include <QFrame>

#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace zantu::editor {

/// The inspector's Add Component browser: the categories in their fixed order, each with the entries the
/// selected entity can be offered (a single-instance type it already has is left out; an entry whose
/// required component is missing is shown disabled with the reason), filtered by the search text. A click
/// adds the entry's components through the store as one undo step. The search text belongs to the browser.
class AddComponentBrowser final : public QFrame {
public:
    explicit AddComponentBrowser(EditorStore& store, QWidget* parent = nullptr);

    /// Shows the entries for an entity (refreshed after each of its changes).
    void showEntity(const EntityPtr& entity);
    QLineEdit* searchField() const { return m_search; }
    /// The entry buttons shown, in order (tests).
    std::vector<QPushButton*> entryButtons() const;
    /// The shown entry with this label, or null.
    QPushButton* entryButton(const QString& label) const;
    /// The category headings shown, in order (tests).
    QStringList categories() const;

private:
    void rebuild();
    void add(const ComponentCatalogueEntry& entry);

    EditorStore& m_store;
    EntityPtr m_entity;
    QLineEdit* m_search = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QLabel* m_nothing = nullptr;
    /// What the list was built from: each shown entry's label and whether it could be used.
    std::vector<std::pair<std::string, bool>> m_shown;
    std::vector<QPushButton*> m_buttons;
    std::vector<QLabel*> m_headings;
};

} // namespace zantu::editor
