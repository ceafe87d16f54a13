// The menu row: the brand or the application menu, the menus, and the project name with the save state at the
// right.

#include "editor/shell/EditorShell.h"

#include "editor/shell/menuCommands.h"
#include "editor/shell/shellSupport.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

namespace zantu::editor {

void EditorShell::buildMenuBar() {
    // One row: the brand (without the bridge), the menus, and the project name with the save state at the right.
    // The right side is a sibling of the menu bar rather than its corner widget, so it follows its texts' widths.
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("menuRow"));
    row->setAttribute(Qt::WA_StyledBackground);
    row->setFixedHeight(kMenuBarHeight);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    static_cast<QVBoxLayout*>(layout())->addWidget(row);
    m_menuBar = new QMenuBar(row);
    m_menuBar->setObjectName(QStringLiteral("menuBar"));
    m_menuBar->setNativeMenuBar(false);
    const bool desktop = m_bridge != nullptr;
    if (desktop) {
        QMenu* app = m_menuBar->addMenu(QStringLiteral("Zantu"));
        QAction* quit = m_commands->action("quit");
        quit->setMenuRole(QAction::QuitRole);
        app->addAction(quit);
    } else {
        auto* brand = new QLabel(QStringLiteral("ZANTU"), row);
        brand->setObjectName(QStringLiteral("brandMark"));
        rowLayout->addWidget(brand);
    }
    // Both menus show the command table's actions; the in-window menu names some of them its own way, and
    // only one of the two menus exists in a window.
    const auto entries = desktop ? desktopMenu() : inWindowMenu();
    for (const std::string_view group : menuGroups()) {
        const QString title = QString::fromUtf8(group.data(), static_cast<int>(group.size()));
        QMenu* menu = m_menuBar->addMenu(title);
        menu->setObjectName(QStringLiteral("menu") + title);
        menu->setToolTipsVisible(true);
        for (const MenuEntry& entry : entries) {
            if (entry.menu != group) {
                continue;
            }
            if (entry.isSeparator()) {
                menu->addSeparator();
                continue;
            }
            QAction* action = m_commands->action(std::string(entry.id));
            if (action == nullptr) {
                continue;
            }
            action->setText(QString::fromUtf8(entry.label.data(), static_cast<int>(entry.label.size())));
            menu->addAction(action);
        }
        if (desktop && group == "Window") {
            menu->addSeparator();
            menu->addAction(m_commands->action("minimize"));
            menu->addAction(m_commands->action("close-window"));
        }
        // The enabled states are current already; this catches a focus change the menu itself caused.
        connect(menu, &QMenu::aboutToShow, this, [this] { refreshCommands(); });
    }

    rowLayout->addWidget(m_menuBar, 1);
    m_menuRight = new QWidget(row);
    m_menuRight->setObjectName(QStringLiteral("menuRight"));
    auto* right = new QHBoxLayout(m_menuRight);
    right->setContentsMargins(0, 0, 10, 0);
    right->setSpacing(8);
    right->setAlignment(Qt::AlignVCenter);
    m_menuRight->setFixedHeight(kMenuBarHeight - 1);
    m_projectChip = new QLabel(m_menuRight);
    m_projectChip->setObjectName(QStringLiteral("projectChip"));
    m_saveIndicator = new QLabel(m_menuRight);
    m_saveIndicator->setObjectName(QStringLiteral("saveIndicator"));
    m_menuRightLayout = right;
    right->addWidget(m_projectChip);
    right->addWidget(m_saveIndicator);
    rowLayout->addWidget(m_menuRight);
    m_menuRight->hide();
}

void EditorShell::addMenuBarWidget(QWidget* widget) {
    widget->setParent(m_menuRight);
    m_menuRightLayout->insertWidget(0, widget);
}

} // namespace zantu::editor
