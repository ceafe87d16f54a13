/*
 * Lays out the hierarchy panel: header buttons, a search field, a row with the scene's name and
 * object count, and the entity tree. User actions become store commands, and the results return by
 * two subscriptions, one in the model for the rows and one here for the scene row and search
 * field. The panel also remembers per scene which rows the user collapsed and replays that after
 * each model reset. Helpers that look up a row, such as startRename, depend on the model having
 * already followed the store.
 */
#include "editor/hierarchy/HierarchyPanel.h"

#include "editor/hierarchy/HierarchyRowDelegate.h"
#include "editor/theme/theme.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace zantu::editor {
namespace {

/// The tree view of the panel: presses select through the store (the view keeps no selection of its own),
/// and dragging starts from a pressed row.
class EntityTree final : public QTreeView {
public:
    using Click = std::function<void(const std::string&, bool)>;
    // Selection is switched off in the view because the model supplies the highlight from the
    // store's ids. Uniform heights let Qt measure a single row, so the rows must all be equally
    // tall. The custom menu policy is what makes the view emit the signal from which the panel
    // opens its menus.
    EntityTree(HierarchyModel* model, Click click, QWidget* parent) : QTreeView(parent), m_click(std::move(click)) {
        setModel(model);
        setHeaderHidden(true);
        setIndentation(16);
        setUniformRowHeights(true);
        setSelectionMode(QAbstractItemView::NoSelection);
        setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
        setDragEnabled(true);
        setAcceptDrops(true);
        setDropIndicatorShown(true);
        setDragDropMode(QAbstractItemView::DragDrop);
        setDefaultDropAction(Qt::MoveAction);
        setContextMenuPolicy(Qt::CustomContextMenu);
        setMouseTracking(true);
        setObjectName(QStringLiteral("hierarchyTree"));
    }

protected:
    // Only a left press selects; for a right press the selection is settled in showEntityMenu. The
    // base class gets the event in every case, the toggle included, since it starts drags and
    // editing and passes events on to the delegate.
    void mousePressEvent(QMouseEvent* event) override {
        const QModelIndex index = indexAt(event->position().toPoint());
        // A press on the enable toggle flips the entity without selecting it.
        const bool onToggle = index.isValid() &&
                              HierarchyRowDelegate::toggleRect(visualRect(index)).contains(event->position().toPoint());
        if (event->button() == Qt::LeftButton && index.isValid() && !onToggle) {
            const auto* model = static_cast<HierarchyModel*>(this->model());
            // Qt reports Cmd as the control modifier and Ctrl as the meta modifier on a Mac, so
            // testing both accepts either key on any platform.
            m_click(model->entityId(index), (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) != 0);
        }
        QTreeView::mousePressEvent(event);
    }

private:
    Click m_click;
};

/// Keys as this platform writes them ("Ctrl+V" here, "⌘V" on a Mac).
QString nativeKeys(const QString& portable) {
    return QKeySequence(portable, QKeySequence::PortableText).toString(QKeySequence::NativeText);
}

QToolButton* headerButton(const QString& iconName, const QString& tip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(theme::icon(iconName));
    button->setToolTip(tip);
    // The button shows just an icon, so screen readers need the tip as its name.
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

HierarchyPanel::HierarchyPanel(EditorStore& store, QWidget* parent) : QWidget(parent), m_store(store) {
    setObjectName(QStringLiteral("hierarchyPanel"));
    // Created first, and so subscribed before the panel: refreshSceneRow reads the model's row
    // count and needs it to reflect the same state.
    m_model = new HierarchyModel(store, this);

    auto* title = new QLabel(QStringLiteral("Hierarchy"), this);
    title->setObjectName(QStringLiteral("panelTitle"));
    auto* duplicate = headerButton(QStringLiteral("duplicate"), QStringLiteral("Duplicate selection"), this);
    auto* remove = headerButton(QStringLiteral("delete"), QStringLiteral("Delete selection"), this);
    auto* text = headerButton(QStringLiteral("text"), QStringLiteral("Create text entity"), this);
    auto* sprite = headerButton(QStringLiteral("add"), QStringLiteral("Create sprite entity"), this);
    connect(duplicate, &QToolButton::clicked, this, [this] { m_store.duplicateSelection(); });
    connect(remove, &QToolButton::clicked, this, [this] { m_store.deleteSelection(); });
    connect(text, &QToolButton::clicked, this, [this] { m_store.createTextEntity("Text", {0, 80}); });
    connect(sprite, &QToolButton::clicked, this, [this] { m_store.createSpriteEntity(std::nullopt, {0, 80}); });
    auto* header = new QHBoxLayout;
    header->addWidget(title, 1);
    for (QToolButton* button : {duplicate, remove, text, sprite})
        header->addWidget(button);

    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(QStringLiteral("Search objects"));
    m_search->setToolTip(nativeKeys(QStringLiteral("Ctrl+K")));
    m_search->setClearButtonEnabled(true);
    m_search->setText(QString::fromStdString(store.getState().searchQuery));
    // textEdited fires for the user's typing and not for setText, so when refreshSceneRow writes
    // the store's query into the field, it is not sent back to the store.
    connect(m_search, &QLineEdit::textEdited, this,
            [this](const QString& query) { m_store.setSearchQuery(query.toStdString()); });

    m_sceneName = new QLabel(this);
    m_sceneName->setObjectName(QStringLiteral("hierarchySceneName"));
    m_sceneCount = new QLabel(this);
    m_sceneCount->setObjectName(QStringLiteral("hierarchySceneCount"));
    auto* sceneRow = new QWidget(this);
    sceneRow->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* sceneLayout = new QHBoxLayout(sceneRow);
    sceneLayout->setContentsMargins(4, 2, 4, 2);
    sceneLayout->addWidget(m_sceneName, 1);
    sceneLayout->addWidget(m_sceneCount);
    connect(sceneRow, &QWidget::customContextMenuRequested, this,
            [this, sceneRow](const QPoint& at) { showSceneMenu(sceneRow->mapToGlobal(at)); });

    m_tree = new EntityTree(
        m_model, [this](const std::string& id, bool subtree) { clickEntity(id, subtree); }, this);
    // The delegate calls back with the entity's id and the enabled state it should get.
    m_tree->setItemDelegate(new HierarchyRowDelegate(
        [this](const std::string& id, bool enable) { m_store.updateEntity(id, {.enabled = enable}); }, m_tree));
    // Runs before the collapsed and expanded signals are connected, but needs the tree and its
    // model to exist.
    restoreExpansion();
    // Rows start expanded; a row the user collapsed stays collapsed when the rows are rebuilt (an edit, a
    // search, another scene and back).
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { restoreExpansion(); });
    connect(m_tree, &QTreeView::collapsed, this, [this](const QModelIndex& index) { rememberExpansion(index, false); });
    connect(m_tree, &QTreeView::expanded, this, [this](const QModelIndex& index) { rememberExpansion(index, true); });
    // The position is relative to the tree's viewport, which is what indexAt expects; the menu
    // needs it in screen coordinates. A click below the rows opens the scene's menu.
    connect(m_tree, &QTreeView::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = m_tree->indexAt(at);
        const QPoint global = m_tree->viewport()->mapToGlobal(at);
        if (index.isValid()) {
            showEntityMenu(global, m_model->entityId(index));
        } else {
            showSceneMenu(global);
        }
    });
    m_empty = new QLabel(QStringLiteral("No matching objects"), this);
    m_empty->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addLayout(header);
    layout->addWidget(m_search);
    layout->addWidget(sceneRow);
    layout->addWidget(m_tree, 1);
    layout->addWidget(m_empty);

    // Comes after all widgets are created, because it writes to the labels, the search field and
    // the empty notice.
    refreshSceneRow();
    // Selects the project and the query, so a mere change of selection does not refresh the scene
    // row.
    m_subscription = ScopedSubscription(subscribeSelector(
        m_store, [](const EditorState& s) { return std::make_tuple(s.project, s.searchQuery); },
        [this](const auto&, const auto&) { refreshSceneRow(); }));
}

// Only collapsed rows are recorded, under the active scene's id, so an entity never seen before
// starts out open. Opening a row again removes its entry.
void HierarchyPanel::rememberExpansion(const QModelIndex& index, bool expanded) {
    // While a search shows its matches every row is open; that is not the user's choice.
    if (m_restoring || !m_store.getState().searchQuery.empty()) {
        return;
    }
    std::unordered_set<std::string>& collapsed = m_collapsed[m_store.getState().project->activeSceneId];
    if (expanded) {
        collapsed.erase(m_model->entityId(index));
    } else {
        collapsed.insert(m_model->entityId(index));
    }
}

// Opens everything and then closes the remembered rows: with A recorded as collapsed, every row
// but A ends up open. During a search nothing is closed, so a match under a collapsed parent stays
// in sight. The flag is raised because collapse() emits the same signal as a user's click, and
// rememberExpansion must ignore it.
void HierarchyPanel::restoreExpansion() {
    m_restoring = true;
    m_tree->expandAll();
    const EditorState& state = m_store.getState();
    if (state.searchQuery.empty()) {
        if (const auto found = m_collapsed.find(state.project->activeSceneId); found != m_collapsed.end()) {
            for (const std::string& id : found->second) {
                const QModelIndex index = m_model->indexOf(id);
                // A remembered entity may be deleted or filtered out; it is skipped here but its
                // entry stays.
                if (index.isValid()) {
                    m_tree->collapse(index);
                }
            }
        }
    }
    m_restoring = false;
}

// An entity without a row counts as not collapsed.
bool HierarchyPanel::isCollapsed(const std::string& entityId) const {
    const QModelIndex index = m_model->indexOf(entityId);
    return index.isValid() && !m_tree->isExpanded(index);
}

QString HierarchyPanel::sceneRowText() const {
    return m_sceneName->text() + QLatin1Char(' ') + m_sceneCount->text();
}

void HierarchyPanel::refreshSceneRow() {
    const EditorState& state = m_store.getState();
    const ScenePtr scene = state.findActiveScene();
    m_sceneName->setText(scene ? QString::fromStdString(scene->name) : QString());
    // Counts all entities of the scene, not the ones a search leaves visible; no scene gives "0
    // objects".
    const auto count = scene ? scene->entities.size() : 0;
    m_sceneCount->setText(count == 1 ? QStringLiteral("1 object") : QStringLiteral("%1 objects").arg(count));
    // Written only when it differs, because setText moves the cursor to the end and would disturb
    // someone typing in the middle of the query.
    if (m_search->text().toStdString() != state.searchQuery)
        m_search->setText(QString::fromStdString(state.searchQuery));
    m_empty->setVisible(m_model->visibleCount() == 0);
}

void HierarchyPanel::clickEntity(const std::string& entityId, bool subtree) {
    if (!subtree) {
        m_store.selectEntity(entityId);
        return;
    }
    const ScenePtr scene = m_store.getState().findActiveScene();
    if (!scene)
        return;
    // The ids come from the scene and not from the rows, so descendants hidden by a search or a
    // collapsed parent are selected too.
    m_store.selectEntities(HierarchyModel::subtree(*scene, entityId), true);
}

// Opens the row's parent and scrolls to the row so that the editor appears in view. An entity
// without a row, for example a new one whose name does not match the current search, is left
// without an editor.
void HierarchyPanel::startRename(const std::string& entityId) {
    const QModelIndex index = m_model->indexOf(entityId);
    if (!index.isValid())
        return;
    m_tree->expand(index.parent());
    m_tree->scrollTo(index);
    m_tree->edit(index);
}

void HierarchyPanel::showEntityMenu(const QPoint& at, const std::string& entityId) {
    const EditorState& state = m_store.getState();
    const bool selected = state.selectedIds && std::find(state.selectedIds->begin(), state.selectedIds->end(),
                                                         entityId) != state.selectedIds->end();
    // A right-click inside the selection keeps it, so Duplicate, Copy and Delete act on all
    // selected entities. With A and B selected, a click on B deletes both, while a click on C
    // first selects C alone.
    if (!selected)
        m_store.selectEntity(entityId);
    // The state is read again because the selection may just have changed. Holding the scene also
    // keeps the raw entity pointer below valid.
    const ScenePtr scene = m_store.getState().findActiveScene();
    const EntityData* entity = scene ? scene->findEntity(entityId) : nullptr;
    if (!entity)
        return;
    // Copied when the menu opens, so the action does what its label says: an entity shown with
    // "Disable" is set to disabled.
    const bool enabled = entity->enabled;
    const bool hasParent = entity->parentId.has_value();
    QMenu menu(this);
    menu.addSection(QString::fromStdString(entity->name));
    menu.addAction(QStringLiteral("Create Empty Child"), this, [this, entityId] {
        m_tree->expand(m_model->indexOf(entityId));
        const std::string child = m_store.createEmptyEntity(entityId);
        // The store returns the new entity's id, and its row must already be in the model for the
        // rename to start.
        startRename(child);
    });
    menu.addAction(QStringLiteral("Create Text Child"), this, [this, entityId] {
        m_store.createTextEntity("Text", {0, 0}, entityId);
    });
    // Text after the tab is shown in the menu's shortcut column; it does not register the key.
    menu.addAction(QStringLiteral("Paste as Child\t") + nativeKeys(QStringLiteral("Ctrl+V")), this,
                   [this, entityId] { m_store.pasteClipboard(entityId); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Rename\t") + nativeKeys(QStringLiteral("F2")), this,
                   [this, entityId] { startRename(entityId); });
    menu.addAction(QStringLiteral("Duplicate\t") + nativeKeys(QStringLiteral("Ctrl+D")), this,
                   [this] { m_store.duplicateSelection(); });
    menu.addAction(QStringLiteral("Copy\t") + nativeKeys(QStringLiteral("Ctrl+C")), this,
                   [this] { m_store.copySelection(); });
    menu.addAction(enabled ? QStringLiteral("Disable") : QStringLiteral("Enable"), this,
                   [this, entityId, enabled] { m_store.updateEntity(entityId, {.enabled = !enabled}); });
    // An entity that is already at the top level has nowhere to move, so the entry is left out.
    if (hasParent) {
        menu.addAction(QStringLiteral("Move to Scene Root"), this,
                       [this, entityId] { m_store.reparentEntity(entityId, std::nullopt); });
    }
    menu.addAction(QStringLiteral("Delete\t") + nativeKeys(QStringLiteral("Del")), this,
                   [this] { m_store.deleteSelection(); });
    // Blocks until the menu closes, so the menu can live on the stack and the chosen action runs
    // while it still exists.
    menu.exec(at);
}

// Serves both the scene row and the empty area of the tree. Its commands pass no parent, unlike
// the child entries of the entity menu.
void HierarchyPanel::showSceneMenu(const QPoint& at) {
    QMenu menu(this);
    menu.addSection(m_sceneName->text());
    menu.addAction(QStringLiteral("Create Empty Object"), this, [this] { startRename(m_store.createEmptyEntity()); });
    menu.addAction(QStringLiteral("Create Text Object"), this, [this] { m_store.createTextEntity("Text", {0, 0}); });
    menu.addAction(QStringLiteral("Paste"), this, [this] { m_store.pasteClipboard(); });
    menu.exec(at);
}

} // namespace zantu::editor
