#pragma once

#include <QListView>
#include <QPoint>
#include <QStyledItemDelegate>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zantu::editor {

class AssetBrowserModel;
class ThumbnailCache;

/// Paints folder and asset tiles, in the grid (preview above name, caption and source state) or as list rows.
class AssetTileDelegate final : public QStyledItemDelegate {
public:
    AssetTileDelegate(AssetBrowserModel& model, ThumbnailCache& thumbnails, QObject* parent);

    void setGrid(bool grid) { m_grid = grid; }
    bool grid() const { return m_grid; }
    /// The row a drag hovers (highlighted as the drop target), or -1.
    void setDropRow(int row) { m_dropRow = row; }
    /// The tile size of the grid and the row height of the list.
    static QSize gridTileSize() { return {116, 142}; }
    static int listRowHeight() { return 40; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void paintPreview(QPainter* painter, const QRect& box, int row) const;

    AssetBrowserModel& m_model;
    ThumbnailCache& m_thumbnails;
    bool m_grid = true;
    int m_dropRow = -1;
};

/// The browser's collection: tiles in a grid or a list (only the visible ones are painted), with the browser's
/// own selection rules (click, Ctrl toggle, Shift range, marquee after 4 pixels with edge scrolling), tile
/// drags, drops of files, assets and folders, and double-click to open.
class AssetCollectionView final : public QListView {
public:
    /// Pixels the pointer moves before a press on the background becomes a marquee.
    static constexpr int kMarqueeThreshold = 4;
    /// The band along the edges where a marquee scrolls the collection.
    static constexpr int kScrollBand = 38;

    AssetCollectionView(AssetBrowserModel& model, ThumbnailCache& thumbnails, QWidget* parent = nullptr);

    void setGrid(bool grid);
    bool grid() const { return m_delegate->grid(); }

    /// A tile was double-clicked.
    std::function<void(int row)> onOpen;
    /// Something was dropped on a folder (none: the root).
    std::function<void(const QMimeData& data, const std::optional<std::string>& folderId)> onDrop;
    /// Files from the system are being dragged over the collection (true) or left it (false).
    std::function<void(bool hovering)> onFileHover;
    /// Delete was pressed with assets selected.
    std::function<void()> onRemove;
    /// The context menu was asked for at a global position, on a row (-1: the background).
    std::function<void(const QPoint& globalPos, int row)> onContextMenu;

    /// The marquee rectangle in content coordinates while one is active.
    std::optional<QRect> marquee() const;
    /// The scroll step towards an edge for a pointer `depth` pixels into the band: min(18, ceil(depth / 2)).
    static int edgeScrollStep(int depth);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Press { None, Tile, Background };

    QPoint contentPoint(const QPoint& viewportPoint) const;
    void startTileDrag(int row);
    void updateMarquee();
    void autoScroll();
    void endGesture();
    int targetRow(const QPoint& viewportPoint) const;
    std::optional<std::string> targetFolder(int row) const;
    void setDropRow(int row);

    AssetBrowserModel& m_model;
    AssetTileDelegate* m_delegate;
    Press m_press = Press::None;
    int m_pressRow = -1;
    QPoint m_pressPos;
    QPoint m_lastPos;
    QPoint m_marqueeOrigin;
    bool m_marqueeActive = false;
    bool m_selectOnRelease = false;
    std::vector<std::string> m_marqueeBase;
    QTimer m_scrollTimer;
};

} // namespace zantu::editor
