#pragma once

#include "editor/tilemap/tilesetPicture.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

namespace zantu::editor {

/// The tiles of a palette as list rows: one row per tile index, however many the tileset holds. Rows are
/// only numbers; the delegate draws each visible one from the shared tileset picture, so a palette of a
/// quarter of a million tiles costs no more to open than one of ten.
class TilePaletteModel final : public QAbstractListModel {
public:
    explicit TilePaletteModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    /// Shows another tileset; the rows are reset only when the tiles differ.
    void setSource(TileSource source);
    const TileSource& source() const { return m_source; }
    /// Highlights a tile (the store's `selectedTile`).
    void setSelectedTile(int tile);
    int selectedTile() const { return m_selected; }

private:
    TileSource m_source;
    int m_selected = 0;
};

/// Paints one palette tile: the tile's frame filling a 32 × 32 square, its index, and a ring when selected.
class TilePaletteDelegate final : public QStyledItemDelegate {
public:
    /// The drawn tile's side and the cell around it.
    static constexpr int kTileSide = 32;
    static constexpr int kCellSide = 36;

    explicit TilePaletteDelegate(const TilePaletteModel& model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const TilePaletteModel& m_model;
};

/// The "Tile Palette": a wrapping grid of equal cells laid out in batches, so only what is on screen is
/// measured and drawn. A press picks a tile.
class TilePaletteView final : public QListView {
public:
    explicit TilePaletteView(QWidget* parent = nullptr);

    TilePaletteModel* paletteModel() const { return m_model; }
    /// Scrolls so a tile is visible.
    void revealTile(int tile);
    /// The tile shown at a point of the viewport, or -1.
    int tileAt(const QPoint& point) const;

private:
    TilePaletteModel* m_model;
};

} // namespace zantu::editor
