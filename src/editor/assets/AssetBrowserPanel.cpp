/*
 * Builds the asset browser around an AssetBrowserModel: kind list, breadcrumb, filter box,
 * buttons, and a stack that shows either the tile view or an empty-state page. User actions change
 * the model's location or selection, or call the store. Model changes come back through the
 * onChanged callback to refresh, which brings the widgets in line with the model and rebuilds the
 * breadcrumb if needed. Optional hooks replace the built-in file picker and script prompt and open
 * the script and animation workspaces. Drops on the view, the empty page and the breadcrumb all
 * pass through one method.
 */
#include "editor/assets/AssetBrowserPanel.h"

#include "editor/assets/AssetCollectionView.h"
#include "editor/assets/AssetDialogs.h"
#include "editor/assets/SpriteImportDialog.h"
#include "editor/assets/ThumbnailCache.h"
#include "editor/assets/assetDrag.h"
#include "editor/theme/theme.h"
#include "engine/assets/assetCommands.h"
#include "engine/assets/assetFolders.h"
#include "scripts/compiler/scriptTemplates.h"

#include <QDragEnterEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zantu::editor {
namespace {

// Carries a breadcrumb entry's folder id from rebuildBreadcrumb to eventFilter; an empty value
// means the root.
constexpr const char* kFolderProperty = "folderId";
constexpr const char* kFileFilter = "Assets (*.png *.jpg *.jpeg *.webp *.json *.mp3 *.wav *.ogg *.ttf *.otf *.woff "
                                    "*.woff2 *.ts *.tsx);;All files (*)";

// The dropping rules match a dynamic property that repolish switches. The usual border is
// transparent but already 1px wide, so the highlight does not shift the contents.
const char* kPanelStyle = R"(
#assetKinds { background: #131815; border: none; border-right: 1px solid #222a25; outline: 0; }
#assetKinds::item { padding: 6px 12px; border-radius: 5px; margin: 1px 6px; }
#assetKinds::item:selected { background: #233024; color: #c8f5a8; }
#assetCollection { background: #121613; border: 1px solid transparent; }
#assetCollection[dropping="true"], #assetEmpty[dropping="true"] { border: 1px dashed #9fe870; background: #16201a; }
#assetEmpty { background: #121613; border: 1px solid transparent; }
#assetEmptyTitle { font-size: 12pt; font-weight: 600; }
#assetEmptyLine { color: #8a968e; }
QToolButton#breadcrumbEntry { border: 1px solid transparent; border-radius: 5px; padding: 3px 6px; }
QToolButton#breadcrumbEntry:hover, QToolButton#breadcrumbEntry[dropping="true"] { background: #1f2a21; border-color: #3a4a3d; }
#breadcrumbSeparator { color: #56615a; }
)";

// Qt does not re-evaluate style sheet rules when a dynamic property changes, so the widget is
// unpolished and polished again by hand. A property that was never set reads as false, so clearing
// it the first time costs nothing.
void repolish(QWidget* widget, const char* property, bool value) {
    if (widget->property(property).toBool() == value) {
        return;
    }
    widget->setProperty(property, value);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

// The button shows just an icon, so the tip also serves as its accessible name. It is checkable so
// that refresh can mark the current view mode.
QToolButton* toolButton(const QString& icon, const QString& tip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(theme::icon(icon));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setCheckable(true);
    button->setAutoRaise(true);
    return button;
}

QPushButton* textButton(const QString& text, const QString& icon, QWidget* parent) {
    auto* button = new QPushButton(theme::icon(icon), text, parent);
    return button;
}

/// A small prompt for a new script's name, used while the script workspace's own dialog is not connected.
class ScriptNameDialog final : public theme::ModalOverlay {
public:
    // Opens itself and, once closed, deletes itself, so the caller creates it with new and keeps
    // no pointer. The callback gets the trimmed name and is not called on Cancel.
    ScriptNameDialog(QWidget* window, std::function<void(const QString&)> confirmed) : ModalOverlay(window, 460) {
        auto* title = new QLabel(QStringLiteral("Create TypeScript Script"), card());
        title->setObjectName(QStringLiteral("dialogTitle"));
        cardLayout()->addWidget(title);
        cardLayout()->addWidget(new QLabel(QStringLiteral("Script name"), card()));
        auto* name = new QLineEdit(QStringLiteral("NewScript"), card());
        cardLayout()->addWidget(name);
        auto* footer = new QHBoxLayout;
        footer->addStretch(1);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), card());
        cancel->setObjectName(QStringLiteral("secondaryButton"));
        auto* create = new QPushButton(QStringLiteral("Create"), card());
        create->setObjectName(QStringLiteral("primaryButton"));
        footer->addWidget(cancel);
        footer->addWidget(create);
        cardLayout()->addLayout(footer);
        const auto confirm = [this, name, confirmed = std::move(confirmed)] {
            // Return in the name field gets here even while Create is disabled, so blank names are
            // turned away again.
            if (!name->text().trimmed().isEmpty()) {
                confirmed(name->text().trimmed());
                close();
            }
        };
        // The default name is not blank, so the button can start enabled without a first check.
        connect(name, &QLineEdit::textChanged, create, [create, name] {
            create->setEnabled(!name->text().trimmed().isEmpty());
        });
        connect(name, &QLineEdit::returnPressed, this, confirm);
        connect(create, &QPushButton::clicked, this, confirm);
        connect(cancel, &QPushButton::clicked, this, [this] { close(); });
        // Deferred because closing can happen inside a click handler of one of the dialog's own
        // buttons.
        onClosed([this] { deleteLater(); });
        open();
        // With the default name selected, typing replaces it at once.
        name->setFocus();
        name->selectAll();
    }
};

} // namespace

AssetBrowserPanel::AssetBrowserPanel(EditorStore& store, QWidget* parent)
    : QWidget(parent), m_store(store), m_thumbnails(new ThumbnailCache(this)),
      m_model(new AssetBrowserModel(store, this)) {
    setObjectName(QStringLiteral("assetBrowser"));
    setStyleSheet(QString::fromLatin1(kPanelStyle));
    // The widgets must exist before the callback is set, since refresh touches nearly all of them.
    // The model filled its rows before any callback was there, hence the explicit refresh that
    // follows.
    buildLayout();
    m_model->setOnChanged([this] { refresh(); });
    refresh();
}

// The model is a child object and is destroyed after this body has run, so the callback is cut
// here first.
AssetBrowserPanel::~AssetBrowserPanel() {
    // The model calls back into widgets that are about to go.
    m_model->setOnChanged({});
}

void AssetBrowserPanel::buildLayout() {
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_kinds = new QListWidget(this);
    m_kinds->setObjectName(QStringLiteral("assetKinds"));
    m_kinds->setFixedWidth(132);
    // Rows follow the order of assetKindFilters, so a row number is also an index into that table;
    // refresh relies on the same order to find the row for a filter.
    for (const AssetKindFilterEntry& entry : assetKindFilters()) {
        m_kinds->addItem(QString::fromLatin1(entry.label));
    }
    // Done before the signal is connected, so that building the list does not trigger
    // setKindFilter.
    m_kinds->setCurrentRow(0);
    connect(m_kinds, &QListWidget::currentRowChanged, this, [this](int row) {
        // The list reports -1 when it has no current row.
        if (row >= 0) {
            m_model->setKindFilter(assetKindFilters()[static_cast<std::size_t>(row)].filter);
        }
    });
    outer->addWidget(m_kinds);

    auto* main = new QVBoxLayout;
    main->setContentsMargins(8, 6, 8, 6);
    main->setSpacing(6);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(6);
    m_breadcrumb = new QWidget(this);
    m_breadcrumbLayout = new QHBoxLayout(m_breadcrumb);
    m_breadcrumbLayout->setContentsMargins(0, 0, 0, 0);
    m_breadcrumbLayout->setSpacing(2);
    bar->addWidget(m_breadcrumb, 1);
    m_filter = new QLineEdit(this);
    m_filter->setPlaceholderText(QStringLiteral("Filter assets"));
    m_filter->setClearButtonEnabled(true);
    m_filter->setFixedWidth(200);
    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString& text) { m_model->setFilterText(text); });
    bar->addWidget(m_filter);
    m_gridButton = toolButton(QStringLiteral("view-grid"), QStringLiteral("Grid view"), this);
    m_listButton = toolButton(QStringLiteral("view-list"), QStringLiteral("List view"), this);
    m_gridButton->setChecked(true);
    // m_view is created further down; the lambda reads the member when clicked, by which time it
    // is set. The refresh also undoes Qt's own toggling: a click on the button that is already
    // checked would otherwise leave it unchecked.
    connect(m_gridButton, &QToolButton::clicked, this, [this] {
        m_view->setGrid(true);
        refresh();
    });
    connect(m_listButton, &QToolButton::clicked, this, [this] {
        m_view->setGrid(false);
        refresh();
    });
    bar->addWidget(m_gridButton);
    bar->addWidget(m_listButton);
    auto* importButton = textButton(QStringLiteral("Import"), QStringLiteral("import"), this);
    auto* folderButton = textButton(QStringLiteral("Folder"), QStringLiteral("folder-new"), this);
    auto* scriptButton = textButton(QStringLiteral("Script"), QStringLiteral("script-new"), this);
    m_reimport = textButton(QStringLiteral("Reimport"), QStringLiteral("reimport"), this);
    m_reimport->setToolTip(QStringLiteral("Read the external asset files again"));
    m_remove = textButton(QStringLiteral("Remove"), QStringLiteral("delete"), this);
    connect(importButton, &QPushButton::clicked, this, [this] { importFiles(); });
    connect(folderButton, &QPushButton::clicked, this, [this] { openFolderDialog(); });
    connect(scriptButton, &QPushButton::clicked, this, [this] { createScript(); });
    connect(m_reimport, &QPushButton::clicked, this, [this] { m_store.reimportExternalAssets(); });
    // Without a clicked id, removeAssets works on the selection.
    connect(m_remove, &QPushButton::clicked, this, [this] { removeAssets(std::nullopt); });
    for (QPushButton* button : {importButton, folderButton, scriptButton, m_reimport, m_remove}) {
        bar->addWidget(button);
    }
    main->addLayout(bar);

    m_stack = new QStackedWidget(this);
    m_view = new AssetCollectionView(*m_model, *m_thumbnails, m_stack);
    // The view reports gestures through these callbacks and the panel decides what they do.
    m_view->onOpen = [this](int row) { openRow(row); };
    m_view->onDrop = [this](const QMimeData& data, const std::optional<std::string>& folder) { drop(data, folder); };
    m_view->onFileHover = [this](bool hovering) { setFileHover(hovering); };
    m_view->onContextMenu = [this](const QPoint& at, int row) { showContextMenu(at, row); };
    m_view->onRemove = [this] { removeAssets(std::nullopt); };
    m_stack->addWidget(m_view);

    m_empty = new QWidget(m_stack);
    m_empty->setObjectName(QStringLiteral("assetEmpty"));
    // Lets a plain QWidget paint the background and border given by the style sheet, which the
    // drop highlight needs.
    m_empty->setAttribute(Qt::WA_StyledBackground);
    m_empty->setAcceptDrops(true);
    // The empty page has no drop handling of its own; eventFilter does it for this page and the
    // breadcrumb entries.
    m_empty->installEventFilter(this);
    auto* emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->addStretch(1);
    m_emptyTitle = new QLabel(m_empty);
    m_emptyTitle->setObjectName(QStringLiteral("assetEmptyTitle"));
    m_emptyLine = new QLabel(m_empty);
    m_emptyLine->setObjectName(QStringLiteral("assetEmptyLine"));
    for (QLabel* label : {m_emptyTitle, m_emptyLine}) {
        label->setAlignment(Qt::AlignCenter);
        emptyLayout->addWidget(label);
    }
    m_emptyButtons = new QWidget(m_empty);
    auto* buttons = new QHBoxLayout(m_emptyButtons);
    buttons->addStretch(1);
    auto* choose = new QPushButton(QStringLiteral("Choose files"), m_emptyButtons);
    choose->setObjectName(QStringLiteral("primaryButton"));
    auto* newFolder = new QPushButton(QStringLiteral("New folder"), m_emptyButtons);
    buttons->addWidget(choose);
    buttons->addWidget(newFolder);
    buttons->addStretch(1);
    connect(choose, &QPushButton::clicked, this, [this] { importFiles(); });
    connect(newFolder, &QPushButton::clicked, this, [this] { openFolderDialog(); });
    emptyLayout->addWidget(m_emptyButtons);
    emptyLayout->addStretch(1);
    // The signal gives a position inside the widget while showContextMenu expects a global one,
    // hence the mapping. Row -1 stands for no tile.
    m_empty->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_empty, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { showContextMenu(m_empty->mapToGlobal(at), -1); });
    m_stack->addWidget(m_empty);
    main->addWidget(m_stack, 1);
    outer->addLayout(main, 1);
}

// Derives the widgets' state afresh from the model, the view and the store, so it can be called
// after any change without knowing what changed. It runs on selection changes too, which is why
// the costlier parts below first check whether there is anything to do.
void AssetBrowserPanel::refresh() {
    const AssetSelection& selection = m_model->selection();
    m_remove->setVisible(!selection.empty());
    // The number appears from two assets up: one selected reads "Remove", three read "Remove (3)".
    m_remove->setText(selection.size() > 1 ? QStringLiteral("Remove (%1)").arg(selection.size())
                                           : QStringLiteral("Remove"));
    const ProjectData& project = *m_store.getState().project;
    // Reimport needs a host as well as at least one asset with a non-empty source path.
    const bool external = std::any_of(project.assets.begin(), project.assets.end(), [](const AssetPtr& asset) {
        return asset->sourcePath && !asset->sourcePath->empty();
    });
    m_reimport->setVisible(m_store.hasHost() && external);
    m_gridButton->setChecked(m_view->grid());
    m_listButton->setChecked(!m_view->grid());
    const int kindRow = static_cast<int>(std::find_if(assetKindFilters().begin(), assetKindFilters().end(),
                                                      [this](const AssetKindFilterEntry& e) {
                                                          return e.filter == m_model->kindFilter();
                                                      }) -
                                         assetKindFilters().begin());
    if (m_kinds->currentRow() != kindRow) {
        // Without the block, moving the current row would call setKindFilter, which returns to the
        // root, clears the selection and comes back into refresh.
        const QSignalBlocker block(m_kinds);
        m_kinds->setCurrentRow(kindRow);
    }
    const bool empty = m_model->rowCount() == 0;
    // A filter of spaces alone counts as no filter here, so the page offers its import and folder
    // buttons.
    const bool filtering = !m_model->filterText().trimmed().isEmpty();
    m_emptyTitle->setText(filtering ? QStringLiteral("No matching assets") : QStringLiteral("Drop assets here"));
    m_emptyLine->setText(filtering ? QStringLiteral("Try a different filter.")
                                   : QStringLiteral("Import files or create a folder to organize this location."));
    m_emptyButtons->setVisible(!filtering);
    m_stack->setCurrentWidget(empty ? m_empty : static_cast<QWidget*>(m_view));
    rebuildBreadcrumb();
}

// Lists the root and the folders leading to the open one, then recreates the entries only if that
// list differs from the one on show.
void AssetBrowserPanel::rebuildBreadcrumb() {
    const ProjectData& project = *m_store.getState().project;
    // An empty list for projects without folders, static so that the reference below can bind to
    // it.
    static const std::vector<AssetFolderPtr> kNone;
    const auto& folders = project.assetFolders ? *project.assetFolders : kNone;
    std::vector<std::pair<QString, std::optional<std::string>>> entries{{QStringLiteral("Assets"), std::nullopt}};
    if (m_model->folder()) {
        for (const AssetFolder* folder : assetFolderBreadcrumbs(folders, *m_model->folder())) {
            entries.emplace_back(QString::fromStdString(folder->name), folder->id);
        }
    }
    // Name and id together identify an entry, so renaming a folder changes the key just as moving
    // to another folder does. At the root the key is the single string "Assets", a line break and
    // an empty id.
    QStringList key;
    for (const auto& [name, id] : entries) {
        key << name + QLatin1Char('\n') + QString::fromStdString(id.value_or(""));
    }
    if (key == m_breadcrumbKey) {
        return;
    }
    m_breadcrumbKey = key;
    // Later, not now: the entry being clicked may be the one that asked for this.
    while (QLayoutItem* item = m_breadcrumbLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Hidden at once, because the old entry stays a child of the breadcrumb until its
            // deferred deletion and would show beside the new ones.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands the layout item to the caller; deleting it does not delete the widget it
        // held.
        delete item;
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) {
            auto* separator = new QLabel(QStringLiteral("›"), m_breadcrumb);
            separator->setObjectName(QStringLiteral("breadcrumbSeparator"));
            m_breadcrumbLayout->addWidget(separator);
        }
        auto* entry = new QToolButton(m_breadcrumb);
        entry->setObjectName(QStringLiteral("breadcrumbEntry"));
        entry->setText(entries[i].first);
        entry->setAutoRaise(true);
        entry->setAcceptDrops(true);
        // The root has no id and is stored as an empty string, which eventFilter turns back into
        // no folder.
        entry->setProperty(kFolderProperty, QString::fromStdString(entries[i].second.value_or("")));
        entry->installEventFilter(this);
        // Copied for the lambda, since entries ends with this method.
        const std::optional<std::string> id = entries[i].second;
        connect(entry, &QToolButton::clicked, this, [this, id] { m_model->setFolder(id); });
        m_breadcrumbLayout->addWidget(entry);
    }
    m_breadcrumbLayout->addStretch(1);
}

// Walks the layout, not the child widgets, so entries waiting for deletion are left out.
// Separators are labels and the closing stretch has no widget, so the cast gives null for both.
QList<QToolButton*> AssetBrowserPanel::breadcrumbEntries() const {
    QList<QToolButton*> entries;
    for (int i = 0; i < m_breadcrumbLayout->count(); ++i) {
        if (auto* entry = qobject_cast<QToolButton*>(m_breadcrumbLayout->itemAt(i)->widget())) {
            entries << entry;
        }
    }
    return entries;
}

// Empty while the tile view is on show.
QString AssetBrowserPanel::emptyTitle() const {
    return m_stack->currentWidget() == m_empty ? m_emptyTitle->text() : QString();
}

// Handles drags over the empty page and the breadcrumb entries, which are recognised by object
// name. An entry drops into its own folder, the empty page into the folder that is open. Other
// objects and other events go to the base class.
bool AssetBrowserPanel::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    const bool entry = widget != nullptr && widget->objectName() == QLatin1String("breadcrumbEntry");
    if (widget == nullptr || (!entry && widget != m_empty)) {
        return QWidget::eventFilter(watched, event);
    }
    const auto target = [widget, entry, this]() -> std::optional<std::string> {
        if (!entry) {
            return m_model->folder();
        }
        const QString id = widget->property(kFolderProperty).toString();
        return id.isEmpty() ? std::nullopt : std::optional(id.toStdString());
    };
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        const QMimeData& data = *drag->mimeData();
        // Accepts local files, dragged assets and a dragged folder. Anything else is neither
        // accepted nor highlighted.
        if (!hasLocalFiles(data) && draggedAssetIds(data).empty() && !draggedFolderId(data)) {
            return false;
        }
        repolish(widget, "dropping", true);
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::DragMove:
        // Qt sends moves only after the enter event was accepted, so the data is not examined
        // again.
        static_cast<QDragMoveEvent*>(event)->acceptProposedAction();
        return true;
    case QEvent::DragLeave:
        repolish(widget, "dropping", false);
        return true;
    case QEvent::Drop: {
        auto* dropEvent = static_cast<QDropEvent*>(event);
        // No leave event follows a drop, so the highlight has to be cleared here as well.
        repolish(widget, "dropping", false);
        dropEvent->acceptProposedAction();
        // The target is worked out before the drop changes the store. Such a change may rebuild
        // the breadcrumb, and the deferred deletion there keeps the entry alive until this handler
        // has returned.
        drop(*dropEvent->mimeData(), target());
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

// Gives the tile view the same highlight that eventFilter gives the empty page.
void AssetBrowserPanel::setFileHover(bool hovering) {
    repolish(m_view, "dropping", hovering);
}

void AssetBrowserPanel::drop(const QMimeData& data, const std::optional<std::string>& folderId) {
    dropIntoFolder(m_store, data, folderId);
}

// The hook, when set, replaces the file dialog. Cancelling the dialog gives an empty list, which
// is passed on as it is. The target folder is read after the choice is made.
void AssetBrowserPanel::importFiles() {
    const QStringList paths = m_hooks.pickFiles
                                  ? m_hooks.pickFiles(this)
                                  : QFileDialog::getOpenFileNames(this, QStringLiteral("Import assets"), QString(),
                                                                  QString::fromLatin1(kFileFilter));
    importFilesInto(m_store, paths, m_model->folder());
}

// With an id it renames that folder, without one it creates a folder inside the open one. A folder
// that is no longer in the project opens no dialog.
void AssetBrowserPanel::openFolderDialog(const std::optional<std::string>& renameId) {
    if (renameId) {
        const ProjectData& project = *m_store.getState().project;
        const AssetFolder* folder =
            project.assetFolders ? findAssetFolder(*project.assetFolders, *renameId) : nullptr;
        if (folder == nullptr) {
            return;
        }
        // The id is copied because renameId is a reference and the dialog answers after this
        // method has returned.
        new FolderDialog(window(), FolderDialog::Kind::Rename, QString::fromStdString(folder->name),
                         [this, id = *renameId](const QString& name) {
                             m_store.renameAssetFolder(id, name.toStdString());
                         });
        return;
    }
    // The parent is fixed when the dialog opens, so a later change of location does not move the
    // new folder.
    new FolderDialog(window(), FolderDialog::Kind::Create, QStringLiteral("New Folder"),
                     [this, parent = m_model->folder()](const QString& name) {
                         m_store.createAssetFolder(name.toStdString(), parent);
                     });
}

void AssetBrowserPanel::createScript() {
    // Taken before the name is asked for, so the script lands in the folder that was open when the
    // command was given.
    const std::optional<std::string> folder = m_model->folder();
    if (m_hooks.createScript) {
        m_hooks.createScript(folder);
        return;
    }
    new ScriptNameDialog(window(), [this, folder](const QString& typed) {
        const scripts::NewScript script = scripts::newScript(typed.toStdString(), "empty-script");
        const AssetFile file{script.fileName, "", script.sourceText};
        // The span covers a single local object, so it is valid for the duration of this call and
        // no longer.
        m_store.importAssets(std::span(&file, 1), folder);
    });
}

void AssetBrowserPanel::openSpriteEditor(const std::string& imageId) {
    new SpriteImportDialog(window(), m_store, imageId);
}

void AssetBrowserPanel::openMaterialEditor(const std::string& assetId) {
    new PhysicsMaterialDialog(window(), m_store, assetId);
}

// Folders are entered; assets are opened according to their type. A type without a branch here
// does nothing, and neither does an animation or controller asset that lacks its linked id.
void AssetBrowserPanel::openRow(int row) {
    if (row < 0 || row >= m_model->rowCount()) {
        return;
    }
    const AssetBrowserItem& item = m_model->item(row);
    if (item.isFolder()) {
        // The id is copied into the argument, which matters because setFolder rebuilds the rows
        // that item refers to. The method returns at once for the same reason: item must not be
        // used afterwards.
        m_model->setFolder(item.id());
        return;
    }
    const AssetData& asset = *item.asset;
    if (asset.type == "script") {
        if (m_hooks.openScript) {
            m_hooks.openScript(asset.id);
        } else {
            // Without a script hook the double step of opening is replaced by a console message
            // naming the asset.
            m_store.addConsole(ConsoleLevel::Info, asset.name + " opens in the script workspace, which this "
                                                                "editor build does not include", "Assets");
        }
    } else if (asset.type == "physics-material") {
        openMaterialEditor(asset.id);
    } else if (asset.type == "image") {
        openSpriteEditor(asset.id);
    } else if (asset.type == "animation" && asset.animationClipId) {
        // The active controller is cleared and the clip set as preview before the hook runs, so
        // the animation workspace opens on the new state.
        m_store.setActiveAnimatorController(std::nullopt);
        m_store.setAnimationPreview(AnimationPreview{*asset.animationClipId, 0, false});
        if (m_hooks.openAnimation) {
            m_hooks.openAnimation();
        }
    } else if (asset.type == "animator-controller" && asset.animatorControllerId) {
        m_store.setActiveAnimatorController(asset.animatorControllerId);
        if (m_hooks.openAnimation) {
            m_hooks.openAnimation();
        }
    }
}

// A clicked asset inside the selection removes the whole selection, one outside it removes just
// itself. With a and b selected, clicking a removes both, while clicking c removes only c.
void AssetBrowserPanel::removeAssets(const std::optional<std::string>& clickedId) {
    std::vector<std::string> ids = m_model->selection().ids();
    if (clickedId && !m_model->selection().contains(*clickedId)) {
        ids = {*clickedId};
    }
    if (ids.empty()) {
        return;
    }
    // ids is a copy, so the selection can be emptied before the store deletes the assets and the
    // rows are rebuilt.
    m_model->editSelection([](AssetSelection& s) { s.set({}); });
    if (ids.size() == 1) {
        m_store.deleteAsset(ids.front());
    } else {
        m_store.deleteAssets(ids);
    }
}

// Builds the menu for one row, or for the empty area when the row is out of range. The actions run
// later, so they capture copies of ids and of the folder, not the item.
QMenu* AssetBrowserPanel::makeContextMenu(int row) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Points into the model's rows and is valid only while the menu is being built; a rebuild may
    // move or drop the row.
    const AssetBrowserItem* item = row >= 0 && row < m_model->rowCount() ? &m_model->item(row) : nullptr;
    const AssetPtr asset = item != nullptr && !item->isFolder() ? item->asset : nullptr;
    const std::optional<std::string> folder = m_model->folder();

    menu->addSection(QStringLiteral("Create"));
    menu->addAction(QStringLiteral("Folder"), this, [this] { openFolderDialog(); });
    menu->addAction(QStringLiteral("TypeScript Script"), this, [this] { createScript(); });
    menu->addAction(QStringLiteral("Physics Material 2D"), this, [this, folder] {
        const std::string id = m_store.createPhysicsMaterial();
        // An empty id means nothing was created. At the root there is no folder to move the
        // material into, but its editor still opens.
        if (!id.empty() && folder) {
            m_store.moveAssetsToFolder(std::vector{id}, folder);
        }
        if (!id.empty()) {
            openMaterialEditor(id);
        }
    });
    QAction* controller = menu->addAction(QStringLiteral("Animator Controller"), this, [this, folder] {
        const std::optional<std::string> id = m_store.createAnimatorController();
        if (!id) {
            return;
        }
        // The controller's companion asset is the one that links to it.
        for (const AssetPtr& candidate : m_store.getState().project->assets) {
            if (candidate->animatorControllerId == id && folder) {
                m_store.moveAssetsToFolder(std::vector{candidate->id}, folder);
            }
        }
        if (m_hooks.openAnimation) {
            m_hooks.openAnimation();
        }
    });
    // Decided when the menu is built: the action needs an entity selected in the scene.
    controller->setEnabled(m_store.getState().primarySelection().has_value());
    if (!controller->isEnabled()) {
        controller->setToolTip(QStringLiteral("Select an entity in the scene first"));
    }

    if (item != nullptr && item->isFolder()) {
        const std::string id = item->id();
        menu->addSection(QStringLiteral("Folder"));
        menu->addAction(QStringLiteral("Rename"), this, [this, id] { openFolderDialog(id); });
        menu->addAction(QStringLiteral("Remove folder"), this, [this, id] { m_store.deleteAssetFolder(id); });
    }
    if (asset && asset->type == "image") {
        menu->addSection(QStringLiteral("Sprite"));
        menu->addAction(QStringLiteral("Import Settings / Slice"), this,
                        [this, id = asset->id] { openSpriteEditor(id); });
    }
    if (asset) {
        std::vector<std::string> sprites;
        const ProjectData& project = *m_store.getState().project;
        // Gathers sprites from the selection, not from the clicked row; showContextMenu has made
        // sure that the clicked asset is selected. Ids that are no longer in the project and
        // assets of other types are skipped, so a mixed selection still offers the animation
        // actions.
        for (const std::string& id : m_model->selection().ids()) {
            const AssetData* selected = findAsset(project, id);
            if (selected != nullptr && (selected->type == "image" || selected->type == "sprite-frame")) {
                sprites.push_back(id);
            }
        }
        if (!sprites.empty()) {
            menu->addSection(QStringLiteral("Animation"));
            menu->addAction(QStringLiteral("Create Animation Clip"), this, [this, sprites] {
                // The animation workspace opens only if a clip was really created.
                if (m_store.createSpriteAnimationClip(sprites) && m_hooks.openAnimation) {
                    m_hooks.openAnimation();
                }
            });
            menu->addAction(QStringLiteral("Create Animations From Names"), this, [this, sprites] {
                if (!m_store.createAnimationsFromNamingPattern(sprites).empty() && m_hooks.openAnimation) {
                    m_hooks.openAnimation();
                }
            });
            // Acts on the clicked frame alone, however many are selected.
            if (asset->type == "sprite-frame") {
                menu->addAction(QStringLiteral("Duplicate Frame"), this,
                                [this, id = asset->id] { m_store.duplicateSpriteFrame(id); });
            }
        }
        menu->addSection(QStringLiteral("Asset"));
        // Follows the same rule as removeAssets, so the label agrees with what is removed: 3
        // selected with the clicked one among them gives "Remove Selected (3)", a clicked asset
        // outside the selection gives "Remove".
        const std::size_t count = m_model->selection().contains(asset->id) ? m_model->selection().size() : 1;
        menu->addAction(count > 1 ? QStringLiteral("Remove Selected (%1)").arg(count) : QStringLiteral("Remove"), this,
                        [this, id = asset->id] { removeAssets(id); });
    }
    return menu;
}

void AssetBrowserPanel::showContextMenu(const QPoint& globalPos, int row) {
    // Right-clicking an unselected asset selects it first, so the menu's selection actions apply
    // to it. A click on a selected asset keeps the whole selection; folders and the empty area
    // leave it untouched.
    if (row >= 0 && !m_model->item(row).isFolder() && !m_model->selection().contains(m_model->item(row).id())) {
        const std::string id = m_model->item(row).id();
        const std::vector<std::string> listed = m_model->listedAssetIds();
        m_model->editSelection([&](AssetSelection& s) { s.click(id, false, false, listed); });
    }
    QMenu* menu = makeContextMenu(row);
    // Kept inside the window: the left edge 8..width − 200, the top 8..height − 120.
    const QRect area = window()->geometry();
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. For a window spanning x 0 to 999 the range is 8 to 799, so a click at 950 opens at
    // 799; for one spanning 0 to 149 both bounds are 8.
    const int left = std::clamp(globalPos.x(), area.left() + 8, std::max(area.left() + 8, area.right() - 200));
    const int top = std::clamp(globalPos.y(), area.top() + 8, std::max(area.top() + 8, area.bottom() - 120));
    // Limits the menu to the space left below its top edge, but never to less than 104. With the
    // window's bottom at 899 and the menu's top at 779 that is 112.
    menu->setMaximumHeight(std::max(104, area.bottom() - top - 8));
    // popup returns at once, so the menu cannot be deleted here; it goes when it closes, through
    // the attribute set in makeContextMenu.
    menu->popup(QPoint(left, top));
}

} // namespace zantu::editor
