#pragma once

#include "editor/store/EditorStore.h"
#include "editor/store/StoreSelectors.h"

#include <QAbstractListModel>
#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QListView;
class QToolButton;

namespace zantu::editor {

/// The console's rows: the store's entries whose level is shown and whose "{source} {message}" contains the
/// filter text, ignoring case, in stored order.
class ConsoleModel final : public QAbstractListModel {
public:
    /// The entry's source location ("file:line") when it has one.
    static constexpr int LocationRole = Qt::UserRole + 1;

    explicit ConsoleModel(EditorStore& store, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void setFilter(const QString& text);
    void setLevelShown(ConsoleLevel level, bool shown);
    bool levelShown(ConsoleLevel level) const { return m_shown[static_cast<int>(level)]; }
    /// Every stored entry of a level, shown or not.
    int count(ConsoleLevel level) const { return m_counts[static_cast<int>(level)]; }
    /// The entry of a row.
    const ConsoleEntry* entry(int row) const;
    /// Whether clicking a row with a script location opens it (told in the row's tooltip).
    void setCanOpenLocations(bool canOpen) { m_canOpenLocations = canOpen; }

private:
    void refresh();

    EditorStore& m_store;
    ScopedSubscription m_subscription;
    std::shared_ptr<const ConsoleEntries> m_entries;
    std::vector<const ConsoleEntry*> m_rows;
    QString m_filter;
    std::array<bool, 3> m_shown{true, true, true};
    std::array<int, 3> m_counts{0, 0, 0};
    bool m_canOpenLocations = false;
};

/// The console dock: level toggles with their counts, the filter, Clear, and the list of entries. A row with a
/// script location opens the script at that line through `setOpenLocation`.
class ConsolePanel final : public QWidget {
public:
    using OpenLocation = std::function<void(const ConsoleLocation&)>;

    explicit ConsolePanel(EditorStore& store, QWidget* parent = nullptr);

    ConsoleModel* model() const { return m_model; }
    QLineEdit* filterField() const { return m_filter; }
    QToolButton* levelButton(ConsoleLevel level) const { return m_levels[static_cast<int>(level)]; }
    /// What opening a row's script location does (the script workspace); until set, rows only select.
    void setOpenLocation(OpenLocation open) {
        m_model->setCanOpenLocations(static_cast<bool>(open));
        m_open = std::move(open);
    }

private:
    void refreshCounts();

    EditorStore& m_store;
    ConsoleModel* m_model = nullptr;
    QListView* m_list = nullptr;
    QLineEdit* m_filter = nullptr;
    QLabel* m_empty = nullptr;
    std::array<QToolButton*, 3> m_levels{};
    OpenLocation m_open;
};

} // namespace zantu::editor
