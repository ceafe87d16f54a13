#pragma once

#include "editor/prefabs/PrefabsModel.h"

#include <QWidget>

class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;

namespace zantu::editor {

/// The Prefabs dock: "Prefabs" with "Reusable entity trees" and "From selection" (a prefab of the first
/// selected entity's tree), then one card per prefab: its picture, its name and its object count, with a
/// delete button. A double-click places a copy at (0, 80); a card dragged into the scene view places a copy
/// where it is dropped; F2 or the card's menu renames it. Every change is a store command, so each one is an
/// undo step. Deleting a prefab leaves its instances and other references to it as they are.
class PrefabsPanel final : public QWidget {
public:
    explicit PrefabsPanel(EditorStore& store, PrefabThumbnailer thumbnailer = {}, QWidget* parent = nullptr);

    PrefabsModel* model() const { return m_model; }
    QListView* list() const { return m_list; }
    QPushButton* fromSelectionButton() const { return m_fromSelection; }
    /// Whether the "No prefabs yet" notice shows instead of the cards.
    bool showsEmptyNotice() const;

    /// What a double-click on a card does.
    void instantiate(const std::string& prefabId);
    /// What a card's delete button does.
    void remove(const std::string& prefabId);
    /// Opens the name editor of a card.
    void startRename(const std::string& prefabId);

private:
    void refresh();
    void showMenu(const QPoint& at, const QModelIndex& index);

    EditorStore& m_store;
    ScopedSubscription m_subscription;
    PrefabsModel* m_model = nullptr;
    QListView* m_list = nullptr;
    QPushButton* m_fromSelection = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_empty = nullptr;
};

} // namespace zantu::editor
