/*
 * Shows a tileset as a grid of numbered cells. The model holds the tile source and the highlighted
 * index, the delegate reads both back from the model while painting, and the view owns the two and
 * maps points to tiles. The highlight is set from outside through the model, because the view's
 * own selection is switched off. A change of source resets the rows, while a change of highlight
 * repaints at most two cells.
 */
#include "editor/tilemap/TilePalette.h"

#include "editor/theme/theme.h"

#include <QPainter>

#include <algorithm>
#include <utility>

namespace zantu::editor {

TilePaletteModel::TilePaletteModel(QObject* parent) : QAbstractListModel(parent) {}

int TilePaletteModel::rowCount(const QModelIndex& parent) const {
    // The list is flat, so a valid parent, which would be one of the tiles, has no children.
    return parent.isValid() ? 0 : m_source.count();
}

QVariant TilePaletteModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return index.row();
    case Qt::ToolTipRole:
        return QStringLiteral("Tile %1").arg(index.row());
    case Qt::AccessibleTextRole:
        return QStringLiteral("Tile %1").arg(index.row());
    default:
        return {};
    }
}

void TilePaletteModel::setSource(TileSource source) {
    // The frames are compared by value and the picture with its own ==. Skipping an equal source
    // matters because a model reset makes the view lay out again and lose its scroll position.
    const bool same = source.picture == m_source.picture && source.count() == m_source.count() &&
                      source.assetId == m_source.assetId &&
                      std::equal(source.frames.begin(), source.frames.end(), m_source.frames.begin(),
                                 m_source.frames.end(), [](const SpriteFrameRect& a, const SpriteFrameRect& b) {
                                     return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
                                 });
    if (same) {
        return;
    }
    beginResetModel();
    m_source = std::move(source);
    endResetModel();
}

void TilePaletteModel::setSelectedTile(int tile) {
    if (tile == m_selected) {
        return;
    }
    // The new index is stored before the signals go out, so both repaints read the new state: the
    // old cell drops its ring and the new one gains it. Either index may lie outside the present
    // rows and is then skipped.
    const int previous = std::exchange(m_selected, tile);
    for (const int row : {previous, tile}) {
        if (row >= 0 && row < rowCount()) {
            emit dataChanged(index(row), index(row));
        }
    }
}

TilePaletteDelegate::TilePaletteDelegate(const TilePaletteModel& model, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model) {}

QSize TilePaletteDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {kCellSide, kCellSide};
}

void TilePaletteDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const int tile = index.row();
    const QRectF cell = option.rect;
    // Centres the tile in its cell: with a 36-pixel cell and a 32-pixel tile, 2 pixels stay free
    // on each side. The ring needs that margin.
    const QRectF target(cell.center().x() - kTileSide / 2.0, cell.center().y() - kTileSide / 2.0, kTileSide,
                        kTileSide);
    painter->save();
    painter->fillRect(target, theme::colors::kWindow);
    drawTile(*painter, target, m_model.source(), tile);
    // The index sits in the corner on a dark tab, readable over any tile.
    QFont font = painter->font();
    font.setPixelSize(9);
    painter->setFont(font);
    const QString number = QString::number(tile);
    const QFontMetrics metrics(font);
    const QRectF tab(target.right() - metrics.horizontalAdvance(number) - 3, target.bottom() - metrics.height(),
                     metrics.horizontalAdvance(number) + 3, metrics.height());
    painter->fillRect(tab, QColor(0, 0, 0, 150));
    painter->setPen(theme::colors::kText);
    painter->drawText(tab, Qt::AlignCenter, number);
    const bool selected = tile == m_model.selectedTile();
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    if (selected || hovered) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(selected ? theme::colors::kAccent : theme::colors::kTextDim, selected ? 2.0 : 1.0));
        painter->setBrush(Qt::NoBrush);
        // The ring's line runs 1 pixel outside the tile, so a selected tile's 2-pixel pen reaches
        // exactly to the cell's edge and does not spill into the neighbours.
        painter->drawRoundedRect(target.adjusted(-1, -1, 1, 1), 3, 3);
    }
    painter->restore();
}

TilePaletteView::TilePaletteView(QWidget* parent) : QListView(parent), m_model(new TilePaletteModel(this)) {
    setObjectName(QStringLiteral("tilePalette"));
    setAccessibleName(QStringLiteral("Tile Palette"));
    setModel(m_model);
    // The delegate keeps a reference to the model, so the model has to be created first.
    setItemDelegate(new TilePaletteDelegate(*m_model, this));
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    // Every cell has one size, so the layout never asks the delegate; batches keep a huge palette responsive.
    setUniformItemSizes(true);
    setLayoutMode(QListView::Batched);
    setBatchSize(4096);
    setSpacing(0);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setUpdatesEnabled(true);
}

void TilePaletteView::revealTile(int tile) {
    // An index beyond the present rows is ignored, since the selected tile may not exist in this
    // tileset.
    if (tile >= 0 && tile < m_model->rowCount()) {
        scrollTo(m_model->index(tile));
    }
}

int TilePaletteView::tileAt(const QPoint& point) const {
    const QModelIndex index = indexAt(point);
    return index.isValid() ? index.row() : -1;
}

} // namespace zantu::editor
