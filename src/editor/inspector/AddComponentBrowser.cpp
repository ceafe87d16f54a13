/*
 * Lists the components that can be added to the selected entity and adds the one clicked. A new
 * entity pointer or a change of the search text leads to rebuild, which asks the catalogue for
 * matching sections and creates headings and buttons only when the offer differs from the one
 * shown. A click works out the entry's components for the current entity and sends them to the
 * store, and the list follows when showEntity is called with the changed entity.
 */
#include "editor/inspector/AddComponentBrowser.h"

#include "editor/inspector/FlowLayout.h"
#include "shared/types/project.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace zantu::editor {

AddComponentBrowser::AddComponentBrowser(EditorStore& store, QWidget* parent) : QFrame(parent), m_store(store) {
    setObjectName(QStringLiteral("addComponentBrowser"));
    auto* title = new QLabel(QStringLiteral("Add Component"), this);
    title->setObjectName(QStringLiteral("sectionHeading"));
    auto* subtitle = new QLabel(QStringLiteral("Choose from every component category"), this);
    subtitle->setObjectName(QStringLiteral("hint"));
    subtitle->setWordWrap(true);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("componentSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search all components"));
    auto* clear =
        m_search->addAction(style()->standardIcon(QStyle::SP_LineEditClearButton), QLineEdit::TrailingPosition);
    clear->setText(QStringLiteral("Clear component search"));
    clear->setToolTip(clear->text());
    clear->setVisible(false);
    // Clearing the field emits textChanged, so the handler below hides this action and rebuilds
    // the full list.
    connect(clear, &QAction::triggered, m_search, &QLineEdit::clear);

    m_list = new QWidget(this);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 2, 0, 0);
    m_listLayout->setSpacing(4);
    m_nothing = new QLabel(QStringLiteral("No component matches this search."), this);
    m_nothing->setObjectName(QStringLiteral("hint"));
    m_nothing->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 10);
    layout->setSpacing(6);
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addWidget(m_search);
    layout->addWidget(m_nothing);
    layout->addWidget(m_list);

    connect(m_search, &QLineEdit::textChanged, this, [this, clear](const QString& text) {
        clear->setVisible(!text.isEmpty());
        rebuild();
    });
}

void AddComponentBrowser::showEntity(const EntityPtr& entity) {
    // Compares pointers, not contents: an entity changed in place under the same pointer would
    // leave the list as it was.
    if (entity != m_entity) {
        m_entity = entity;
        rebuild();
    }
}

void AddComponentBrowser::rebuild() {
    if (!m_entity)
        return;
    const std::vector<CatalogueSection> sections = listComponentCatalogue(*m_entity, m_search->text().toStdString());
    std::vector<std::pair<std::string, bool>> shown;
    for (const CatalogueSection& section : sections) {
        for (const ComponentCatalogueEntry* entry : section.entries)
            shown.emplace_back(entry->label, catalogueOffer(*entry, *m_entity).usable);
    }
    // Set before the early return: a first search that matches nothing has an empty list both
    // before and after, and would otherwise leave this label unset.
    m_nothing->setVisible(sections.empty());
    // Keeping the buttons when labels and usability are unchanged preserves their focus and avoids
    // needless rebuilding while the user types.
    if (shown == m_shown && !m_buttons.empty() == !shown.empty())
        return;
    m_shown = std::move(shown);

    // The old buttons go later: this may run inside one of their own click handlers.
    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Deletion waits for the event loop, so the old widgets are hidden now to keep them
            // from showing among the new ones. Entry buttons are children of their group and go
            // with it.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_buttons.clear();
    m_headings.clear();
    for (const CatalogueSection& section : sections) {
        auto* heading = new QLabel(QString::fromStdString(section.category), m_list);
        heading->setObjectName(QStringLiteral("categoryHeading"));
        m_listLayout->addWidget(heading);
        m_headings.push_back(heading);
        auto* group = new QWidget(m_list);
        auto* flow = new FlowLayout(group, 4);
        for (const ComponentCatalogueEntry* entry : section.entries) {
            const CatalogueOffer offer = catalogueOffer(*entry, *m_entity);
            auto* button = new QPushButton(QString::fromStdString(entry->label), group);
            button->setObjectName(QStringLiteral("componentEntry"));
            button->setEnabled(offer.usable);
            button->setToolTip(offer.usable ? QStringLiteral("Add %1").arg(button->text())
                                            : QString::fromStdString(offer.tooltip));
            // Only the pointer is captured, so the catalogue entry must outlive the button. The
            // entity is read from m_entity at click time.
            connect(button, &QPushButton::clicked, this, [this, entry] { add(*entry); });
            flow->addWidget(button);
            m_buttons.push_back(button);
        }
        m_listLayout->addWidget(group);
    }
}

void AddComponentBrowser::add(const ComponentCatalogueEntry& entry) {
    if (!m_entity)
        return;
    const std::vector<ComponentPtr> added = componentsForEntry(entry, *m_entity, m_store.getState().project->settings);
    if (added.empty())
        return;
    // Copied because the updates below can bring a new entity into m_entity through showEntity.
    const std::string entityId = m_entity->id;
    // An entry that adds a component with its companion (a button with its anchor) is one undo step.
    const HistoryTransaction step = m_store.transaction();
    try {
        for (const ComponentPtr& component : added)
            m_store.updateComponent(entityId, component);
    } catch (const std::exception& error) {
        // The first failure ends the loop and is shown in the console; an exception must not pass
        // through Qt's event dispatch.
        m_store.addConsole(ConsoleLevel::Error, error.what(), "Inspector");
    }
}

std::vector<QPushButton*> AddComponentBrowser::entryButtons() const {
    return m_buttons;
}

QPushButton* AddComponentBrowser::entryButton(const QString& label) const {
    // Exact, case-sensitive match; of two equal labels the first one wins.
    for (QPushButton* button : m_buttons) {
        if (button->text() == label)
            return button;
    }
    return nullptr;
}

QStringList AddComponentBrowser::categories() const {
    QStringList names;
    for (const QLabel* heading : m_headings)
        names << heading->text();
    return names;
}

} // namespace zantu::editor
