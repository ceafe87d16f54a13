/*
 * Paints, measures and handles mouse input for one row of the entity tree. The delegate holds no
 * state per row: it reads the selected, enabled and id roles from the model index on each call.
 * Painting, clicking and tooltips all take the toggle's square from toggleRect, so what is drawn
 * is also what reacts. A press there goes out through the callback, and the row looks different
 * once the model reports the new value.
 */
#include "editor/hierarchy/HierarchyRowDelegate.h"

#include "editor/hierarchy/HierarchyModel.h"
#include "editor/theme/theme.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace zantu::editor {

namespace {

constexpr int kIconSize = 12;
constexpr int kToggleSize = 16;
constexpr int kGap = 6;

// Centres the icon vertically: a row 24 high at top 0 has its centre at 11, so the icon covers 5
// to 16.
QRect iconRect(const QRect& row) {
    return {row.left() + 2, row.center().y() - kIconSize / 2, kIconSize, kIconSize};
}

} // namespace

HierarchyRowDelegate::HierarchyRowDelegate(Toggle toggle, QObject* parent)
    : QStyledItemDelegate(parent), m_toggle(std::move(toggle)) {}

// QRect::right() is the last pixel inside the row. A row 200 wide at left 0 gives 199 - 16 - 4 =
// 179, so the toggle covers 179 to 194.
QRect HierarchyRowDelegate::toggleRect(const QRect& row) {
    return {row.right() - kToggleSize - 4, row.center().y() - kToggleSize / 2, kToggleSize, kToggleSize};
}

QString HierarchyRowDelegate::toggleText(bool enabled) {
    return enabled ? QStringLiteral("Disable entity") : QStringLiteral("Enable entity");
}

QSize HierarchyRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QSize base = QStyledItemDelegate::sizeHint(option, index);
    // The extra width, 12 + 6 + 16 + 8 = 42, equals the 18 on the left and 24 on the right that
    // paint takes from the text.
    return {base.width() + kIconSize + kGap + kToggleSize + 8, std::max(base.height(), 24)};
}

void HierarchyRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const bool selected = index.data(HierarchyModel::SelectedRole).toBool();
    const bool enabled = index.data(HierarchyModel::EnabledRole).toBool();
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);

    // The name as the style draws it, moved right of the icon and kept clear of the toggle.
    QStyleOptionViewItem text = option;
    text.rect = option.rect.adjusted(kIconSize + kGap, 0, -(kToggleSize + 8), 0);
    if (selected) {
        // The base class gets the narrowed rectangle, so the selection colour is filled here
        // across the full row, under icon and toggle too.
        painter->fillRect(option.rect, index.data(Qt::BackgroundRole).value<QColor>());
    }
    QStyledItemDelegate::paint(painter, text, index);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the outline on pixels, which keeps the thin antialiased line
    // sharp.
    const QRectF icon = QRectF(iconRect(option.rect)).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor ink = enabled ? theme::colors::kAccent : theme::colors::kTextDim;
    painter->setPen(QPen(ink, 1.2));
    painter->setBrush(selected ? QBrush(ink) : QBrush(Qt::NoBrush));
    painter->drawRoundedRect(icon, 2.5, 2.5);

    // The toggle shows on hover, on selected rows and always for disabled entities (so they stand out).
    if (hovered || selected || !enabled) {
        const QRect toggle = toggleRect(option.rect);
        painter->setOpacity(enabled ? 0.85 : 0.45);
        theme::icon(QStringLiteral("preview")).paint(painter, toggle);
        if (!enabled) {
            painter->setOpacity(0.9);
            painter->setPen(QPen(theme::colors::kTextDim, 1.6));
            painter->drawLine(toggle.bottomLeft() + QPoint(2, -2), toggle.topRight() + QPoint(-2, 2));
        }
    }
    painter->restore();
}

bool HierarchyRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::LeftButton && toggleRect(option.rect).contains(press->position().toPoint())) {
            // A double-click is swallowed without a second flip, because its first press has
            // already called the toggle.
            if (event->type() == QEvent::MouseButtonPress) {
                m_toggle(index.data(HierarchyModel::EntityIdRole).toString().toStdString(),
                         !index.data(HierarchyModel::EnabledRole).toBool());
            }
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool HierarchyRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip && toggleRect(option.rect).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), toggleText(index.data(HierarchyModel::EnabledRole).toBool()), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void HierarchyRowDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                const QModelIndex&) const {
    // The same insets as the text in paint, so the rename editor lies over the name and leaves
    // icon and toggle visible.
    editor->setGeometry(option.rect.adjusted(kIconSize + kGap, 0, -(kToggleSize + 8), 0));
}

} // namespace zantu::editor
