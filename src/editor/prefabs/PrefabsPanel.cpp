/*
 * Builds the prefab panel: a header with a create button above a stack that shows either the card
 * list or an empty notice. The model supplies the rows and their pictures, the delegate paints
 * each row as a card and catches presses on its delete button, and the panel turns clicks, menu
 * choices and keys into store commands. Nothing here edits the list directly: a command changes
 * the store, the model follows it, and refresh then picks the page and enables the button.
 */
#include "editor/prefabs/PrefabsPanel.h"

#include "editor/theme/theme.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVBoxLayout>

namespace zantu::editor {

namespace {

constexpr int kCardWidth = 148;
constexpr int kCardHeight = 130;
constexpr int kPadding = 8;
constexpr int kDeleteSize = 18;

/// Where a card's parts sit inside its rectangle.
struct CardGeometry {
    QRect card;
    QRect picture;
    QRect name;
    QRect count;
    QRect deleteButton;

    // Painting, hit tests and the name editor all build their rectangles here, so they agree on
    // where the parts are. For a 148 × 130 cell at (0, 0) the card is 142 × 124 at (3, 3), the
    // picture 126 × 74 at (11, 11), the name starts at y 89 and the count at y 105. The count ends
    // at y 118, the last row inside the padding, so a taller part needs a larger kCardHeight.
    explicit CardGeometry(const QRect& cell) {
        card = cell.adjusted(3, 3, -3, -3);
        const QRect inner = card.adjusted(kPadding, kPadding, -kPadding, -kPadding);
        picture = QRect(inner.topLeft(), QSize(inner.width(), PrefabsModel::kThumbnailSize.height()));
        name = QRect(inner.left(), picture.bottom() + 5, inner.width(), 16);
        count = QRect(inner.left(), name.bottom() + 1, inner.width(), 14);
        deleteButton = QRect(card.right() - kDeleteSize - 4, card.top() + 4, kDeleteSize, kDeleteSize);
    }
};

/// Paints a prefab card: the picture in a rounded frame, the name, the object count and, while the pointer is
/// over the card, its delete button. A press on the button deletes the prefab.
class PrefabCardDelegate final : public QStyledItemDelegate {
public:
    PrefabCardDelegate(std::function<void(const std::string&)> remove, QObject* parent)
        : QStyledItemDelegate(parent), m_remove(std::move(remove)) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {kCardWidth, kCardHeight}; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const CardGeometry at(option.rect);
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
        // The view uses one painter for many cards, so pen, font and clip must not leak into the
        // next one.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(selected  ? theme::colors::kAccent
                             : hovered ? theme::colors::kBorder.lighter(140)
                                       : theme::colors::kBorder,
                             1));
        painter->setBrush(hovered ? theme::colors::kRaised.lighter(112) : theme::colors::kRaised);
        // The half-pixel inset puts the one-pixel pen on pixel centres, which keeps the border
        // sharp.
        painter->drawRoundedRect(QRectF(at.card).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);

        QPainterPath frame;
        frame.addRoundedRect(QRectF(at.picture), 5, 5);
        painter->setClipPath(frame);
        painter->fillRect(at.picture, theme::colors::kWindow);
        const QPixmap picture = index.data(Qt::DecorationRole).value<QPixmap>();
        if (!picture.isNull()) {
            // Only the picture's proportions count, not its size. A 132 × 74 picture in the 126 ×
            // 74 frame is drawn at 126 × 70, with the window colour showing above and below.
            const QSize fitted = picture.size().scaled(at.picture.size(), Qt::KeepAspectRatio);
            const QRect target(at.picture.center() - QPoint(fitted.width() / 2, fitted.height() / 2), fitted);
            painter->drawPixmap(target, picture);
        }
        // The clip has to end here: the texts lie below the picture, and the delete button reaches
        // past its top and right edges.
        painter->setClipping(false);

        QFont bold = option.font;
        bold.setWeight(QFont::DemiBold);
        painter->setFont(bold);
        painter->setPen(theme::colors::kText);
        painter->drawText(at.name, Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, at.name.width()));
        painter->setFont(option.font);
        painter->setPen(theme::colors::kTextDim);
        painter->drawText(at.count, Qt::AlignLeft | Qt::AlignVCenter,
                          index.data(PrefabsModel::CountTextRole).toString());

        if (hovered) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(0, 0, 0, 150));
            painter->drawEllipse(at.deleteButton);
            theme::icon(QStringLiteral("delete")).paint(painter, at.deleteButton.adjusted(3, 3, -3, -3));
        }
        painter->restore();
    }

    bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* press = static_cast<QMouseEvent*>(event);
            if (press->button() == Qt::LeftButton &&
                CardGeometry(option.rect).deleteButton.contains(press->position().toPoint())) {
                // The id is copied out of the index before the call, and the index is not used
                // afterwards, because the removal can reset the model's rows.
                m_remove(index.data(PrefabsModel::PrefabIdRole).toString().toStdString());
                // True marks the press as handled by the button; any other press returns false and
                // is left to the view.
                return true;
            }
        }
        return false;
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        // The delete button gets a tooltip of its own; elsewhere on the card the base class shows
        // the model's ToolTipRole text.
        if (event->type() == QEvent::ToolTip && CardGeometry(option.rect).deleteButton.contains(event->pos())) {
            QToolTip::showText(event->globalPos(), QStringLiteral("Delete %1").arg(index.data().toString()), view);
            return true;
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override {
        // The editor covers the name line with a little room around it: a name at (11, 89) of 126
        // × 16 gets an editor at (8, 87) of 132 × 20.
        editor->setGeometry(CardGeometry(option.rect).name.adjusted(-3, -2, 3, 2));
    }

private:
    std::function<void(const std::string&)> m_remove;
};

QLabel* label(const QString& text, const char* objectName, QWidget* parent) {
    auto* widget = new QLabel(text, parent);
    widget->setObjectName(QString::fromLatin1(objectName));
    return widget;
}

} // namespace

PrefabsPanel::PrefabsPanel(EditorStore& store, PrefabThumbnailer thumbnailer, QWidget* parent)
    : QWidget(parent), m_store(store) {
    setObjectName(QStringLiteral("prefabsPanel"));
    m_model = new PrefabsModel(store, std::move(thumbnailer), this);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(label(QStringLiteral("Prefabs"), "panelTitle", this));
    titles->addWidget(label(QStringLiteral("Reusable entity trees"), "hint", this));
    m_fromSelection = new QPushButton(theme::icon(QStringLiteral("add")), QStringLiteral("From selection"), this);
    m_fromSelection->setObjectName(QStringLiteral("fromSelectionButton"));
    m_fromSelection->setToolTip(QStringLiteral("Make a prefab of the selected entity and its children"));
    connect(m_fromSelection, &QPushButton::clicked, this, [this] { m_store.createPrefabFromSelection(); });
    auto* header = new QHBoxLayout;
    header->addLayout(titles, 1);
    header->addWidget(m_fromSelection, 0, Qt::AlignVCenter);

    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("prefabList"));
    m_list->setModel(m_model);
    m_list->setViewMode(QListView::IconMode);
    m_list->setFlow(QListView::LeftToRight);
    m_list->setWrapping(true);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setMovement(QListView::Static);
    m_list->setUniformItemSizes(true);
    m_list->setSpacing(2);
    m_list->setMouseTracking(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Dragging must be enabled after setMovement, because QListView turns it off when the movement
    // is set to Static.
    m_list->setDragEnabled(true);
    m_list->setDragDropMode(QAbstractItemView::DragOnly);
    m_list->setDefaultDropAction(Qt::CopyAction);
    // Only the edit key opens the name editor from the view; a double-click is left free to place
    // the prefab.
    m_list->setEditTriggers(QAbstractItemView::EditKeyPressed);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The view does not take ownership of a delegate, so the list is also passed as its parent and
    // deletes it.
    m_list->setItemDelegate(new PrefabCardDelegate([this](const std::string& id) { remove(id); }, m_list));
    connect(m_list, &QListView::doubleClicked, this,
            [this](const QModelIndex& index) { instantiate(m_model->prefabId(index)); });
    connect(m_list, &QListView::customContextMenuRequested, this,
            [this](const QPoint& at) { showMenu(m_list->viewport()->mapToGlobal(at), m_list->indexAt(at)); });

    m_empty = new QWidget(this);
    auto* emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->addStretch(1);
    auto* emptyTitle = label(QStringLiteral("No prefabs yet"), "emptyTitle", m_empty);
    auto* emptyLine = label(QStringLiteral("Select an object tree and choose From selection."), "emptyLine", m_empty);
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyLine->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(emptyTitle);
    emptyLayout->addWidget(emptyLine);
    emptyLayout->addStretch(2);

    m_pages = new QStackedWidget(this);
    m_pages->addWidget(m_list);
    m_pages->addWidget(m_empty);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 6);
    layout->setSpacing(6);
    layout->addLayout(header);
    layout->addWidget(m_pages, 1);

    // The model is created, and so subscribed, before this subscription. refresh asks the model
    // for its row count, so the model must have followed a change before refresh runs.
    m_subscription = ScopedSubscription(subscribeSelector(
        m_store, [](const EditorState& s) { return std::make_pair(s.project->prefabs.size(), s.selectedIds); },
        [this](const auto&, const auto&) { refresh(); }));
    refresh();
}

void PrefabsPanel::refresh() {
    const EditorState& state = m_store.getState();
    // The selection pointer may be null, which counts as nothing selected.
    m_fromSelection->setEnabled(state.selectedIds && !state.selectedIds->empty() &&
                                state.playMode == PlayMode::Editing);
    m_pages->setCurrentWidget(m_model->rowCount() == 0 ? m_empty : static_cast<QWidget*>(m_list));
}

bool PrefabsPanel::showsEmptyNotice() const {
    return m_pages->currentWidget() == m_empty;
}

void PrefabsPanel::instantiate(const std::string& prefabId) {
    // The model answers an invalid index with an empty id, so a double-click that hits no prefab
    // ends here.
    if (!prefabId.empty()) {
        m_store.instantiatePrefab(prefabId, Vector2{0, 80});
    }
}

void PrefabsPanel::remove(const std::string& prefabId) {
    m_store.deletePrefab(prefabId);
}

void PrefabsPanel::startRename(const std::string& prefabId) {
    // The row is looked up by id at the moment of use, since it may have moved or gone after the
    // menu was opened; an unknown id does nothing.
    const QModelIndex index = m_model->indexOf(prefabId);
    if (index.isValid()) {
        m_list->setCurrentIndex(index);
        m_list->edit(index);
    }
}

void PrefabsPanel::showMenu(const QPoint& at, const QModelIndex& index) {
    QMenu menu(this);
    if (!index.isValid()) {
        QAction* create =
            menu.addAction(QStringLiteral("From selection"), this, [this] { m_store.createPrefabFromSelection(); });
        // The entry copies the header button's state, so both offer the command under the same
        // conditions.
        create->setEnabled(m_fromSelection->isEnabled());
        menu.exec(at);
        return;
    }
    // The menu runs its own event loop, during which the rows can change. The actions therefore
    // capture the id by value and not the index.
    const std::string id = m_model->prefabId(index);
    const QString name = index.data().toString();
    menu.addSection(name);
    menu.addAction(QStringLiteral("Place in Scene"), this, [this, id] { instantiate(id); });
    menu.addAction(QStringLiteral("Rename"), QKeySequence(Qt::Key_F2), this, [this, id] { startRename(id); });
    menu.addSeparator();
    menu.addAction(theme::icon(QStringLiteral("delete")), QStringLiteral("Delete %1").arg(name), this,
                   [this, id] { remove(id); });
    menu.exec(at);
}

} // namespace zantu::editor
