#pragma once

#include <QWidget>

#include <functional>
#include <vector>

class QStackedLayout;
class QTabBar;

namespace zantu::editor {

/// Makes the content of one bottom-dock tab.
using DockPanelFactory = std::function<QWidget*(QWidget* parent)>;

/// The bottom dock: tabs "Project / Assets" (the default), "Console", "Input Map", "Animation", "Tilemap" and
/// "Prefabs". The assets panel stays alive while hidden; the other panels exist only while their tab is
/// selected, so a hidden panel costs nothing.
class BottomDock : public QWidget {
public:
    /// The tab names in order.
    static const std::vector<QString>& tabNames();

    explicit BottomDock(QWidget* parent = nullptr);

    /// Sets the factory of a tab's panel (by name); the default is an empty dock naming the panel.
    void setPanelFactory(const QString& tab, DockPanelFactory factory);
    /// Selects a tab by name (unknown names are ignored).
    void selectTab(const QString& tab);
    /// The selected tab's name.
    QString currentTab() const;
    /// The panel shown now.
    QWidget* currentPanel() const { return m_current; }

private:
    void showTab(int index);

    QTabBar* m_tabs = nullptr;
    QStackedLayout* m_stack = nullptr;
    std::vector<DockPanelFactory> m_factories;
    QWidget* m_assets = nullptr;
    QWidget* m_current = nullptr;
};

} // namespace zantu::editor
