/*
 * Lists an entity's scripts as a column of cards, one per script component, and turns edits on a
 * card into store updates. showEntity matches the components with existing cards by id, creates or
 * discards the rest, then calls show on each card, which fills the controls and rebuilds the
 * property rows if the script's description changed. A card does not modify the component it
 * holds: an edit hands the store a changed copy or calls a store method, and the result appears
 * when showEntity runs again. The help and open buttons are disabled while their hook is unset.
 */
#include "editor/inspector/ScriptsSection.h"

#include "editor/inspector/InspectorFields.h"
#include "editor/theme/theme.h"
#include "engine/components/scriptProperties.h"
#include "shared/types/project.h"
#include "shared/utils/json.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace zantu::editor {
namespace {

// An id with this prefix stands for a built-in controller and not for a project asset, so such a
// script gets no property rows and no Open Script button. Every id in kBuiltins must start with
// it.
constexpr std::string_view kBuiltinPrefix = "builtin:";

struct BuiltinController {
    const char* id;
    const char* label;
};
constexpr std::array<BuiltinController, 2> kBuiltins{{
    {"builtin:platformer-controller", "Platformer Controller"},
    {"builtin:top-down-controller", "Top-down Controller"},
}};

AssetPtr findAsset(const ProjectData& project, const std::string& id) {
    for (const AssetPtr& asset : project.assets) {
        if (asset && asset->id == id)
            return asset;
    }
    return nullptr;
}

/// The script asset a component points at, or null (none, a built-in controller, or a missing asset).
AssetPtr scriptAssetOf(const ScriptComponent& script, const ProjectData& project) {
    if (!script.scriptAssetId || script.scriptAssetId->starts_with(kBuiltinPrefix))
        return nullptr;
    AssetPtr asset = findAsset(project, *script.scriptAssetId);
    return asset && asset->type == AssetType::Script ? asset : nullptr;
}

QToolButton* headerButton(const QString& tip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setObjectName(QStringLiteral("cardHeaderButton"));
    return button;
}

/// Turns a header button off with the reason in its tooltip when the hook it needs is missing.
void requireHook(QAbstractButton* button, bool available, const QString& tip, const QString& missing) {
    button->setEnabled(available);
    button->setToolTip(available ? tip : missing);
}

} // namespace

void ElidedButton::setFullText(const QString& text) {
    // The whole text is kept apart because setText receives the shortened form, from which the
    // full name could not be restored when the button grows.
    m_fullText = text;
    elide();
}

void ElidedButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    elide();
}

// Shortens the text in the middle, so that both ends of a long name stay readable. The room is
// clamped at 0, since a very narrow button would otherwise give a negative width. As this runs on
// each resize, the width should not depend on the text; the card sets an Ignored horizontal policy
// on the button.
void ElidedButton::elide() {
    const int room = std::max(0, contentsRect().width() - 8);
    setText(fontMetrics().elidedText(m_fullText, Qt::ElideMiddle, room));
}

// A built-in's name here is its id without the prefix: "builtin:platformer-controller" gives
// "platformer-controller", while the script list shows the label from kBuiltins. A missing asset
// reads the same as no assignment.
QString scriptDisplayName(const ScriptComponent& script, const ProjectData& project) {
    if (!script.scriptAssetId)
        return QStringLiteral("Unassigned Script");
    if (script.scriptAssetId->starts_with(kBuiltinPrefix))
        return QString::fromStdString(script.scriptAssetId->substr(kBuiltinPrefix.size()));
    if (const AssetPtr asset = findAsset(project, *script.scriptAssetId))
        return QString::fromStdString(asset->name);
    return QStringLiteral("Unassigned Script");
}

// ---- ScriptCard --------------------------------------------------------------------------------------------

ScriptCard::ScriptCard(EditorStore& store, const ScriptHooks& hooks, std::string entityId,
                       std::shared_ptr<const ScriptComponent> script, QWidget* parent)
    : QFrame(parent), m_store(store), m_hooks(hooks), m_entityId(std::move(entityId)), m_script(std::move(script)) {
    setObjectName(QStringLiteral("scriptCard"));

    auto* header = new QHBoxLayout;
    header->setSpacing(4);
    m_enabled = new QCheckBox(this);
    m_enabled->setToolTip(QStringLiteral("Enable script"));
    m_enabled->setAccessibleName(m_enabled->toolTip());
    m_name = new ElidedButton(this);
    m_name->setObjectName(QStringLiteral("scriptName"));
    m_name->setFlat(true);
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_earlier = headerButton(QStringLiteral("Run earlier"), this);
    m_earlier->setArrowType(Qt::UpArrow);
    m_later = headerButton(QStringLiteral("Run later"), this);
    m_later->setArrowType(Qt::DownArrow);
    auto* remove = headerButton(QStringLiteral("Remove script"), this);
    remove->setIcon(theme::icon(QStringLiteral("delete")));
    header->addWidget(m_enabled);
    header->addWidget(m_name, 1);
    header->addWidget(m_earlier);
    header->addWidget(m_later);
    header->addWidget(remove);

    // Both this and labelOf read the project from the store on each call, so assets added or
    // renamed after the card was built are picked up.
    const auto names = [&store] {
        std::vector<ReferenceChoice> choices;
        for (const BuiltinController& builtin : kBuiltins)
            choices.push_back({builtin.id, QString::fromUtf8(builtin.label)});
        for (const AssetPtr& asset : store.getState().project->assets) {
            if (asset && asset->type == AssetType::Script)
                choices.push_back({asset->id, QString::fromStdString(asset->name)});
        }
        return choices;
    };
    const auto labelOf = [&store](const std::string& id) -> std::optional<QString> {
        for (const BuiltinController& builtin : kBuiltins) {
            if (id == builtin.id)
                return QString::fromUtf8(builtin.label);
        }
        const AssetPtr asset = findAsset(*store.getState().project, id);
        return asset && asset->type == AssetType::Script ? std::optional(QString::fromStdString(asset->name))
                                                         : std::nullopt;
    };
    // One form for the script list and the property rows, so their labels line up.
    m_propertyBox = new QWidget(this);
    m_propertyForm = new QFormLayout(m_propertyBox);
    m_propertyForm->setContentsMargins(2, 2, 0, 0);
    m_propertyForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_propertyForm->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_propertyForm->setRowWrapPolicy(QFormLayout::WrapLongRows);
    m_scriptList = new ReferencePicker(names, labelOf, QStringLiteral("No script"), m_propertyBox);
    m_scriptList->setObjectName(QStringLiteral("scriptList"));
    m_propertyForm->addRow(QStringLiteral("Script"), m_scriptList);
    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("hint"));
    m_hint->setWordWrap(true);
    m_hint->setTextFormat(Qt::RichText);
    m_open = new QPushButton(QStringLiteral("Open Script"), this);
    m_open->setObjectName(QStringLiteral("secondaryButton"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(4);
    layout->addLayout(header);
    layout->addWidget(m_propertyBox);
    layout->addWidget(m_hint);
    layout->addWidget(m_open, 0, Qt::AlignLeft);

    connect(m_enabled, &QCheckBox::toggled, this, [this](bool on) {
        auto next = std::static_pointer_cast<ScriptComponent>(m_script->clone());
        next->enabled = on;
        if (live())
            m_store.updateComponent(m_entityId, next);
    });
    // The name button stays clickable for built-in and missing scripts, so the conditions are
    // checked at the click. Once scriptAssetOf succeeds, scriptAssetId is known to be set.
    const auto open = [this] {
        if (m_hooks.openScript && scriptAssetOf(*m_script, *m_store.getState().project))
            m_hooks.openScript(*m_script->scriptAssetId);
    };
    connect(m_name, &QPushButton::clicked, this, open);
    connect(m_open, &QPushButton::clicked, this, open);
    connect(m_earlier, &QToolButton::clicked, this,
            [this] { m_store.moveScriptComponent(m_entityId, m_script->id, -1); });
    connect(m_later, &QToolButton::clicked, this, [this] { m_store.moveScriptComponent(m_entityId, m_script->id, 1); });
    connect(remove, &QToolButton::clicked, this, [this] { m_store.removeScriptComponent(m_entityId, m_script->id); });
    m_scriptList->changed = [this](const std::optional<std::string>& id) {
        if (live())
            m_store.updateComponent(m_entityId, withScriptAsset(*m_script, id, m_store.getState().project->assets));
    };
}

// Shows the same script again so that changed hooks or assets take effect, with the position from
// the last show.
void ScriptCard::refresh() {
    show(m_script, m_index, m_count);
}

// Brings the controls in line with the component; the constructor leaves them unfilled, so a new
// card needs this call before it is of use. `script` must not be null, `index` is its place among
// the entity's scripts and `count` their number.
void ScriptCard::show(std::shared_ptr<const ScriptComponent> script, std::size_t index, std::size_t count) {
    m_script = std::move(script);
    m_index = index;
    m_count = count;
    const ProjectData& project = *m_store.getState().project;
    {
        // setChecked emits toggled, whose handler would write the component back to the store.
        const QSignalBlocker block(m_enabled);
        m_enabled->setChecked(m_script->enabled);
    }
    const AssetPtr asset = scriptAssetOf(*m_script, project);
    const QString name = scriptDisplayName(*m_script, project);
    m_name->setFullText(name);
    const bool opens = asset && m_hooks.openScript;
    // A property selector in the style sheet takes effect only after unpolish and polish, so that
    // is done just when the value flips. The isValid test covers the first call, when the unset
    // property reads as false.
    if (m_name->property("opens").toBool() != opens || !m_name->property("opens").isValid()) {
        m_name->setProperty("opens", opens); // the style sheet shows an openable name as a link
        m_name->style()->unpolish(m_name);
        m_name->style()->polish(m_name);
    }
    m_name->setCursor(opens ? Qt::PointingHandCursor : Qt::ArrowCursor);
    m_name->setToolTip(opens ? QStringLiteral("Open %1").arg(name) : name);
    m_earlier->setEnabled(index > 0);
    // With three scripts, index 2 cannot move later, since 2 + 1 < 3 fails. Adding to the index
    // avoids count - 1, which would wrap round for an unsigned 0.
    m_later->setEnabled(index + 1 < count);
    m_scriptList->showReference(m_script->scriptAssetId ? std::optional<std::string>(*m_script->scriptAssetId)
                                                        : std::nullopt);

    const Json properties = asset ? scriptPropertiesOf(*asset) : Json();
    // Rows are rebuilt only when the description changes, because a rebuild deletes the editors
    // and with them the focus and any half-typed text. Ordinary value changes go through row.show
    // below. The second test catches rows and description disagreeing on whether there is anything
    // to show.
    if (properties != m_shownProperties || m_rows.empty() != !(properties.is_array() && !properties.empty()))
        rebuildProperties(properties);
    for (PropertyRow& row : m_rows) {
        // A stored value wins over the default: stored 5 with default 3 shows 5, nothing stored
        // shows 3. Showing a default does not store it.
        const auto stored = m_script->properties.find(row.name);
        row.show(stored != m_script->properties.end() ? stored->second : row.defaultValue);
    }

    // Only an array counts as a compiled description, and an empty one means that no properties
    // are exposed. Without a script asset the hint stays hidden.
    const bool compiled = asset && properties.is_array();
    m_hint->setVisible(asset && (!compiled || properties.empty()));
    if (asset && !compiled) {
        m_hint->setText(QStringLiteral("This script has not compiled yet; its properties show once it does."));
    } else {
        m_hint->setText(QStringLiteral("No exposed properties. Add <code>@property()</code> to a field."));
    }
    m_open->setVisible(asset != nullptr);
    requireHook(m_open, static_cast<bool>(m_hooks.openScript), QStringLiteral("Open %1 in the script editor").arg(name),
                QStringLiteral("The script workspace is not part of this build"));
}

void ScriptCard::rebuildProperties(const Json& properties) {
    // Remembered even when it is not an array, so that show does not rebuild for the same
    // description again.
    m_shownProperties = properties;
    // The show functions hold raw pointers to the editors, so they are dropped before removeRow
    // deletes those widgets.
    m_rows.clear();
    while (m_propertyForm->rowCount() > 1) // row 0 is the script list
        m_propertyForm->removeRow(1);
    if (!properties.is_array())
        return;
    for (const Json& property : properties) {
        const auto name = property.is_object() ? property.find("name") : property.end();
        // An entry without a string name has no key to be stored under, so it gets no row. The
        // check also ensures that `property` is an object, which value() below requires.
        if (name == property.end() || !name->is_string())
            continue;
        PropertyRow row;
        row.name = name->get<std::string>();
        row.defaultValue = property.value("defaultValue", Json());
        // The callback keeps its own copy of the name because `row` is moved away at the end of
        // the loop.
        ScriptPropertyEditor editor = makeScriptPropertyEditor(
            m_store, property, m_entityId, m_propertyBox,
            [this, propertyName = row.name](Json value) { writeProperty(propertyName, std::move(value)); });
        row.editor = editor.widget;
        row.show = std::move(editor.show);
        row.editor->setObjectName(QString::fromStdString(row.name));
        m_propertyForm->addRow(scriptPropertyLabel(property), row.editor);
        m_rows.push_back(std::move(row));
    }
}

// Stores one property by handing the store a changed clone of the component. A value equal to the
// stored one is dropped, so an edit that ends where it began makes no update; a stored integer 5
// and a 5.0 from a number field compare equal. With nothing stored, even the default value is
// written and from then on kept explicitly.
void ScriptCard::writeProperty(const std::string& name, Json value) {
    const auto stored = m_script->properties.find(name);
    if (stored != m_script->properties.end() && stored->second == value)
        return;
    if (!live())
        return;
    auto next = std::static_pointer_cast<ScriptComponent>(m_script->clone());
    next->properties[name] = std::move(value);
    m_store.updateComponent(m_entityId, next);
}

bool ScriptCard::live() const {
    // A field that finishes its edit as the inspector leaves (another scene became active, the entity was
    // deleted) has nothing left to write to.
    const ScenePtr scene = m_store.getState().findActiveScene();
    return scene && scene->findEntity(m_entityId) != nullptr;
}

QWidget* ScriptCard::propertyEditor(const std::string& name) const {
    for (const PropertyRow& row : m_rows) {
        if (row.name == name)
            return row.editor;
    }
    return nullptr;
}

// Starts at row 1 because row 0 is the script list. The cast holds because addRow with a text
// creates a QLabel for it.
QStringList ScriptCard::propertyLabels() const {
    QStringList labels;
    for (int i = 1; i < m_propertyForm->rowCount(); ++i) {
        if (auto* item = m_propertyForm->itemAt(i, QFormLayout::LabelRole); item && item->widget())
            labels << static_cast<QLabel*>(item->widget())->text();
    }
    return labels;
}

// ---- ScriptsSection ----------------------------------------------------------------------------------------

ScriptsSection::ScriptsSection(EditorStore& store, QWidget* parent) : QFrame(parent), m_store(store) {
    setObjectName(QStringLiteral("scriptsSection"));
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    auto* title = new QLabel(QStringLiteral("Scripts"), this);
    title->setObjectName(QStringLiteral("sectionHeading"));
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("countBadge"));
    m_help = headerButton(QStringLiteral("Open Script API documentation"), this);
    m_help->setText(QStringLiteral("?"));
    m_add = new QPushButton(theme::icon(QStringLiteral("add")), QStringLiteral("Add Script"), this);
    m_add->setObjectName(QStringLiteral("addScriptButton"));
    header->addWidget(title);
    header->addWidget(m_count);
    header->addWidget(m_help);
    header->addStretch(1);
    header->addWidget(m_add);

    m_empty = new QLabel(QStringLiteral("No scripts attached. Scripts execute from top to bottom."), this);
    m_empty->setObjectName(QStringLiteral("hint"));
    m_empty->setWordWrap(true);
    m_cardLayout = new QVBoxLayout;
    m_cardLayout->setSpacing(6);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(6);
    layout->addLayout(header);
    layout->addWidget(m_empty);
    layout->addLayout(m_cardLayout);

    // The new component starts with the first script asset in project order, or with no script
    // when the project has none.
    connect(m_add, &QPushButton::clicked, this, [this] {
        std::optional<std::string> first;
        for (const AssetPtr& asset : m_store.getState().project->assets) {
            if (asset && asset->type == AssetType::Script) {
                first = asset->id;
                break;
            }
        }
        m_store.addScriptComponent(m_entityId, first);
    });
    connect(m_help, &QToolButton::clicked, this, [this] {
        if (m_hooks.openDocumentation)
            m_hooks.openDocumentation("Script");
    });
    // Needs m_help, so it comes after the widgets are made; the help button stays disabled until
    // real hooks are given.
    setHooks({});
}

void ScriptsSection::setHooks(ScriptHooks hooks) {
    m_hooks = std::move(hooks);
    requireHook(m_help, static_cast<bool>(m_hooks.openDocumentation), QStringLiteral("Open Script API documentation"),
                QStringLiteral("The scripting help is not part of this build"));
    for (ScriptCard* card : m_order)
        card->refresh();
}

void ScriptsSection::showEntity(const EntityData& entity) {
    // Cards go later: this runs inside a card's own buttons ("Remove script").
    const auto discard = [this](ScriptCard* card) {
        m_cardLayout->removeWidget(card);
        card->hide();
        card->deleteLater();
    };
    // A card writes to the entity id it was built with, so cards are not reused for another entity
    // even if a script id matches.
    if (entity.id != m_entityId) {
        for (auto& [id, card] : m_cards)
            discard(card);
        m_cards.clear();
        m_order.clear();
        m_entityId = entity.id;
    }
    std::vector<std::shared_ptr<const ScriptComponent>> scripts;
    for (const ComponentPtr& component : entity.components) {
        if (componentAs<ScriptComponent>(component.get()))
            scripts.push_back(std::static_pointer_cast<const ScriptComponent>(component));
    }
    std::vector<ScriptCard*> order;
    std::map<std::string, ScriptCard*, std::less<>> kept;
    for (const auto& script : scripts) {
        ScriptCard* card = nullptr;
        // Found cards are taken out of m_cards, so what is left after the loop belongs to scripts
        // that are gone. With cards A and B and scripts B and C, B is reused, C is created and A
        // is discarded.
        if (const auto found = m_cards.find(script->id); found != m_cards.end()) {
            card = found->second;
            m_cards.erase(found);
        } else {
            card = new ScriptCard(m_store, m_hooks, m_entityId, script, this);
        }
        kept.emplace(script->id, card);
        order.push_back(card);
    }
    for (auto& [id, card] : m_cards)
        discard(card); // scripts that were removed
    m_cards = std::move(kept);
    // The layout is touched only when the sequence differs: going from A, B to B, A takes both out
    // and adds them in the new order. removeWidget does nothing for a new card that is not in the
    // layout yet.
    if (order != m_order) {
        for (ScriptCard* card : order)
            m_cardLayout->removeWidget(card);
        for (ScriptCard* card : order)
            m_cardLayout->addWidget(card);
        m_order = std::move(order);
    }
    // Every card refreshes: its place may have changed, and the assets it shows live outside the entity.
    for (std::size_t i = 0; i < scripts.size(); ++i)
        m_order[i]->show(scripts[i], i, scripts.size());
    m_count->setText(QString::number(scripts.size()));
    m_empty->setVisible(scripts.empty());
}

} // namespace zantu::editor
