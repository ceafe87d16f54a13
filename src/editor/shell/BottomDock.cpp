/*
 * Puts a tab bar above a stacked layout and builds panels on demand. Names, notes and factories
 * share one index, and a tab change reaches showTab through the bar's currentChanged signal. The
 * first tab's panel is cached in m_assets once built, while the others are made on entry and
 * destroyed on leaving; m_current points at whichever is shown.
 */
#include "editor/shell/BottomDock.h"

#include "editor/shell/WorkspaceLayout.h"

#include <QStackedLayout>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace zantu::editor {

namespace {

// Matched to tabNames by position. The constructor reads one note per name, so a new tab needs an
// entry here at the same index, or the read runs past the end.
const char* const kNotes[] = {
    "The asset browser will list the project's images, audio, scripts and sprite frames here.",
    "Editor and runtime messages will be listed here.",
    "The input map editor for actions and their bindings will live here.",
    "The animation timeline and animator editor will live here.",
    "The tile palette and layer settings will live here.",
    "The project's prefabs will be listed here.",
};

} // namespace

const std::vector<QString>& BottomDock::tabNames() {
    static const std::vector<QString> names{QStringLiteral("Project / Assets"), QStringLiteral("Console"),
                                            QStringLiteral("Input Map"),        QStringLiteral("Animation"),
                                            QStringLiteral("Tilemap"),          QStringLiteral("Prefabs")};
    return names;
}

BottomDock::BottomDock(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bottomDock"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("bottomTabs"));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_tabs);
    auto* host = new QWidget(this);
    host->setObjectName(QStringLiteral("dockPanel"));
    host->setAttribute(Qt::WA_StyledBackground);
    m_stack = new QStackedLayout(host);
    layout->addWidget(host, 1);
    for (std::size_t i = 0; i < tabNames().size(); ++i) {
        m_tabs->addTab(tabNames()[i]);
        const QString title = tabNames()[i];
        const QString note = QString::fromLatin1(kNotes[i]);
        m_factories.push_back([title, note](QWidget* parent) { return new EmptyDock(title, note, parent); });
    }
    // Connected only after the loop, because adding the first tab already emits currentChanged, at
    // a moment when its factory is not yet stored. The first panel is therefore shown by hand.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { showTab(index); });
    showTab(0);
}

void BottomDock::setPanelFactory(const QString& tab, DockPanelFactory factory) {
    const auto& names = tabNames();
    const auto found = std::find(names.begin(), names.end(), tab);
    if (found == names.end()) {
        return;
    }
    const auto index = static_cast<std::size_t>(found - names.begin());
    m_factories[index] = std::move(factory);
    // A cached assets panel would keep the new factory from being used, so it is dropped.
    // m_current is cleared first, otherwise showTab would touch the deleted widget.
    if (index == 0 && m_assets != nullptr) {
        if (m_current == m_assets) {
            m_current = nullptr;
        }
        delete m_assets;
        m_assets = nullptr;
    }
    // Only the selected tab is rebuilt now; another tab uses its new factory when it is next
    // selected.
    if (m_tabs->currentIndex() == static_cast<int>(index)) {
        showTab(static_cast<int>(index));
    }
}

void BottomDock::selectTab(const QString& tab) {
    const auto& names = tabNames();
    const auto found = std::find(names.begin(), names.end(), tab);
    if (found != names.end()) {
        // Selecting the tab that is already current emits no signal, so its panel and state stay.
        m_tabs->setCurrentIndex(static_cast<int>(found - names.begin()));
    }
}

QString BottomDock::currentTab() const {
    return tabNames()[static_cast<std::size_t>(std::max(0, m_tabs->currentIndex()))];
}

void BottomDock::showTab(int index) {
    if (index < 0) {
        return;
    }
    if (m_current != nullptr && m_current != m_assets) {
        m_stack->removeWidget(m_current);
        // Deferred because the switch may start in an event handler of this very panel, which must
        // return before the widget goes away.
        m_current->deleteLater();
    }
    m_current = nullptr;
    if (index == 0) {
        if (m_assets == nullptr) {
            m_assets = m_factories[0](this);
            m_stack->addWidget(m_assets);
        }
        m_current = m_assets;
    } else {
        m_current = m_factories[static_cast<std::size_t>(index)](this);
        m_stack->addWidget(m_current);
    }
    m_stack->setCurrentWidget(m_current);
}

} // namespace zantu::editor
