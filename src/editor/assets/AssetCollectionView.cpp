/*
 * Shows the browser's folders and assets as tiles in a grid or a list, and turns mouse, keyboard
 * and drag events into selection edits and callbacks. The delegate paints a tile from the model's
 * roles and the thumbnail cache, while the view handles the gestures. Selection lives in the
 * model, not in Qt's selection model, so presses, the marquee and the keys change it through
 * editSelection. A left press sets the gesture state, moves turn it into a tile drag or a marquee,
 * and endGesture clears it. Opening, removing, menus and drops are handed to callbacks, which may
 * be unset.
 */
#include "editor/assets/AssetCollectionView.h"

#include "editor/assets/AssetBrowserModel.h"
#include "editor/assets/ThumbnailCache.h"
#include "editor/assets/assetDrag.h"
#include "editor/theme/theme.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace zantu::editor {
namespace {

namespace colors = theme::colors;

const QColor kFrameMark{0x6f, 0xb3, 0xe8};
const QColor kChangedMark{0xf0, 0xb4, 0x5a};

// The order of the tests is the priority: a missing asset that also has a changed source gets the
// danger colour. An invalid QColor means there is no mark, so callers test isValid().
QColor markOf(const AssetData& asset) {
    if (asset.missing.value_or(false)) {
        return colors::kDanger;
    }
    if (asset.sourceChanged.value_or(false)) {
        return kChangedMark;
    }
    return asset.type == "sprite-frame" ? kFrameMark : QColor();
}

void paintChecker(QPainter* painter, const QRect& box) {
    painter->fillRect(box, QColor(0x22, 0x29, 0x25));
    const int cell = 8;
    for (int y = box.top(); y < box.bottom(); y += cell) {
        // Odd rows start one cell to the right, which makes the pattern alternate: row 0 fills x
        // offsets 0, 16, 32 and row 1 fills 8, 24, 40. Cells that reach past the box are clipped,
        // so a 76 pixel box ends in a 4 pixel strip.
        for (int x = box.left() + ((y - box.top()) / cell % 2) * cell; x < box.right(); x += 2 * cell) {
            painter->fillRect(QRect(x, y, cell, cell).intersected(box), QColor(0x2a, 0x32, 0x2d));
        }
    }
}

} // namespace

// ---- Tiles ----------------------------------------------------------------------------------------------

AssetTileDelegate::AssetTileDelegate(AssetBrowserModel& model, ThumbnailCache& thumbnails, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model), m_thumbnails(thumbnails) {}

// Grid tiles have one fixed size. A list row takes its width from the option's rect, with a floor
// of 200, so it has to be laid out again when the view is resized.
QSize AssetTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return m_grid ? gridTileSize() : QSize(std::max(200, option.rect.width()), listRowHeight());
}

// Folders return early because their item has no asset to dereference. For an asset, a null
// picture, whether the kind has none or the cache has none to give yet, falls back to the kind's
// icon; the thumbnailReady signal repaints the tile later.
void AssetTileDelegate::paintPreview(QPainter* painter, const QRect& box, int row) const {
    const AssetBrowserItem& item = m_model.item(row);
    if (item.isFolder()) {
        ThumbnailCache::folderIcon().paint(painter, box);
        return;
    }
    const AssetData& asset = *item.asset;
    const AssetPtr sheet = m_model.sheetOf(asset);
    QPixmap picture;
    if (ThumbnailCache::hasPicture(asset, sheet.get())) {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // The cache is asked for device pixels, so the picture stays sharp on scaled screens: a 76
        // pixel box at ratio 1.5 requests 114. Setting the ratio afterwards makes those 114 pixels
        // draw as 76 again.
        picture = m_thumbnails.thumbnail(item.asset, sheet, static_cast<int>(std::ceil(box.width() * ratio)));
        picture.setDevicePixelRatio(ratio);
    }
    if (picture.isNull()) {
        const int side = std::min(box.width(), box.height()) * 3 / 4;
        const QRect iconBox(box.center() - QPoint(side / 2, side / 2), QSize(side, side));
        ThumbnailCache::kindIcon(asset.type).paint(painter, iconBox);
    } else {
        // The checker goes down first so that transparent parts of the picture show up as such.
        paintChecker(painter, box);
        const QSizeF size = picture.deviceIndependentSize();
        const QPointF at(box.x() + (box.width() - size.width()) / 2, box.y() + (box.height() - size.height()) / 2);
        painter->drawPixmap(at, picture);
    }
    if (const QColor mark = markOf(asset); mark.isValid()) {
        painter->setPen(QPen(mark, 1.5, asset.type == "sprite-frame" ? Qt::DashLine : Qt::SolidLine));
        painter->setBrush(Qt::NoBrush);
        // The inset is half the 1.5 pen width, which keeps the whole stroke inside the box.
        painter->drawRect(QRectF(box).adjusted(0.75, 0.75, -0.75, -0.75));
    }
}

// Paints the background, then the preview and up to three texts, elided to their boxes. Selection
// is read from the model's role because the view runs with NoSelection, so the option's state
// would not report it.
void AssetTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int row = index.row();
    const AssetBrowserItem& item = m_model.item(row);
    const bool selected = index.data(AssetBrowserModel::SelectedRole).toBool();
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    // Paired with the restore at the end, so that pens, fonts and hints set for one tile do not
    // leak into the next.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect tile = option.rect.adjusted(3, 3, -3, -3);
    if (selected || hovered || row == m_dropRow) {
        QColor fill = selected ? colors::kAccent : colors::kRaised;
        // A selected tile gets a translucent accent and a merely hovered one an opaque raised
        // fill. The drop target keeps either fill but takes the thicker accent outline.
        fill.setAlpha(selected ? 46 : 255);
        painter->setPen(row == m_dropRow ? QPen(colors::kAccent, 1.5)
                                         : QPen(selected ? colors::kAccent : colors::kBorder, 1));
        painter->setBrush(fill);
        painter->drawRoundedRect(QRectF(tile).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
    const QString name = index.data(Qt::DisplayRole).toString();
    const QString caption = index.data(AssetBrowserModel::CaptionRole).toString();
    const QString external = index.data(AssetBrowserModel::ExternalRole).toString();
    // A folder has no asset to take a mark from; its invalid colour makes the external text fall
    // back to the dim one.
    const QColor externalColor = item.isFolder() ? QColor() : markOf(*item.asset);
    QFont small = option.font;
    // The floor keeps captions readable with small fonts: 12 points give 10.5, while 8 would give
    // 6.5 and is raised to 7.
    small.setPointSizeF(std::max(7.0, option.font.pointSizeF() - 1.5));
    const QFontMetrics nameMetrics(option.font);
    const QFontMetrics smallMetrics(small);
    if (m_grid) {
        const int side = 76;
        const QRect preview(tile.x() + (tile.width() - side) / 2, tile.y() + 6, side, side);
        paintPreview(painter, preview, row);
        QRect text(tile.x() + 4, preview.bottom() + 5, tile.width() - 8, nameMetrics.height());
        painter->setPen(colors::kText);
        painter->setFont(option.font);
        painter->drawText(text, Qt::AlignHCenter | Qt::AlignVCenter,
                          nameMetrics.elidedText(name, Qt::ElideMiddle, text.width()));
        painter->setFont(small);
        text = QRect(text.x(), text.bottom() + 1, text.width(), smallMetrics.height());
        painter->setPen(colors::kTextDim);
        painter->drawText(text, Qt::AlignHCenter | Qt::AlignVCenter,
                          smallMetrics.elidedText(caption, Qt::ElideRight, text.width()));
        if (!external.isEmpty()) {
            // Reuses the caption's box, moved down by one small line.
            text.translate(0, smallMetrics.height());
            painter->setPen(externalColor.isValid() ? externalColor : colors::kTextDim);
            painter->drawText(text, Qt::AlignHCenter | Qt::AlignVCenter,
                              smallMetrics.elidedText(external, Qt::ElideMiddle, text.width()));
        }
    } else {
        const int side = tile.height() - 6;
        const QRect preview(tile.x() + 6, tile.y() + 3, side, side);
        paintPreview(painter, preview, row);
        const int left = preview.right() + 10;
        // Caption and external text have capped widths and the name gets the rest. In a tile 800
        // wide the caption takes 180 (a quarter would be 200) and the external text 266; in one
        // 400 wide they take 100 and 133. The 16 taken off the name's width covers the two 8 pixel
        // gaps.
        const int captionWidth = std::min(180, tile.width() / 4);
        const int externalWidth = external.isEmpty() ? 0 : std::min(320, tile.width() / 3);
        const QRect nameBox(left, tile.y(), tile.right() - left - captionWidth - externalWidth - 16, tile.height());
        painter->setPen(colors::kText);
        painter->setFont(option.font);
        painter->drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
                          nameMetrics.elidedText(name, Qt::ElideMiddle, nameBox.width()));
        painter->setFont(small);
        painter->setPen(colors::kTextDim);
        const QRect captionBox(nameBox.right() + 8, tile.y(), captionWidth, tile.height());
        painter->drawText(captionBox, Qt::AlignLeft | Qt::AlignVCenter,
                          smallMetrics.elidedText(caption, Qt::ElideRight, captionBox.width()));
        if (!external.isEmpty()) {
            const QRect externalBox(captionBox.right() + 8, tile.y(), externalWidth, tile.height());
            painter->setPen(externalColor.isValid() ? externalColor : colors::kTextDim);
            painter->drawText(externalBox, Qt::AlignLeft | Qt::AlignVCenter,
                              smallMetrics.elidedText(external, Qt::ElideMiddle, externalBox.width()));
        }
    }
    painter->restore();
}

// ---- The collection -------------------------------------------------------------------------------------

AssetCollectionView::AssetCollectionView(AssetBrowserModel& model, ThumbnailCache& thumbnails, QWidget* parent)
    : QListView(parent), m_model(model), m_delegate(new AssetTileDelegate(model, thumbnails, this)) {
    setObjectName(QStringLiteral("assetCollection"));
    setModel(&model);
    setItemDelegate(m_delegate);
    // Qt's own selection and drag handling are switched off because the event handlers below do
    // both. Drop acceptance is turned on after the drag mode, since setting that mode changes it.
    setSelectionMode(QAbstractItemView::NoSelection);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setGrid(true);
    // About 60 ticks a second; with the 18 pixel cap of edgeScrollStep that limits scrolling to
    // roughly 1100 pixels a second.
    m_scrollTimer.setInterval(16);
    connect(&m_scrollTimer, &QTimer::timeout, this, [this] { autoScroll(); });
    connect(&thumbnails, &ThumbnailCache::thumbnailReady, this, [this](const QString& id) {
        // The row is looked up when the signal arrives, because the listing may have changed since
        // the thumbnail was requested. An asset that is not listed gives a negative row and needs
        // no repaint.
        const int row = m_model.rowOf(id.toStdString());
        if (row >= 0) {
            viewport()->update(visualRect(m_model.index(row)));
        }
    });
}

// Switches both the delegate and the layout. The delegate goes first so that sizeHint already
// answers for the new mode when the items are laid out, and setViewMode precedes the other layout
// properties because it resets them.
void AssetCollectionView::setGrid(bool grid) {
    m_delegate->setGrid(grid);
    if (grid) {
        setViewMode(QListView::IconMode);
        setFlow(QListView::LeftToRight);
        setWrapping(true);
        setResizeMode(QListView::Adjust);
        setMovement(QListView::Static);
        setGridSize(AssetTileDelegate::gridTileSize());
        setSpacing(0);
    } else {
        setViewMode(QListView::ListMode);
        setFlow(QListView::TopToBottom);
        setWrapping(false);
        // An invalid size removes the fixed cells of the grid, so rows are sized by the delegate's
        // sizeHint again.
        setGridSize(QSize());
        setSpacing(0);
    }
    // The view modes reset drop acceptance (a static layout turns it off); the browser takes drops always.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    doItemsLayout();
    viewport()->update();
}

// Converts to content coordinates, which stay with the tiles while scrolling: with the view
// scrolled down by 100, viewport y 40 becomes 140.
QPoint AssetCollectionView::contentPoint(const QPoint& viewportPoint) const {
    return viewportPoint + QPoint(horizontalOffset(), verticalOffset());
}

// Half the depth, rounded up so that even depth 1 moves by a pixel, and capped: 7 gives 4, 36
// gives 18, and 100 still gives 18.
int AssetCollectionView::edgeScrollStep(int depth) {
    return std::min(18, static_cast<int>(std::ceil(depth / 2.0)));
}

std::optional<QRect> AssetCollectionView::marquee() const {
    if (!m_marqueeActive) {
        return std::nullopt;
    }
    // The origin is stored in content coordinates but the pointer in viewport ones, so scrolling
    // under a still pointer stretches the rectangle. Normalizing allows drags up or to the left.
    return QRect(m_marqueeOrigin, contentPoint(m_lastPos)).normalized();
}

// Starts a gesture without calling QListView, whose own press handling would compete with it.
// Buttons other than the left one only move the focus here.
void AssetCollectionView::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint pos = event->position().toPoint();
    m_pressPos = m_lastPos = pos;
    m_pressRow = indexAt(pos).row();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool toggle = mods.testFlag(Qt::ControlModifier) || mods.testFlag(Qt::MetaModifier);
    const bool range = mods.testFlag(Qt::ShiftModifier);
    if (m_pressRow < 0) {
        m_press = Press::Background;
        m_marqueeOrigin = contentPoint(pos);
        m_marqueeActive = false;
        if (!toggle && !range) {
            m_model.editSelection([](AssetSelection& s) { s.set({}); });
        }
        // Taken after the possible clearing above: a plain press starts the marquee from nothing,
        // while one with Ctrl, Meta or Shift adds to what was selected.
        m_marqueeBase = m_model.selection().ids();
        return;
    }
    // Set before the folder check, so a folder can be dragged although pressing it leaves the
    // selection alone.
    m_press = Press::Tile;
    const AssetBrowserItem& item = m_model.item(m_pressRow);
    if (item.isFolder()) {
        return;
    }
    // A plain press on a selected tile may start a drag of the whole selection, so it narrows the
    // selection to that tile only on release.
    m_selectOnRelease = !toggle && !range && m_model.selection().contains(item.id());
    if (!m_selectOnRelease) {
        const std::vector<std::string> listed = m_model.listedAssetIds();
        const std::string id = item.id();
        m_model.editSelection([&](AssetSelection& s) { s.click(id, toggle, range, listed); });
    }
}

// Without a gesture the move goes to QListView, which keeps hover working. Otherwise a tile press
// becomes a drag once it passes the system's drag distance, and a background press becomes a
// marquee past its own threshold, so a slightly shaky click does neither.
void AssetCollectionView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (m_press == Press::None || !event->buttons().testFlag(Qt::LeftButton)) {
        QListView::mouseMoveEvent(event);
        return;
    }
    m_lastPos = pos;
    if (m_press == Press::Tile) {
        if ((pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance() && m_pressRow >= 0) {
            // The row is saved because endGesture resets it. The gesture must end before the drag,
            // which runs its own event loop: a pending narrowing or press state would otherwise
            // outlive it.
            const int row = m_pressRow;
            endGesture();
            startTileDrag(row);
        }
        return;
    }
    if (!m_marqueeActive && (pos - m_pressPos).manhattanLength() >= kMarqueeThreshold) {
        m_marqueeActive = true;
        m_scrollTimer.start();
    }
    if (m_marqueeActive) {
        updateMarquee();
    }
}

// Completes the narrowing that the press put off. The row is checked against the current count
// because the listing can shrink between press and release.
void AssetCollectionView::mouseReleaseEvent(QMouseEvent* event) {
    if (m_press == Press::Tile && m_selectOnRelease && m_pressRow >= 0 && m_pressRow < m_model.rowCount()) {
        const std::vector<std::string> listed = m_model.listedAssetIds();
        const std::string id = m_model.item(m_pressRow).id();
        m_model.editSelection([&](AssetSelection& s) { s.click(id, false, false, listed); });
    }
    endGesture();
    QListView::mouseReleaseEvent(event);
}

// Returns to the idle state. m_pressPos is left as it is, since startTileDrag still needs it for
// the hot spot.
void AssetCollectionView::endGesture() {
    const bool hadMarquee = m_marqueeActive;
    m_press = Press::None;
    m_pressRow = -1;
    m_selectOnRelease = false;
    m_marqueeActive = false;
    m_scrollTimer.stop();
    if (hadMarquee) {
        viewport()->update();
    }
}

// Rebuilds the selection from the base on each call, so tiles the rectangle no longer touches drop
// out again. With base {a}, covering b gives {a, b}, and pulling back gives {a}. Folders are
// skipped and ids already in the base are not repeated. A marquee must be active, because the
// optional is dereferenced unchecked.
void AssetCollectionView::updateMarquee() {
    const QRect area = *marquee();
    std::vector<std::string> ids = m_marqueeBase;
    const QPoint offset(horizontalOffset(), verticalOffset());
    for (int row = 0; row < m_model.rowCount(); ++row) {
        const AssetBrowserItem& item = m_model.item(row);
        if (item.isFolder()) {
            continue;
        }
        // visualRect is in viewport coordinates and the marquee in content ones, so the box is
        // shifted before they are compared.
        const QRect box = visualRect(m_model.index(row)).translated(offset);
        if (box.intersects(area) && std::find(ids.begin(), ids.end(), item.id()) == ids.end()) {
            ids.push_back(item.id());
        }
    }
    m_model.editSelection([&ids](AssetSelection& s) { s.set(std::move(ids)); });
    viewport()->update();
}

// Runs on the timer, so scrolling goes on while the pointer rests near an edge. The step grows
// with the depth into the band: 10 pixels past its inner border scroll by 5 a tick. In between the
// bands the timer keeps running but does nothing.
void AssetCollectionView::autoScroll() {
    if (!m_marqueeActive) {
        m_scrollTimer.stop();
        return;
    }
    const QRect area = viewport()->rect();
    int dy = 0;
    if (m_lastPos.y() < area.top() + kScrollBand) {
        dy = -edgeScrollStep(area.top() + kScrollBand - m_lastPos.y());
    } else if (m_lastPos.y() > area.bottom() - kScrollBand) {
        dy = edgeScrollStep(m_lastPos.y() - (area.bottom() - kScrollBand));
    }
    if (dy == 0) {
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    const int before = bar->value();
    bar->setValue(before + dy);
    // The bar clamps its value, so at either end nothing moves and the selection need not be
    // rebuilt. When it did move, other tiles lie under the rectangle although no mouse event came.
    if (bar->value() != before) {
        updateMarquee();
    }
}

// Dragging a selected asset takes the whole selection along, with the grabbed id passed
// separately; an unselected asset or a folder goes alone. The call does not return until the drag
// is over.
void AssetCollectionView::startTileDrag(int row) {
    const AssetBrowserItem& item = m_model.item(row);
    auto* drag = new QDrag(this);
    if (item.isFolder()) {
        drag->setMimeData(makeFolderDragData(item.id()));
    } else {
        const std::string id = item.id();
        const std::vector<std::string> ids =
            m_model.selection().contains(id) ? m_model.selection().ids() : std::vector<std::string>{id};
        drag->setMimeData(makeAssetDragData(ids, id));
    }
    const QRect box = visualRect(m_model.index(row));
    // Allocated in device pixels and painted in logical ones, so the dragged picture is as sharp
    // as the tile.
    QPixmap picture(box.size() * devicePixelRatioF());
    picture.setDevicePixelRatio(devicePixelRatioF());
    picture.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the drag.
        QPainter painter(&picture);
        painter.setOpacity(0.85);
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = QRect(QPoint(0, 0), box.size());
        m_delegate->paint(&painter, option, m_model.index(row));
    }
    drag->setPixmap(picture);
    // Both points are in viewport coordinates; their difference keeps the tile under the pointer
    // at the spot where it was grabbed.
    drag->setHotSpot(m_pressPos - box.topLeft());
    drag->exec(Qt::MoveAction | Qt::CopyAction | Qt::LinkAction, Qt::MoveAction);
}

// Qt sends this in place of the second press, so no gesture starts and the second release has
// nothing left to narrow.
void AssetCollectionView::mouseDoubleClickEvent(QMouseEvent* event) {
    const int row = indexAt(event->position().toPoint()).row();
    if (event->button() == Qt::LeftButton && row >= 0 && onOpen) {
        onOpen(row);
    }
}

void AssetCollectionView::contextMenuEvent(QContextMenuEvent* event) {
    // Over the background the index is invalid and its row is -1, which the callback receives as
    // is.
    const int row = indexAt(event->pos()).row();
    if (onContextMenu) {
        onContextMenu(event->globalPos(), row);
    }
}

// Delete and Backspace are consumed whenever something is selected, even with no callback set.
// Select All takes the listed assets, without folders, and Enter opens only a selection of exactly
// one. Other keys go to QListView.
void AssetCollectionView::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && !m_model.selection().empty()) {
        if (onRemove) {
            onRemove();
        }
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        std::vector<std::string> all = m_model.listedAssetIds();
        m_model.editSelection([&all](AssetSelection& s) { s.set(std::move(all)); });
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_model.selection().size() == 1 &&
        onOpen) {
        onOpen(m_model.rowOf(m_model.selection().ids().front()));
        return;
    }
    QListView::keyPressEvent(event);
}

// Only folder tiles are targets of their own. Over an asset tile the result is -1, as over the
// background, and targetFolder turns that into the folder being shown.
int AssetCollectionView::targetRow(const QPoint& viewportPoint) const {
    const int row = indexAt(viewportPoint).row();
    return row >= 0 && m_model.item(row).isFolder() ? row : -1;
}

std::optional<std::string> AssetCollectionView::targetFolder(int row) const {
    return row >= 0 ? std::optional(m_model.item(row).id()) : m_model.folder();
}

void AssetCollectionView::setDropRow(int row) {
    m_delegate->setDropRow(row);
    viewport()->update();
}

// Takes local files, dragged assets or a dragged folder, and refuses anything else. Only files
// raise the file hover notice.
void AssetCollectionView::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* data = event->mimeData();
    const bool files = hasLocalFiles(*data);
    if (!files && draggedAssetIds(*data).empty() && !draggedFolderId(*data)) {
        event->ignore();
        return;
    }
    if (files && onFileHover) {
        onFileHover(true);
    }
    event->acceptProposedAction();
}

void AssetCollectionView::dragMoveEvent(QDragMoveEvent* event) {
    // The payload is not checked again here, since dragEnterEvent has already filtered it.
    setDropRow(targetRow(event->position().toPoint()));
    event->acceptProposedAction();
}

void AssetCollectionView::dragLeaveEvent(QDragLeaveEvent* event) {
    setDropRow(-1);
    if (onFileHover) {
        onFileHover(false);
    }
    event->accept();
}

void AssetCollectionView::dropEvent(QDropEvent* event) {
    // Qt sends no leave event after a drop, so the highlight and the file hover are cleared here
    // too. The callback comes last, when the view is back in its resting state.
    const std::optional<std::string> folder = targetFolder(targetRow(event->position().toPoint()));
    setDropRow(-1);
    if (onFileHover) {
        onFileHover(false);
    }
    event->acceptProposedAction();
    if (onDrop) {
        onDrop(*event->mimeData(), folder);
    }
}

void AssetCollectionView::paintEvent(QPaintEvent* event) {
    // The tiles are painted first so that the translucent marquee lies over them; it is shifted
    // from content back to viewport coordinates.
    QListView::paintEvent(event);
    if (const std::optional<QRect> area = marquee()) {
        QPainter painter(viewport());
        QColor fill = theme::colors::kAccent;
        fill.setAlpha(40);
        painter.setPen(QPen(theme::colors::kAccent, 1));
        painter.setBrush(fill);
        painter.drawRect(area->translated(-horizontalOffset(), -verticalOffset()));
    }
}

void AssetCollectionView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // List rows take their width from the view and need a new layout. Grid cells are fixed, and
    // the Adjust resize mode reflows them.
    if (!grid()) {
        doItemsLayout();
    }
}

} // namespace zantu::editor
