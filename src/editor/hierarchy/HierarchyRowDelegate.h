#pragma once

#include <QStyledItemDelegate>

#include <functional>
#include <string>

namespace zantu::editor {

/// Draws a hierarchy row: the entity icon (filled while the entity is selected), the name, and at the right
/// the enable toggle ("Disable entity" or "Enable entity"), which a press flips through `toggle`.
class HierarchyRowDelegate final : public QStyledItemDelegate {
public:
    /// Asked to flip an entity's `enabled` flag.
    using Toggle = std::function<void(const std::string& entityId, bool enable)>;

    HierarchyRowDelegate(Toggle toggle, QObject* parent = nullptr);

    /// The enable toggle's square inside a row's rectangle (view coordinates).
    static QRect toggleRect(const QRect& row);
    /// The toggle's text for an entity that is (or is not) enabled.
    static QString toggleText(bool enabled);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    Toggle m_toggle;
};

} // namespace zantu::editor
