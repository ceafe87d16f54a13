/*
 * Mirrors the project's scenes as tabs and turns gestures on them into store requests. State comes
 * in through setProject, which keeps a copy in m_shown and m_activeId, and rebuild makes the tab
 * bar match that copy. Gestures go out through m_actions. From a press on a tab until its release,
 * m_draggedId holds back both tab activation and rebuilding; eventFilter then reports one reorder
 * or one activation and rebuilds. m_rebuilding keeps the strip's own tab changes from going out as
 * user requests.
 */
#include "editor/shell/SceneTabStrip.h"

#include "editor/theme/theme.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace zantu::editor {

namespace {

/// Closes the scene options menu when its window is resized, as a press outside it or Escape already do.
class CloseWithWindowResize : public QObject {
public:
    // The menu is the parent, so the filter is destroyed with it and Qt drops it from the window
    // by itself.
    explicit CloseWithWindowResize(QMenu* menu) : QObject(menu), m_menu(menu) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            m_menu->close();
        }
        // The event is only observed: the window still has to handle its own resize.
        return false;
    }

private:
    QMenu* m_menu;
};

} // namespace

// Only the rename callback may be empty, as startRename checks it. The others are called directly,
// and an empty std::function throws when called, so the caller has to set them.
SceneTabStrip::SceneTabStrip(SceneTabActions actions, QWidget* parent)
    : QWidget(parent), m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("sceneTabStrip"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(kHeight);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 6, 0);
    layout->setSpacing(0);
    auto* label = new QLabel(QStringLiteral("SCENES"), this);
    label->setObjectName(QStringLiteral("scenesLabel"));
    layout->addWidget(label);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("sceneTabs"));
    m_tabs->setMovable(true);
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(false);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setElideMode(Qt::ElideRight);
    m_tabs->setFocusPolicy(Qt::NoFocus);
    m_tabs->installEventFilter(this);
    layout->addWidget(m_tabs, 0, Qt::AlignBottom);

    auto* add = new QToolButton(this);
    add->setObjectName(QStringLiteral("sceneTabButton"));
    add->setIcon(theme::icon(QStringLiteral("add")));
    add->setIconSize(QSize(16, 16));
    add->setToolTip(QStringLiteral("Create scene"));
    add->setAccessibleName(QStringLiteral("Create scene"));
    add->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(add);
    layout->addStretch(1);
    connect(add, &QToolButton::clicked, this, [this] { m_actions.create(); });

    m_options = new QToolButton(this);
    // Stays hidden until rebuild puts it on the current tab.
    m_options->hide();
    m_options->setObjectName(QStringLiteral("sceneTabButton"));
    m_options->setIcon(theme::icon(QStringLiteral("more")));
    m_options->setIconSize(QSize(14, 14));
    m_options->setToolTip(QStringLiteral("Scene options"));
    m_options->setAccessibleName(QStringLiteral("Scene options"));
    m_options->setFocusPolicy(Qt::NoFocus);
    connect(m_options, &QToolButton::clicked, this, [this] { openOptions(); });

    // The signal comes at the press, before the current tab changes, so m_draggedId is already set
    // when currentChanged arrives. The index is -1 for a press beside the tabs. The scene id is
    // kept along with the index, because dragging changes the index.
    connect(m_tabs, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0 && index < m_tabs->count()) {
            m_dragFrom = static_cast<std::size_t>(index);
            m_draggedId = m_tabs->tabData(index).toString().toStdString();
        }
    });
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        // Skips changes made by rebuild, changes that belong to a press (the release reports
        // those) and the -1 sent when no tab is left.
        if (m_rebuilding || m_draggedId || index < 0) {
            return;
        }
        m_actions.activate(m_tabs->tabData(index).toString().toStdString());
    });
    connect(m_tabs, &QTabBar::tabBarDoubleClicked, this, [this](int index) {
        if (index >= 0 && index < m_tabs->count()) {
            m_draggedId.reset();
            m_dragFrom.reset();
            startRename(m_tabs->tabData(index).toString().toStdString());
        }
    });
}

void SceneTabStrip::startRename(const std::string& sceneId) {
    // A field that is still open is closed first and its text dropped, so there is one at most.
    finishRename(false);
    int index = -1;
    for (int i = 0; i < m_tabs->count(); ++i) {
        if (m_tabs->tabData(i).toString().toStdString() == sceneId) {
            index = i;
        }
    }
    if (index < 0 || !m_actions.rename) {
        return;
    }
    m_renamingId = sceneId;
    m_renameField = new QLineEdit(m_tabs->tabText(index), m_tabs);
    m_renameField->setObjectName(QStringLiteral("sceneRenameField"));
    m_renameField->setAccessibleName(QStringLiteral("Scene name"));
    // The field is a child of the tab bar, so tabRect needs no mapping. A 100 by 30 tab at (0, 0)
    // gets a 96 by 24 field at (2, 3).
    m_renameField->setGeometry(m_tabs->tabRect(index).adjusted(2, 3, -2, -3));
    m_renameField->selectAll();
    m_renameField->installEventFilter(this);
    // Fires on Enter and on loss of focus.
    connect(m_renameField, &QLineEdit::editingFinished, this, [this] { finishRename(true); });
    m_renameField->show();
    m_renameField->setFocus();
}

void SceneTabStrip::finishRename(bool commit) {
    // Hiding the field below can take its focus and fire editingFinished again; that second call
    // ends here, so a name is committed once.
    if (m_renameField == nullptr) {
        return;
    }
    // Taken first: committing changes the store, which rebuilds the tabs and may come back here.
    QLineEdit* field = std::exchange(m_renameField, nullptr);
    const std::string id = std::exchange(m_renamingId, {});
    const std::string name = field->text().toStdString();
    field->removeEventFilter(this);
    field->hide();
    // Deferred because this can run inside the field's own signal or key event, where deleting it
    // at once would destroy an object still in use.
    field->deleteLater();
    // The double-click that opened the field also pressed the tab: no drag is under way.
    m_draggedId.reset();
    m_dragFrom.reset();
    if (commit) {
        m_actions.rename(id, name);
    }
    // Needed after a cancel too: it shows whatever setProject stored but held back while a press
    // was pending.
    rebuild();
}

void SceneTabStrip::setProject(const ProjectPtr& project) {
    m_project = project;
    std::vector<std::pair<std::string, std::string>> scenes;
    if (project) {
        for (const ScenePtr& scene : project->scenes) {
            scenes.emplace_back(scene->id, scene->name);
        }
    }
    const std::string active = project ? project->activeSceneId : std::string();
    // Store updates that leave ids, names, order and active scene alone end here, so they don't
    // disturb the tabs. A null project counts as no scenes and an empty active id.
    if (scenes == m_shown && active == m_activeId) {
        return;
    }
    m_shown = std::move(scenes);
    m_activeId = active;
    // During a drag the new list is only stored; the rebuild at the release brings it on screen.
    if (!m_draggedId) {
        rebuild();
    }
}

void SceneTabStrip::rebuild() {
    // Adding, removing and selecting tabs below can all emit currentChanged, which would otherwise
    // ask the store to activate a scene.
    m_rebuilding = true;
    if (m_tabs->count() > 0) {
        // The options button moves to the new active tab; take it back before its tab goes.
        for (int i = 0; i < m_tabs->count(); ++i) {
            if (m_tabs->tabButton(i, QTabBar::RightSide) == m_options) {
                m_tabs->setTabButton(i, QTabBar::RightSide, nullptr);
            }
        }
        // setTabButton had made the tab bar its parent. Back under the strip, the button outlives
        // the removal of any tab, even the last.
        m_options->setParent(this);
        m_options->hide();
    }
    // Tabs are reused by position: with three tabs and two scenes the last tab goes and the other
    // two are relabelled. This also puts dragged tabs back in the stored order.
    while (m_tabs->count() > static_cast<int>(m_shown.size())) {
        m_tabs->removeTab(m_tabs->count() - 1);
    }
    for (std::size_t i = 0; i < m_shown.size(); ++i) {
        const QString name = QString::fromStdString(m_shown[i].second);
        const int index = static_cast<int>(i);
        if (index >= m_tabs->count()) {
            m_tabs->addTab(name);
        } else {
            m_tabs->setTabText(index, name);
        }
        // The id travels with the tab when it is moved, so the handlers find a scene by this data
        // and not by its index.
        m_tabs->setTabData(index, QString::fromStdString(m_shown[i].first));
        m_tabs->setTabToolTip(index, name);
        if (m_shown[i].first == m_activeId) {
            m_tabs->setCurrentIndex(index);
        }
    }
    placeOptionsButton();
    m_rebuilding = false;
}

void SceneTabStrip::placeOptionsButton() {
    const int current = m_tabs->currentIndex();
    // There is no current tab when the project has no scenes, and the button then stays hidden.
    if (current >= 0) {
        m_tabs->setTabButton(current, QTabBar::RightSide, m_options);
        m_options->show();
    }
}

bool SceneTabStrip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_renameField && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        finishRename(false);
        // Consumed, so that Escape does not also act on the field or on a parent.
        return true;
    }
    if (watched == m_tabs && event->type() == QEvent::MouseButtonRelease && m_draggedId) {
        // The tab bar has moved the tab while it was dragged; the store learns of it once, at the drop.
        const std::string dragged = *m_draggedId;
        const std::size_t from = m_dragFrom.value_or(0);
        // Cleared before the store is called, because setProject rebuilds only while no drag is
        // recorded.
        m_draggedId.reset();
        m_dragFrom.reset();
        std::optional<std::size_t> to;
        for (int i = 0; i < m_tabs->count(); ++i) {
            if (m_tabs->tabData(i).toString().toStdString() == dragged) {
                to = static_cast<std::size_t>(i);
            }
        }
        // Dragging the first of three tabs to the end gives from 0 and to 2, hence reorder(0, 2).
        // A tab released where it was pressed counts as a click and is activated unless it is
        // already active.
        if (to && *to != from) {
            m_actions.reorder(from, *to);
        } else if (dragged != m_activeId) {
            m_actions.activate(dragged);
        }
        rebuild();
    }
    // The release still goes on to the tab bar, which needs it to end its own drag.
    return QWidget::eventFilter(watched, event);
}

QMenu* SceneTabStrip::buildOptionsMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("sceneOptionsMenu"));
    menu->setFixedWidth(kMenuWidth);
    // Menus hide action tooltips by default, and the tooltip is what explains a disabled Delete
    // Scene.
    menu->setToolTipsVisible(true);
    // A plain heading: styled menus drop the text of section separators.
    menu->addAction(QStringLiteral("Scenes"))->setEnabled(false);
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    for (const auto& [id, name] : m_shown) {
        QAction* action = menu->addAction(QString::fromStdString(name));
        action->setCheckable(true);
        action->setChecked(id == m_activeId);
        group->addAction(action);
        // The id is copied into the handler, since m_shown may be replaced while the menu is open.
        connect(action, &QAction::triggered, this, [this, id = id] { m_actions.activate(id); });
    }
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("New Scene")), &QAction::triggered, this, [this] { m_actions.create(); });
    connect(menu->addAction(QStringLiteral("Duplicate Scene")), &QAction::triggered, this,
            [this] { m_actions.duplicate(); });
    connect(menu->addAction(QStringLiteral("Rename Scene…")), &QAction::triggered, this,
            [this] { startRename(m_activeId); });
    QAction* remove = menu->addAction(QStringLiteral("Delete Scene"));
    if (m_shown.size() <= 1) {
        remove->setEnabled(false);
        remove->setToolTip(QStringLiteral("A project must contain at least one scene"));
    }
    connect(remove, &QAction::triggered, this, [this] { m_actions.remove(); });
    return menu;
}

QPoint SceneTabStrip::optionsMenuPosition(const QRect& buttonRect, int windowWidth) {
    // QRect::right() is the last pixel inside, hence the + 1. A button at x 300, 20 wide, in an
    // 800 px window gives 320 - 216 = 104. In a 200 px window the upper limit would be -24, below
    // the lower one, which std::clamp does not allow; the inner max raises it to 8.
    const int x = std::clamp(buttonRect.right() + 1 - kMenuWidth, 8, std::max(8, windowWidth - 8 - kMenuWidth));
    return {x, buttonRect.bottom() + 1 + 4};
}

void SceneTabStrip::openOptions() {
    QWidget* top = window();
    QMenu* menu = buildOptionsMenu(this);
    // Each click builds a fresh menu from the current scenes, so a closed one has to delete
    // itself.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    top->installEventFilter(new CloseWithWindowResize(menu));
    const QRect button(m_options->mapTo(top, QPoint(0, 0)), m_options->size());
    // popup returns at once, so the menu must live on the heap past this call.
    menu->popup(top->mapToGlobal(optionsMenuPosition(button, top->width())));
}

} // namespace zantu::editor
