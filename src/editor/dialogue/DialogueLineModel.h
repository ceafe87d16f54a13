#pragma once

#include "shared/types/components/dialogue.h"

#include <QAbstractListModel>

#include <memory>
#include <vector>

namespace zantu::editor {

/// The dialogue editor's line list: one row per line with its number and summary; the start line and the
/// lines nothing leads to are marked. A new box that keeps the same line ids only refreshes the rows whose
/// text or mark changed, so typing in a long conversation never rebuilds the list.
class DialogueLineModel final : public QAbstractListModel {
public:
    /// Whether no path from the start line reaches the row's line (bool).
    static constexpr int UnreachableRole = Qt::UserRole + 1;
    /// Whether the row's line is the start line (bool).
    static constexpr int StartRole = Qt::UserRole + 2;
    /// The row's line id (QString).
    static constexpr int LineIdRole = Qt::UserRole + 3;

    explicit DialogueLineModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    /// Shows a box (null: no lines).
    void setBox(std::shared_ptr<const DialogueBoxComponent> box);
    const DialogueBoxComponent* box() const { return m_box.get(); }

private:
    std::shared_ptr<const DialogueBoxComponent> m_box;
    std::vector<bool> m_unreachable;
};

} // namespace zantu::editor
