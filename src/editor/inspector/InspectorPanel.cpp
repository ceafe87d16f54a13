/*
 * Shows the store's current selection in one of two pages and writes edits back to the store. Data
 * goes round in a loop: a store change reaches follow(), which picks the page and hands a single
 * selected entity to showEntity(), and that refills the fields, tags, cards and scripts. The
 * handlers in the other direction read m_entity, build a new value and pass it to the store rather
 * than changing the shown entity. Filling a widget must therefore not look like a user edit, which
 * is why signals are blocked in places. The widgets have to exist before the first follow().
 */
#include "editor/inspector/InspectorPanel.h"

#include "editor/inspector/AddComponentBrowser.h"
#include "editor/inspector/FlowLayout.h"
#include "editor/inspector/InspectorFields.h"
#include "editor/inspector/ProjectSettingsEditor.h"

#include "shared/types/project.h"
#include "shared/utils/json.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace zantu::editor {

// Searches a fixed list and returns the position found, so "Transform" gives 0 and "Script" gives
// 12. A type that is not listed gives 25, which sorts it behind the listed ones.
int inspectorOrder(std::string_view type) {
    static constexpr std::array<std::string_view, 26> kOrder{"Transform",
                                                             "SpriteRenderer",
                                                             "TextRenderer",
                                                             "Camera2D",
                                                             "Rigidbody2D",
                                                             "BoxCollider2D",
                                                             "CircleCollider2D",
                                                             "CapsuleCollider2D",
                                                             "PolygonCollider2D",
                                                             "EdgeCollider2D",
                                                             "CompositeCollider2D",
                                                             "TilemapCollider2D",
                                                             "Script",
                                                             "Animator",
                                                             "AudioSource",
                                                             "Tilemap",
                                                             "ParticleEmitter",
                                                             "ParallaxLayer",
                                                             "Light2D",
                                                             "UICanvas",
                                                             "Anchor",
                                                             "UIButton",
                                                             "UIPanel",
                                                             "UIHoverAnimation",
                                                             "DialogueBox",
                                                             ""};
    // The last slot is kept out of the search. A miss then returns that slot's position, 25,
    // without a separate branch.
    const auto found = std::find(kOrder.begin(), kOrder.end() - 1, type);
    return static_cast<int>(found - kOrder.begin());
}

namespace {

/// The declared numeric `sortingLayer` of a component, or null when its type has none.
const FieldInfo* sortingLayerField(const Component& component) {
    const ComponentType& type = component.componentType();
    const FieldInfo* field = type.fields ? type.fields->find("sortingLayer") : nullptr;
    // A field of the same name with another kind counts as absent, so showOrder() and writeOrder()
    // can treat the value as a number.
    return field && field->kind == FieldKind::Number ? field : nullptr;
}

// Leaves out script components, which have their own section, and sorts a separate list, so the
// entity's own order stays as it is. showEntity() and rebuildCards() both use it, which keeps
// keys, cards and components lined up by index.
std::vector<ComponentPtr> inInspectorOrder(const EntityData& entity) {
    std::vector<ComponentPtr> components;
    for (const ComponentPtr& component : entity.components) {
        if (!componentAs<ScriptComponent>(component.get()))
            components.push_back(component);
    }
    // The sort must be stable: two components of one type, or two unlisted types that both rank
    // 25, keep the entity's order. If ties could swap, the card keys could differ and force a
    // rebuild.
    std::stable_sort(components.begin(), components.end(), [](const ComponentPtr& a, const ComponentPtr& b) {
        return inspectorOrder(a->type()) < inspectorOrder(b->type());
    });
    return components;
}

// Joins type and id, for example "Camera2D:c1". The field values are not part of the key, so
// editing a component keeps its card.
std::string cardKey(const Component& component) {
    return std::string(component.type()) + ":" + component.id;
}

QString trimmed(const QString& text) {
    return text.trimmed();
}

} // namespace

// Builds both pages first, then fills them once with follow(), and subscribes last. follow() uses
// widgets from both pages, so it cannot run earlier.
InspectorPanel::InspectorPanel(EditorStore& store, QWidget* parent) : QScrollArea(parent), m_store(store) {
    setObjectName(QStringLiteral("inspectorPanel"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("inspectorPages"));
    // The dock decides the width: a long label is clipped rather than pushing every field out of view.
    m_pages->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* notice = new QWidget(m_pages);
    auto* noticeLayout = new QVBoxLayout(notice);
    noticeLayout->setContentsMargins(12, 12, 12, 12);
    m_noticeTitle = new QLabel(notice);
    m_noticeTitle->setObjectName(QStringLiteral("panelTitle"));
    m_noticeText = new QLabel(notice);
    m_noticeText->setObjectName(QStringLiteral("hint"));
    m_noticeText->setWordWrap(true);
    noticeLayout->addWidget(m_noticeTitle);
    noticeLayout->addWidget(m_noticeText);
    m_projectSettings = new ProjectSettingsEditor(store, notice); // shown with nothing selected
    noticeLayout->addWidget(m_projectSettings);
    noticeLayout->addStretch(1);

    // The order of these two calls fixes the page numbers: 0 is the notice and 1 the entity
    // editor. follow(), notice() and rebuildCards() use those numbers directly.
    m_pages->addWidget(notice);
    m_pages->addWidget(buildEntityEditor());
    setWidget(m_pages);

    follow();
    // Picks out what the panel depends on. The entity is set only when exactly one id is selected
    // and found in the active scene. The project is included only along with an entity, so without
    // one a project change leaves this tuple the same.
    const auto shown = [](const EditorState& s) {
        EntityPtr entity;
        if (s.selectedIds && s.selectedIds->size() == 1) {
            if (const ScenePtr scene = s.findActiveScene())
                if (const auto index = scene->indexOf(s.selectedIds->front()))
                    entity = scene->entities[*index];
        }
        // The project too: script cards show assets (names, exposed properties) and the layer list settings.
        return std::make_tuple(s.selectedIds, entity, entity ? s.project : ProjectPtr());
    };
    // The callback ignores the values it is given, since follow() reads the state again. It
    // captures this, so the subscription is held as a member of the panel.
    m_subscription =
        ScopedSubscription(subscribeSelector(m_store, shown, [this](const auto&, const auto&) { follow(); }));
}

// Builds the widgets of the entity page once and connects their handlers; the show methods later
// only refill them. The page starts without values and without component cards. m_pages must
// already exist, as it is the parent.
QWidget* InspectorPanel::buildEntityEditor() {
    auto* editor = new QWidget(m_pages);
    editor->setObjectName(QStringLiteral("entityEditor"));
    auto* editorLayout = new QVBoxLayout(editor);
    editorLayout->setContentsMargins(8, 8, 8, 12);
    editorLayout->setSpacing(8);

    // Summary: enabled, avatar, name.
    auto* summary = new QFrame(editor);
    summary->setObjectName(QStringLiteral("entitySummary"));
    auto* summaryRow = new QHBoxLayout(summary);
    summaryRow->setContentsMargins(8, 6, 8, 6);
    summaryRow->setSpacing(8);
    m_enabled = new QCheckBox(summary);
    m_enabled->setToolTip(QStringLiteral("Enable entity"));
    m_enabled->setAccessibleName(m_enabled->toolTip());
    m_avatar = new QLabel(summary);
    m_avatar->setObjectName(QStringLiteral("entityAvatar"));
    m_avatar->setAlignment(Qt::AlignCenter);
    m_name = new QLineEdit(summary);
    m_name->setObjectName(QStringLiteral("entityName"));
    m_name->setAccessibleName(QStringLiteral("Entity name"));
    // Needed for eventFilter() to see the focus event of the name field.
    m_name->installEventFilter(this);
    summaryRow->addWidget(m_enabled);
    summaryRow->addWidget(m_avatar);
    summaryRow->addWidget(m_name, 1);

    auto* details = new QFormLayout;
    details->setContentsMargins(4, 0, 4, 0);
    details->setHorizontalSpacing(10);
    details->setVerticalSpacing(6);
    details->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    details->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_id = new QLabel(editor);
    m_id->setObjectName(QStringLiteral("entityId"));
    m_id->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_layer = new QComboBox(editor);
    guardWheel(m_layer);
    m_layer->setObjectName(QStringLiteral("entityLayer"));
    // With the width hint ignored, a long layer name cannot widen the form.
    m_layer->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_order = new NumberBox({.min = std::nullopt, .max = std::nullopt, .step = 1, .integer = false}, editor);
    m_order->setObjectName(QStringLiteral("entityOrder"));
    m_order->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    const QString orderTip = QStringLiteral("Higher values render in front; lower values render behind");
    m_order->setToolTip(orderTip);
    m_orderLabel = new QLabel(QStringLiteral("Order"), editor);
    m_orderLabel->setToolTip(orderTip);

    auto* tags = new QWidget(editor);
    auto* tagsLayout = new QVBoxLayout(tags);
    tagsLayout->setContentsMargins(0, 0, 0, 0);
    tagsLayout->setSpacing(4);
    m_tagChips = new QWidget(tags);
    // No member keeps this layout; showTags() gets it back through m_tagChips->layout().
    new FlowLayout(m_tagChips, 4);
    auto* addRow = new QHBoxLayout;
    addRow->setSpacing(4);
    m_tagInput = new QLineEdit(tags);
    m_tagInput->setObjectName(QStringLiteral("tagInput"));
    m_tagInput->setPlaceholderText(QStringLiteral("Add tag"));
    m_addTag = new QPushButton(QStringLiteral("Add"), tags);
    m_addTag->setObjectName(QStringLiteral("smallButton"));
    addRow->addWidget(m_tagInput, 1);
    addRow->addWidget(m_addTag);
    tagsLayout->addWidget(m_tagChips);
    tagsLayout->addLayout(addRow);

    details->addRow(QStringLiteral("ID"), m_id);
    details->addRow(QStringLiteral("Layer"), m_layer);
    details->addRow(m_orderLabel, m_order);
    details->addRow(QStringLiteral("Tags"), tags);

    // Holds the cards and the Scripts section together, because rebuildCards() moves the section
    // to its place among the cards.
    m_cardLayout = new QVBoxLayout;
    m_cardLayout->setSpacing(8);
    m_scripts = new ScriptsSection(m_store, editor);
    m_cardLayout->addWidget(m_scripts);
    m_browser = new AddComponentBrowser(m_store, editor);
    auto* note = new QLabel(QStringLiteral("Inspector changes apply to the scene view immediately."), editor);
    note->setWordWrap(true);
    note->setObjectName(QStringLiteral("hint"));
    editorLayout->addWidget(summary);
    editorLayout->addLayout(details);
    editorLayout->addLayout(m_cardLayout);
    editorLayout->addWidget(m_browser);
    editorLayout->addWidget(note);
    editorLayout->addStretch(1);

    // toggled also fires when code changes the box, so showEntity() blocks the signal while it
    // sets the state.
    connect(m_enabled, &QCheckBox::toggled, this, [this](bool on) {
        if (m_entity)
            m_store.updateEntity(m_entity->id, {.enabled = on});
    });
    // Every keystroke writes the name; the undo history merges them per pause.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        // textEdited comes only from user input, so the setText() in showEntity() does not write
        // the name back.
        if (m_entity)
            m_store.updateEntity(m_entity->id, {.name = text.toStdString()});
    });
    // textActivated also fires when the user picks the entry already chosen, so the value is
    // compared first. An entity without a layer counts as "Default", and choosing "Default" for it
    // writes nothing.
    connect(m_layer, &QComboBox::textActivated, this, [this](const QString& layer) {
        if (m_entity && layer.toStdString() != m_entity->layer.value_or("Default"))
            m_store.updateEntity(m_entity->id, {.layer = layer.toStdString()});
    });
    connect(m_order, &QDoubleSpinBox::valueChanged, this, [this](double value) { writeOrder(value); });
    connect(m_addTag, &QPushButton::clicked, this, [this] { addTag(); });
    connect(m_tagInput, &QLineEdit::returnPressed, this, [this] { addTag(); });
    return editor;
}

// Gives the documentation callback to the cards that exist now and keeps a copy for those that
// rebuildCards() creates later, so the hooks may be set before or after an entity is shown.
void InspectorPanel::setScriptHooks(ScriptHooks hooks) {
    // Has to be copied before hooks is moved into the Scripts section below.
    m_openDocumentation = hooks.openDocumentation;
    for (ComponentCard* card : m_cards)
        card->setDocumentation(m_openDocumentation);
    m_scripts->setHooks(std::move(hooks));
}

// Selection waits for a zero timer because a mouse click sets the cursor after giving focus, which
// would drop a selection made at once. With m_name as context, the timer does nothing once the
// field is gone. The event goes on to the base class, so the field still handles it.
bool InspectorPanel::eventFilter(QObject* watched, QEvent* event) {
    // The name field selects its text on focus, so typing replaces the name.
    if (watched == m_name && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, m_name, [name = m_name] { name->selectAll(); });
    return QScrollArea::eventFilter(watched, event);
}

// Compares the state with what is shown and switches the page if needed. It can be called at any
// time, as it reads everything from the store.
void InspectorPanel::follow() {
    const EditorState& state = m_store.getState();
    // A selection that is not set counts as empty.
    const std::size_t count = state.selectedIds ? state.selectedIds->size() : 0;
    EntityPtr entity;
    if (count == 1) {
        if (const ScenePtr scene = state.findActiveScene())
            if (const auto index = scene->indexOf(state.selectedIds->front()))
                entity = scene->entities[*index];
    }
    // Another subject (another entity, the settings, the multi-selection notice) starts at the top.
    const std::string subject = entity       ? entity->id
                                : count == 0 ? std::string("\n-settings")
                                             : std::string("\n-several");
    // The scroll position is reset only when the subject changes. Editing the same entity keeps
    // its id, and going from two to three selected objects keeps the same marker, so neither makes
    // the panel jump.
    if (subject != m_subject) {
        m_subject = subject;
        verticalScrollBar()->setValue(0);
    }
    if (!entity) {
        // The handlers check m_entity, so clearing it stops late signals from writing to an entity
        // that is no longer shown. It also makes the next showEntity() treat its entity as a new
        // one.
        m_entity.reset();
        m_pages->setCurrentIndex(0);
        m_projectSettings->setVisible(count == 0);
        if (count > 1) {
            m_noticeTitle->setText(QStringLiteral("%1 objects selected").arg(count));
            m_noticeText->setText(QStringLiteral("Multi-edit is planned for the polish phase."));
        } else {
            m_noticeTitle->setText(QStringLiteral("Nothing selected"));
            m_noticeText->setText(QStringLiteral("Select an object to edit its components."));
        }
        return;
    }
    m_pages->setCurrentIndex(1);
    showEntity(entity);
}

// Refills the page for a new version of the same entity or for another entity. For the same one it
// spares what the user is working on: the focused name field, a half-typed tag and the existing
// cards.
void InspectorPanel::showEntity(const EntityPtr& entity) {
    // Must be worked out before m_entity is replaced. Ids are compared rather than pointers, since
    // an edited entity can arrive as a new object with the same id.
    const bool other = !m_entity || m_entity->id != entity->id;
    m_entity = entity;
    {
        // Without the blocker, setChecked() would fire toggled and write the value just read back
        // to the store.
        const QSignalBlocker blockEnabled(m_enabled);
        m_enabled->setChecked(entity->enabled);
    }
    const QString name = QString::fromStdString(entity->name);
    // Setting the text moves the cursor to the end, which would disturb typing in the middle of a
    // name, so a focused field is left alone. A switch to another entity replaces the text even
    // then.
    if (other || !m_name->hasFocus())
        m_name->setText(name);
    // The name " player" gives "P"; an empty or blank name gives "?".
    const QString initial = trimmed(name).left(1).toUpper();
    m_avatar->setText(initial.isEmpty() ? QStringLiteral("?") : initial);
    m_avatar->setProperty("disabled", !entity->enabled);
    // Shows the last 8 characters, so "abcdefgh1234" reads "efgh1234"; the tooltip has the full
    // id.
    m_id->setText(
        QString::fromStdString(entity->id.size() > 8 ? entity->id.substr(entity->id.size() - 8) : entity->id));
    m_id->setToolTip(QString::fromStdString(entity->id));
    showLayer(*entity);
    showOrder(*entity);
    if (other)
        m_tagInput->clear();
    showTags(*entity);

    // Cards follow the components in the fixed order; a card is kept while its component (type and id) stays.
    const std::vector<ComponentPtr> components = inInspectorOrder(*entity);
    std::vector<std::string> keys;
    keys.reserve(components.size());
    for (const ComponentPtr& component : components)
        keys.push_back(cardKey(*component));
    // A different entity forces a rebuild even if the keys match, because a card is created with
    // the id of its entity.
    if (other || keys != m_cardKeys) {
        rebuildCards(*entity);
    } else {
        // Equal keys mean the same number of components in the same order, so index i fits both
        // lists. A card is refreshed only if its component is another object, which relies on
        // edits replacing components, as writeOrder() does with clones.
        for (std::size_t i = 0; i < components.size(); ++i) {
            if (m_cards[i]->component() != components[i])
                m_cards[i]->show(components[i]);
        }
    }
    m_scripts->showEntity(*entity);
    m_browser->showEntity(entity);
}

// Builds the list from the project's layers, or "Default" if there are none, and adds the entity's
// own layer if it is missing. With layers "Default" and "UI" and an entity on "Water", the list
// ends with "Water".
void InspectorPanel::showLayer(const EntityData& entity) {
    std::vector<std::string> layers;
    const auto& projectLayers = m_store.getState().project->settings.layers;
    if (projectLayers && !projectLayers->empty())
        layers = *projectLayers;
    else
        layers = {"Default"};
    const std::string current = entity.layer.value_or("Default");
    // A layer the project no longer lists is still shown as the entity's layer, never silently replaced.
    if (std::find(layers.begin(), layers.end(), current) == layers.end())
        layers.push_back(current);
    const QSignalBlocker blockLayer(m_layer);
    // The entries are rebuilt only when the list differs from the last one, so an ordinary refresh
    // just selects the current layer. That layer is sure to be in the list, because it was added
    // above if missing.
    if (layers != m_shownLayers) {
        m_layer->clear();
        for (const std::string& layer : layers)
            m_layer->addItem(QString::fromStdString(layer));
        m_shownLayers = std::move(layers);
    }
    m_layer->setCurrentText(QString::fromStdString(current));
}

// Several components may have a sorting layer, but there is one field, so it shows the largest: 2
// and 5 show as 5. With no numeric value, the field and its label are hidden.
void InspectorPanel::showOrder(const EntityData& entity) {
    std::optional<double> largest;
    for (const ComponentPtr& component : entity.components) {
        if (const FieldInfo* field = sortingLayerField(*component)) {
            const Json value = field->get(component.get());
            // The first number is compared with itself, so negative values work without a starting
            // value of 0.
            if (value.is_number())
                largest = std::max(largest.value_or(value.get<double>()), value.get<double>());
        }
    }
    m_order->setVisible(largest.has_value());
    m_orderLabel->setVisible(largest.has_value());
    if (largest)
        m_order->showValue(*largest);
}

// Gives all components with a sorting layer the same value: with 2 and 5, entering 3 sets both to
// 3. The changed copies are collected first and stored afterwards.
void InspectorPanel::writeOrder(double value) {
    if (!m_entity)
        return;
    std::vector<ComponentPtr> changed;
    for (const ComponentPtr& component : m_entity->components) {
        const FieldInfo* field = sortingLayerField(*component);
        // Components that already have the value are skipped, so an unchanged order opens no
        // transaction.
        if (!field || field->get(component.get()) == Json(value))
            continue;
        // The change is made on a clone, as the current component still belongs to the shown
        // entity. If set() refuses the value, the clone is dropped.
        auto next = component->clone();
        if (field->set(next.get(), value))
            changed.push_back(std::move(next));
    }
    if (changed.empty())
        return;
    // One updateComponent per component, one undo step for the whole change.
    const HistoryTransaction step = m_store.transaction();
    // The id is copied because a store update can lead back to follow(), which replaces m_entity
    // while this loop still needs the id.
    const std::string entityId = m_entity->id;
    for (ComponentPtr& component : changed)
        m_store.updateComponent(entityId, std::move(component));
}

// Rebuilds all chips when the tags differ from those last shown; otherwise it leaves them alone.
void InspectorPanel::showTags(const EntityData& entity) {
    const std::vector<std::string> tags = entity.tags.value_or(std::vector<std::string>{});
    // The flag marks the first call. m_shownTags starts empty, so an entity without tags would
    // otherwise match it and the empty chip row would never be hidden.
    if (m_tagsShown && tags == m_shownTags)
        return;
    m_tagsShown = true;
    m_shownTags = tags;
    QLayout* flow = m_tagChips->layout();
    // takeAt() hands over the layout item but not the widget in it, so the two are disposed of
    // separately.
    while (QLayoutItem* item = flow->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater(); // this may run inside a chip's own remove button
        }
        delete item;
    }
    for (const std::string& tag : tags) {
        auto* chip = new QFrame(m_tagChips);
        chip->setObjectName(QStringLiteral("tagChip"));
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(8, 1, 2, 1);
        row->setSpacing(2);
        const QString text = QString::fromStdString(tag);
        auto* label = new QLabel(text, chip);
        auto* remove = new QToolButton(chip);
        remove->setObjectName(QStringLiteral("chipRemove"));
        remove->setText(QStringLiteral("✕"));
        remove->setAutoRaise(true);
        remove->setToolTip(QStringLiteral("Remove %1 tag").arg(text));
        remove->setAccessibleName(remove->toolTip());
        // The handler captures the tag by value but reads the entity's tags at the time of the
        // click, so later changes are kept. Every equal entry goes: removing "a" from "a", "b",
        // "a" leaves "b".
        connect(remove, &QToolButton::clicked, this, [this, tag] {
            if (!m_entity)
                return;
            std::vector<std::string> next = m_entity->tags.value_or(std::vector<std::string>{});
            std::erase(next, tag);
            m_store.updateEntity(m_entity->id, {.tags = std::move(next)});
        });
        row->addWidget(label);
        row->addWidget(remove);
        flow->addWidget(chip);
    }
    m_tagChips->setVisible(!tags.empty());
}

// Serves both the button and the Return key. The input is trimmed and cleared even if nothing is
// added, so blank text or a tag the entity already has simply disappears. The comparison is exact:
// "Enemy" and "enemy" are two tags.
void InspectorPanel::addTag() {
    const std::string tag = trimmed(m_tagInput->text()).toStdString();
    m_tagInput->clear();
    if (!m_entity || tag.empty())
        return;
    std::vector<std::string> tags = m_entity->tags.value_or(std::vector<std::string>{});
    if (std::find(tags.begin(), tags.end(), tag) != tags.end())
        return;
    tags.push_back(tag);
    m_store.updateEntity(m_entity->id, {.tags = std::move(tags)});
}

// Replaces all cards and fills m_cards and m_cardKeys side by side, as showEntity() relies on both
// having the same order.
void InspectorPanel::rebuildCards(const EntityData& entity) {
    for (ComponentCard* card : m_cards) {
        m_cardLayout->removeWidget(card);
        // Hidden at once but deleted later, because a store change made from a card can lead here
        // while that card's code is still running.
        card->hide();
        card->deleteLater();
    }
    m_cards.clear();
    m_cardKeys.clear();
    const int scriptsPlace = inspectorOrder("Script");
    // The section is only taken out of the layout, not destroyed, and the same widget is added
    // again below.
    m_cardLayout->removeWidget(m_scripts);
    bool scriptsPlaced = false;
    for (const ComponentPtr& component : inInspectorOrder(entity)) {
        // The section goes before the first component that ranks after 12. With Transform (0) and
        // Animator (13), it lands between their cards.
        if (!scriptsPlaced && inspectorOrder(component->type()) > scriptsPlace) {
            m_cardLayout->addWidget(m_scripts);
            scriptsPlaced = true;
        }
        auto* card = new ComponentCard(m_store, entity.id, component, m_pages->widget(1));
        card->setDocumentation(m_openDocumentation);
        m_cardLayout->addWidget(card);
        m_cards.push_back(card);
        m_cardKeys.push_back(cardKey(*component));
    }
    // Covers an entity without cards or with none that rank after the scripts; the section then
    // comes last.
    if (!scriptsPlaced)
        m_cardLayout->addWidget(m_scripts);
}

std::vector<ComponentCard*> InspectorPanel::cards() const {
    return m_cards;
}

QString InspectorPanel::notice() const {
    return m_pages->currentIndex() == 0 ? m_noticeTitle->text() : QString();
}

} // namespace zantu::editor
