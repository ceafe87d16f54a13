#pragma once

#include "editor/assets/AssetBrowserModel.h"
#include "editor/store/EditorStore.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace zantu::editor {

class AssetCollectionView;
class ThumbnailCache;

/// What the browser asks of the editor around it. Each may stay unset; the browser then does what it can
/// alone (a small name prompt for new scripts, nothing for scripts that cannot be opened).
struct AssetBrowserHooks {
    /// Opens a script asset in the script workspace.
    std::function<void(const std::string& assetId)> openScript;
    /// Opens the "Create TypeScript Script" dialog for a target folder (none: the root).
    std::function<void(const std::optional<std::string>& folderId)> createScript;
    /// Brings the Animation tab forward (after the clip or controller to show was set in the store).
    std::function<void()> openAnimation;
    /// The file picker of "Import"; the system's open dialog when unset.
    std::function<QStringList(QWidget* parent)> pickFiles;
};

/// The "Project / Assets" panel: kind filters, the breadcrumb, "Filter assets", grid and list views, Import,
/// Folder, Script, Reimport and Remove, and the collection of folder and asset tiles with its selection,
/// drags, drops, context menu and the dialogs it opens (folders, physics materials, sprite import settings).
/// Every change goes through the store's commands, so each can be undone.
class AssetBrowserPanel final : public QWidget {
public:
    explicit AssetBrowserPanel(EditorStore& store, QWidget* parent = nullptr);
    ~AssetBrowserPanel() override;

    void setHooks(AssetBrowserHooks hooks) { m_hooks = std::move(hooks); }

    AssetBrowserModel& model() { return *m_model; }
    AssetCollectionView* collection() const { return m_view; }
    ThumbnailCache& thumbnails() { return *m_thumbnails; }
    QLineEdit* filterField() const { return m_filter; }
    QPushButton* removeButton() const { return m_remove; }
    QPushButton* reimportButton() const { return m_reimport; }
    /// The breadcrumb entries: "Assets", then each folder down to the current one.
    QList<QToolButton*> breadcrumbEntries() const;
    /// The text of the empty state ("Drop assets here" or "No matching assets"), or empty while tiles show.
    QString emptyTitle() const;

    /// Opens what a tile stands for: a folder; a script, physics material, image, clip or controller in
    /// its editor.
    void openRow(int row);
    /// Removes with the rule of the context menu: the clicked asset alone when it is not selected, else the
    /// whole selection.
    void removeAssets(const std::optional<std::string>& clickedId);
    /// The context menu for a row (-1: the background), not shown yet.
    QMenu* makeContextMenu(int row);
    /// Opens the sprite editor on an image.
    void openSpriteEditor(const std::string& imageId);
    /// Opens the physics material editor.
    void openMaterialEditor(const std::string& assetId);
    /// Opens the create (or rename) folder dialog.
    void openFolderDialog(const std::optional<std::string>& renameId = std::nullopt);
    /// "Import": picks files and imports them into the current folder.
    void importFiles();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void refresh();
    void rebuildBreadcrumb();
    void createScript();
    void setFileHover(bool hovering);
    void drop(const QMimeData& data, const std::optional<std::string>& folderId);
    void showContextMenu(const QPoint& globalPos, int row);

    EditorStore& m_store;
    AssetBrowserHooks m_hooks;
    ThumbnailCache* m_thumbnails;
    AssetBrowserModel* m_model;
    AssetCollectionView* m_view = nullptr;
    QListWidget* m_kinds = nullptr;
    QWidget* m_breadcrumb = nullptr;
    QHBoxLayout* m_breadcrumbLayout = nullptr;
    QLineEdit* m_filter = nullptr;
    QToolButton* m_gridButton = nullptr;
    QToolButton* m_listButton = nullptr;
    QPushButton* m_reimport = nullptr;
    QPushButton* m_remove = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_empty = nullptr;
    QLabel* m_emptyTitle = nullptr;
    QLabel* m_emptyLine = nullptr;
    QWidget* m_emptyButtons = nullptr;
    std::optional<std::string> m_breadcrumbFolder;
    QStringList m_breadcrumbKey;
};

} // namespace zantu::editor
