// The hand-written rows that list project data: the Animator's controller and default, the Text Renderer's
// fonts and the Dialogue Box's entities, prefab and lines.
#include "editor/dialogue/dialogueLabels.h"
#include "editor/inspector/ComponentCard.h"
#include "editor/inspector/referenceChoices.h"
#include "editor/inspector/handWrittenRows.h"

#include "engine/assets/projectFonts.h"
#include "engine/tilemap/tilemapLayers.h"
#include "shared/types/components/animator.h"
#include "shared/types/components/dialogue.h"
#include "shared/types/components/sprite.h"
#include "shared/types/components/text.h"
#include "shared/types/components/tilemap.h"
#include "shared/types/project.h"
#include "shared/utils/text.h"

#include <nlohmann/json.hpp>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QDropEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>

#include <algorithm>
#include <array>

namespace zantu::editor {
namespace {

/// Refills a list only when its entries changed, so an unrelated edit keeps an open list as it is.
void fillList(QComboBox* list, const std::vector<std::pair<QString, QString>>& entries, const QString& selected) {
    // Counts are compared first, so the loop can index both sides with the same i. The comparison
    // covers label and stored value, so renaming an item also causes a refill.
    bool same = list->count() == static_cast<int>(entries.size());
    for (int i = 0; same && i < list->count(); ++i)
        same = list->itemText(i) == entries[static_cast<std::size_t>(i)].first &&
               list->itemData(i).toString() == entries[static_cast<std::size_t>(i)].second;
    // Clearing and refilling moves the current index. With signals blocked, nothing listening to
    // the list takes a refresh for a choice.
    const QSignalBlocker block(list);
    if (!same) {
        list->clear();
        for (const auto& [label, value] : entries)
            list->addItem(label, value);
    }
    // findData gives -1 for a value that is not listed, and max turns that into index 0. Callers
    // rely on this by putting their "none" entry first.
    list->setCurrentIndex(std::max(0, list->findData(selected)));
}

// Null, a missing id and any non-string value all come out as an empty string, which the lists
// here treat as "nothing chosen".
QString idOf(const Json& value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

/// The entry for a stored id the list does not offer, so the value is shown rather than silently dropped.
void keepMissing(std::vector<std::pair<QString, QString>>& entries, const QString& id, const QString& what) {
    // An empty id means nothing is chosen, and the caller's own "none" entry already stands for
    // that.
    if (id.isEmpty())
        return;
    for (const auto& entry : entries) {
        if (entry.second == id)
            return;
    }
    // Added at the end, so index 0 stays the fallback entry. For example, a stored "c7" that
    // matches no controller adds "Missing controller" with the data "c7", which fillList then
    // finds and selects. Once another entry is chosen, the next refresh builds the list without
    // it.
    entries.emplace_back(QStringLiteral("Missing %1").arg(what), id);
}

// Edits a component through a copy: the current one is read at the moment of the edit, copied,
// changed by `edit` and written back whole. Fields that must change together therefore go out in a
// single write. Nothing happens when the card's component is not a T.
template <class T> void writeTyped(ComponentCard& card, const std::function<void(T&)>& edit) {
    const auto* current = componentAs<T>(card.component().get());
    if (!current)
        return;
    // The current component is only reachable as const and is shared with the store's state, so
    // the change goes into a copy.
    auto next = std::make_shared<T>(*current);
    edit(*next);
    card.writeComponent(next);
}

QComboBox* makeList(ComponentCard& card, const QString& tip) {
    auto* list = new QComboBox(&card);
    compactList(list);
    list->setToolTip(tip);
    return list;
}

} // namespace

// Builds a list row for a field that stores an id. `choices` runs on each refresh against the
// project of that moment, so added, renamed and removed items show up without rebuilding the row.
// The handlers keep `field` by reference, so it must outlive the card.
QComboBox* addIdListRow(ComponentCard& card, const FieldInfo& field, const QString& tip, const QString& noneLabel,
                        const QString& missing, std::function<IdChoices(const ProjectData&)> choices) {
    auto* list = makeList(card, tip);
    // activated is emitted for a user's choice only, not for setCurrentIndex, so a refresh that
    // moves the selection does not write the field.
    QObject::connect(list, &QComboBox::activated, &card, [&card, &field, list](int index) {
        const QString id = list->itemData(index).toString();
        // The "none" entry carries an empty string, and the field stores that as null rather than
        // as "".
        card.writeField(field, id.isEmpty() ? Json(nullptr) : Json(id.toStdString()));
    });
    card.addCustomRow(
        &field, fieldLabel(field), list,
        [&card, &field, list, noneLabel, missing, choices = std::move(choices)] {
            const QString selected = idOf(field.get(card.component().get()));
            // The "none" entry goes in first because fillList falls back to index 0.
            IdChoices entries{{noneLabel, QString()}};
            const IdChoices offered = choices(*card.store().getState().project);
            entries.insert(entries.end(), offered.begin(), offered.end());
            // Must come after the offered entries are in; otherwise every stored id would look
            // missing.
            keepMissing(entries, selected, missing);
            fillList(list, entries, selected);
        },
        true);
    return list;
}

namespace {

// ---- Fonts --------------------------------------------------------------------------------------------

struct FontEntry {
    // The label is only shown. The value is what the component stores as its font family and also
    // what the row compares to find the current entry, so changing a value here makes components
    // that hold the old text appear as having an unlisted font.
    const char* label;
    const char* value;
};
struct FontGroup {
    const char* title;
    std::vector<FontEntry> entries;
};

// Built on the first call and shared afterwards; both the refresh test and the list fill walk it
// in this order.
const std::vector<FontGroup>& builtInFonts() {
    static const std::vector<FontGroup> groups{
        {"UI & System",
         {{"System UI", "system-ui, sans-serif"},
          {"Apple System", "-apple-system, BlinkMacSystemFont, sans-serif"},
          {"Segoe UI", "\"Segoe UI\", sans-serif"},
          {"Avenir Next", "\"Avenir Next\", Avenir, sans-serif"}}},
        {"Sans Serif",
         {{"Arial", "Arial, sans-serif"},
          {"Helvetica", "Helvetica, Arial, sans-serif"},
          {"Verdana", "Verdana, sans-serif"},
          {"Trebuchet MS", "\"Trebuchet MS\", sans-serif"},
          {"Tahoma", "Tahoma, sans-serif"},
          {"Gill Sans", "\"Gill Sans\", sans-serif"},
          {"Futura", "Futura, sans-serif"},
          {"Century Gothic", "\"Century Gothic\", sans-serif"},
          {"Impact", "Impact, sans-serif"},
          {"Sans Serif (generic)", "sans-serif"}}},
        {"Serif",
         {{"Georgia", "Georgia, serif"},
          {"Times New Roman", "\"Times New Roman\", serif"},
          {"Palatino", "Palatino, \"Palatino Linotype\", serif"},
          {"Baskerville", "Baskerville, serif"},
          {"Didot", "Didot, serif"},
          {"Hoefler Text", "\"Hoefler Text\", serif"},
          {"Serif (generic)", "serif"}}},
        {"Monospace",
         {{"SF Mono", "\"SFMono-Regular\", \"SF Mono\", monospace"},
          {"Courier New", "\"Courier New\", monospace"},
          {"Menlo", "Menlo, monospace"},
          {"Monaco", "Monaco, monospace"},
          {"Consolas", "Consolas, monospace"},
          {"Monospace (generic)", "monospace"}}},
    };
    return groups;
}

// Adds a bold entry that cannot be picked. It gets no item data, so a reader of itemData can tell
// it from a real choice by the invalid variant.
void addHeading(QComboBox* list, const QString& title) {
    list->addItem(title);
    // A QComboBox uses a QStandardItemModel unless given another model. With a different one the
    // cast yields null and the heading stays an ordinary entry, which is why the font row's
    // handler also checks for missing data.
    auto* model = qobject_cast<QStandardItemModel*>(list->model());
    if (QStandardItem* item = model ? model->item(list->count() - 1) : nullptr) {
        item->setFlags(Qt::NoItemFlags); // a group heading, not a choice
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
    }
}

} // namespace

// One instance shared by all cards and handed out by reference. The rows look up its functions
// when clicked or refreshed, not when built, so a function assigned later still takes effect. Each
// may be empty and is tested before the call.
InspectorRequests& inspectorRequests() {
    static InspectorRequests requests;
    return requests;
}

// ---- Animator -----------------------------------------------------------------------------------------

void addAnimatorControllerRow(ComponentCard& card, const FieldInfo& field) {
    auto* list = makeList(card, QStringLiteral("The state machine that chooses this animator's clips"));
    QObject::connect(list, &QComboBox::activated, &card, [&card, list](int index) {
        const std::string id = list->itemData(index).toString().toStdString();
        const ProjectPtr project = card.store().getState().project;
        // The controller and the clips it needs go into one write, so no state is stored in which
        // the animator has the controller but lacks its clips.
        writeTyped<AnimatorComponent>(card, [&](AnimatorComponent& animator) {
            animator.controllerId = id.empty() ? Nullable<std::string>() : Nullable<std::string>(id);
            // Merges the clips used by the chosen controller's states into the animator's own
            // list. With clipIds [a] and states using a, b, b and no clip, the result is [a, b]:
            // the search runs over the growing list, so a repeated clip is added once. Clips
            // already listed are kept, also when the controller is changed or removed.
            for (const AnimatorControllerPtr& controller : project->animatorControllers) {
                if (controller->id != id)
                    continue;
                for (const AnimationState& state : controller->states) {
                    if (state.clipId && std::find(animator.clipIds.begin(), animator.clipIds.end(), *state.clipId) ==
                                            animator.clipIds.end())
                        animator.clipIds.push_back(*state.clipId);
                }
            }
        });
    });
    auto* open = new QPushButton(&card);
    open->setObjectName(QStringLiteral("animatorControllerButton"));
    QObject::connect(open, &QPushButton::clicked, &card, [&card] {
        // Read again on each click, since the component may have been replaced since the row was
        // built.
        const auto* animator = componentAs<AnimatorComponent>(card.component().get());
        if (!animator)
            return;
        // With a controller set, the button opens that one; without one, it asks the store to
        // create one for this entity. The same condition picks the button's text in the refresh
        // below.
        if (animator->controllerId)
            card.store().setActiveAnimatorController(*animator->controllerId);
        else
            card.store().createAnimatorController(card.entityId());
        // Comes after the store call, so the panel is shown with the store already changed.
        if (inspectorRequests().showAnimationPanel)
            inspectorRequests().showAnimationPanel();
    });
    // This refresh also sets the text of the button, which sits in a row of its own, because both
    // depend on the same stored id.
    card.addCustomRow(
        &field, fieldLabel(field), list,
        [&card, &field, list, open] {
            const QString selected = idOf(field.get(card.component().get()));
            std::vector<std::pair<QString, QString>> entries{{QStringLiteral("No controller"), QString()}};
            for (const AnimatorControllerPtr& controller : card.store().getState().project->animatorControllers)
                entries.emplace_back(QString::fromStdString(controller->name), QString::fromStdString(controller->id));
            keepMissing(entries, selected, QStringLiteral("controller"));
            fillList(list, entries, selected);
            // Decided by the stored id alone, so a controller shown as missing still gives "Open".
            open->setText(selected.isEmpty() ? QStringLiteral("Create Animator Controller")
                                             : QStringLiteral("Open Animator Controller"));
        },
        true);
    auto* buttonRow = new QWidget(&card);
    auto* layout = new QHBoxLayout(buttonRow);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(open);
    layout->addStretch(1);
    // No field and an empty refresh: the button's text is kept up to date by the controller row
    // above.
    card.addCustomRow(nullptr, QString(), buttonRow, [] {});
}

void addAnimatorDefaultRow(ComponentCard& card, const FieldInfo& field) {
    // Two widgets answer the same question, and one is visible at a time: the label names the
    // controller's default state, the list picks a clip when there is no controller.
    auto* state = new QLabel(&card);
    state->setObjectName(QStringLiteral("defaultState"));
    auto* clip = makeList(card, QStringLiteral("The clip played first"));
    QObject::connect(clip, &QComboBox::activated, &card, [&card, clip](int index) {
        const std::string id = clip->itemData(index).toString().toStdString();
        // The default clip is also put into clipIds if it is not there yet, in the same write.
        // Choosing "No clip" clears the default but removes nothing from clipIds.
        writeTyped<AnimatorComponent>(card, [&](AnimatorComponent& animator) {
            animator.defaultClipId = id.empty() ? Nullable<std::string>() : Nullable<std::string>(id);
            if (!id.empty() &&
                std::find(animator.clipIds.begin(), animator.clipIds.end(), id) == animator.clipIds.end())
                animator.clipIds.push_back(id);
        });
    });
    // The label is filled by the clip row's refresh, so its own refresh does nothing.
    card.addCustomRow(nullptr, QStringLiteral("Default State"), state, [] {});
    card.addCustomRow(
        &field, fieldLabel(field), clip,
        [&card, &field, state, clip] {
            const auto* animator = componentAs<AnimatorComponent>(card.component().get());
            const ProjectPtr project = card.store().getState().project;
            // A component that is not an animator counts as uncontrolled, which makes the
            // dereferences of `animator` in the controlled branch valid.
            const bool controlled = animator && animator->controllerId;
            // Both visibilities are set before the early return below, so switching between
            // controller and clip leaves no stale row on screen.
            card.setEditorRowVisible(state, controlled);
            card.setEditorRowVisible(clip, !controlled);
            if (controlled) {
                // "None" stays when the controller is not in the project, has no default state, or
                // names a state it does not contain.
                QString name = QStringLiteral("None");
                for (const AnimatorControllerPtr& controller : project->animatorControllers) {
                    if (controller->id != *animator->controllerId || !controller->defaultStateId)
                        continue;
                    for (const AnimationState& s : controller->states) {
                        if (s.id == *controller->defaultStateId)
                            name = QString::fromStdString(s.name);
                    }
                }
                state->setText(name);
                // The hidden clip list is left as it was; it is filled again on the first refresh
                // without a controller.
                return;
            }
            const QString selected = idOf(field.get(card.component().get()));
            // Offers every clip of the project, not just those in clipIds, which is why the
            // handler above may have to add the chosen one.
            std::vector<std::pair<QString, QString>> entries{{QStringLiteral("No clip"), QString()}};
            for (const AnimationClipPtr& animation : project->animations)
                entries.emplace_back(QString::fromStdString(animation->name), QString::fromStdString(animation->id));
            keepMissing(entries, selected, QStringLiteral("clip"));
            fillList(clip, entries, selected);
        },
        true);
}

/// What a running animator reports: its state, clip, frame, time, speed and parameters, "—" until the
/// first report. Follows the play mode and the reports on its own.
class AnimatorDebugView final : public QFrame {
public:
    // Creates the six value labels once; after that refresh() only changes their text. The card is
    // both the parent widget and the source of the store and entity id, so the view must not
    // outlive it.
    AnimatorDebugView(ComponentCard& card) : QFrame(&card), m_card(card) {
        setObjectName(QStringLiteral("runtimeDebug"));
        auto* form = new QFormLayout(this);
        form->setContentsMargins(6, 4, 6, 4);
        auto* title = new QLabel(QStringLiteral("Runtime Debug"), this);
        title->setObjectName(QStringLiteral("sectionLabel"));
        form->addRow(title);
        // The order here is a contract with refresh(), which writes to m_values by position: 0 is
        // the state and 5 the parameters. A label added in the middle shifts the ones after it.
        for (const char* label : {"Current State", "Current Clip", "Frame", "Normalized Time", "Speed", "Parameters"}) {
            auto* value = new QLabel(QStringLiteral("—"), this);
            value->setWordWrap(true);
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
            form->addRow(QString::fromUtf8(label), value);
            m_values.push_back(value);
        }
        // The selector picks just the play mode and the animator reports, so edits to the rest of
        // the state do not trigger a refresh through this path.
        m_subscription = ScopedSubscription(subscribeSelector(
            card.store(), [](const EditorState& s) { return std::make_tuple(s.playMode, s.animatorDebug); },
            [this](const auto&, const auto&) { refresh(); }));
        refresh();
    }

    // Reached from the constructor, the subscription and the card's row refresh. It reads
    // everything anew from the store, so the order of these calls does not matter.
    void refresh() {
        const EditorState& state = m_card.store().getState();
        // Every mode other than Editing counts as running.
        const bool running = state.playMode != PlayMode::Editing;
        setVisible(running);
        if (!running)
            return;
        // Points into the state's own map, so it is used within this call and not kept.
        const AnimatorDebugState* debug = nullptr;
        if (state.animatorDebug) {
            if (const auto found = state.animatorDebug->find(m_card.entityId()); found != state.animatorDebug->end())
                debug = &found->second;
        }
        const QString none = QStringLiteral("—");
        // Covers both no reports at all and no report for this entity. The dashes also replace
        // values left from an earlier run.
        if (!debug) {
            for (QLabel* value : m_values)
                value->setText(none);
            return;
        }
        QString clip = none;
        if (debug->clipId) {
            // The id is the fallback, shown when no clip of the project carries it; a match
            // replaces it with the clip's name.
            clip = QString::fromStdString(*debug->clipId);
            for (const AnimationClipPtr& animation : state.project->animations) {
                if (animation->id == *debug->clipId)
                    clip = QString::fromStdString(animation->name);
            }
        }
        QStringList parameters;
        // Values are printed as JSON text, so a number or flag reads "speed: 1.5" or "grounded:
        // true", while a string keeps its quotes.
        if (debug->parameters.is_object()) {
            for (const auto& [name, value] : debug->parameters.items())
                parameters << QStringLiteral("%1: %2").arg(QString::fromStdString(name),
                                                           QString::fromStdString(value.dump()));
        }
        m_values[0]->setText(debug->stateName.empty() ? none : QString::fromStdString(debug->stateName));
        m_values[1]->setText(clip);
        // Frames are shown counting from 1: a reported frame 0 reads "1".
        m_values[2]->setText(QString::number(debug->frame + 1));
        // Two fixed decimals, so 0.5 reads "0.50" and the text keeps a steady width while playing.
        m_values[3]->setText(QString::number(debug->normalizedTime, 'f', 2));
        m_values[4]->setText(QString::number(debug->speed));
        m_values[5]->setText(parameters.isEmpty() ? none : parameters.join(QStringLiteral(", ")));
    }

private:
    ComponentCard& m_card;
    std::vector<QLabel*> m_values;
    // Declared last, so it is destroyed first, before m_values, which its callback reads through
    // refresh().
    ScopedSubscription m_subscription;
};

void addAnimatorDebugRows(ComponentCard& card) {
    auto* view = new AnimatorDebugView(card);
    // The view's own subscription does not watch the project, so a renamed clip reaches it through
    // this row refresh.
    card.addCustomRow(nullptr, QString(), view, [view] { view->refresh(); });
    // Applies the rule of refresh() once more after the row is added, so the view starts hidden
    // while editing.
    view->setVisible(card.store().getState().playMode != PlayMode::Editing);
}

// ---- Text Renderer ------------------------------------------------------------------------------------

void addFontRow(ComponentCard& card, const FieldInfo& field) {
    auto* list = makeList(card, QStringLiteral("Font family: a project font or a system font"));
    // The built-in groups alone make 31 entries, 27 fonts and 4 headings, so the popup shows 20 at
    // a time and scrolls.
    list->setMaxVisibleItems(20);
    QObject::connect(list, &QComboBox::activated, &card, [&card, list](int index) {
        const QVariant value = list->itemData(index);
        // Headings carry no data. Should one be activated, it is ignored instead of being stored
        // as an empty family.
        if (!value.isValid())
            return;
        const std::string family = value.toString().toStdString();
        const ProjectPtr project = card.store().getState().project;
        // Family and asset id are written together. The asset id is cleared first, so moving from
        // a project font to a system font does not leave the old asset attached.
        writeTyped<TextRendererComponent>(card, [&](TextRendererComponent& text) {
            text.fontFamily = family;
            text.fontAssetId = Nullable<std::string>();
            // The first font asset with this family wins, so two assets sharing a family resolve
            // to the earlier one.
            for (const AssetPtr& asset : project->assets) {
                if (asset->type == AssetType::Font && projectFontFamily(*asset) == family) {
                    text.fontAssetId = asset->id;
                    break;
                }
            }
        });
    });
    // Remembers what the list was last filled from, across refreshes. It starts empty, while each
    // refresh compares a vector with at least one element, so the first refresh always fills the
    // list.
    auto fonts = std::make_shared<std::vector<std::pair<QString, QString>>>();
    card.addCustomRow(
        &field, fieldLabel(field), list,
        [&card, &field, list, fonts] {
            const QString current = idOf(field.get(card.component().get()));
            std::vector<std::pair<QString, QString>> projectFonts;
            for (const AssetPtr& asset : card.store().getState().project->assets) {
                if (asset->type == AssetType::Font)
                    projectFonts.emplace_back(QString::fromStdString(projectFontLabel(*asset)),
                                              QString::fromStdString(projectFontFamily(*asset)));
            }
            // True when the stored family is a project font or one of the built-in values,
            // compared as exact text.
            bool known = false;
            for (const auto& font : projectFonts)
                known = known || font.second == current;
            for (const FontGroup& group : builtInFonts()) {
                for (const FontEntry& entry : group.entries)
                    known = known || current == QString::fromUtf8(entry.value);
            }
            // Rebuilt only when the project's fonts or an unlisted current family change.
            projectFonts.emplace_back(known ? QString() : current, QString());
            const QSignalBlocker block(list);
            // The last element is a marker, not a font: it holds the stored family when that is
            // unlisted and is empty otherwise. With one project font and an unlisted "Papyrus" the
            // vector has two elements, the font and the marker. Going from one listed font to
            // another leaves the vector equal, so the list is not rebuilt.
            if (projectFonts != *fonts) {
                *fonts = projectFonts;
                list->clear();
                // An unlisted family gets an entry at the top, with itself as data, so the search
                // at the end finds and shows it.
                if (!known && !current.isEmpty())
                    list->addItem(current, current);
                // The marker is always present, so more than one element means at least one
                // project font.
                if (projectFonts.size() > 1)
                    addHeading(list, QStringLiteral("Project Fonts"));
                // Stops before the marker. Writing i + 1 < size() avoids subtracting from an
                // unsigned size.
                for (std::size_t i = 0; i + 1 < projectFonts.size(); ++i)
                    list->addItem(projectFonts[i].first, projectFonts[i].second);
                for (const FontGroup& group : builtInFonts()) {
                    addHeading(list, QString::fromUtf8(group.title));
                    for (const FontEntry& entry : group.entries)
                        list->addItem(QString::fromUtf8(entry.label), QString::fromUtf8(entry.value));
                }
            }
            list->setCurrentIndex(std::max(0, list->findData(current)));
        },
        true);
}

// ---- Dialogue Box -------------------------------------------------------------------------------------

void addEntityReferenceRow(ComponentCard& card, const FieldInfo& field, const char* requiredComponent,
                           const char* noneLabel) {
    // The scene's entities are listed only when the list opens: refreshing a card after every edit must not
    // walk a scene of thousands of entities. A refresh only names the current target (one lookup).
    ReferenceSource source = entityReferences(card.store(), card.entityId(),
                                              requiredComponent ? std::string(requiredComponent) : std::string());
    // The two functions of `source` are moved into the picker here, so `source` must not be used
    // afterwards. An empty component name, passed above for a null `requiredComponent`, stands for
    // no required component, matching the tooltip below.
    auto* list = new ReferencePicker(std::move(source.choices), std::move(source.labelOf),
                                     QString::fromUtf8(noneLabel), &card);
    guardWheel(list);
    list->setMinimumWidth(60);
    list->setToolTip(requiredComponent
                         ? QStringLiteral("An entity of this scene with a %1").arg(QString::fromUtf8(requiredComponent))
                         : QStringLiteral("Another entity of this scene"));
    // An empty choice is stored as null, and the refresh below turns anything but a non-empty
    // string back into an empty choice.
    list->changed = [&card, &field](const std::optional<std::string>& id) {
        card.writeField(field, id ? Json(*id) : Json(nullptr));
    };
    card.addCustomRow(
        &field, fieldLabel(field), list,
        [&card, &field, list] {
            const QString selected = idOf(field.get(card.component().get()));
            list->showReference(selected.isEmpty() ? std::nullopt : std::optional(selected.toStdString()));
        },
        true);
}

namespace {

/// Lets an asset list take an asset dragged from the asset browser: the dragged asset (the tile's own id) is
/// written when its kind is one the list offers.
class AssetDropTarget final : public QObject {
public:
    // The list is the parent, so the filter lives exactly as long as the widget it watches. The
    // kinds arrive as views and are copied into strings, because they are needed for each later
    // drag.
    AssetDropTarget(ComponentCard& card, const FieldInfo& field, std::string_view kind, std::string_view secondKind,
                    QComboBox* list)
        : QObject(list), m_card(card), m_field(field), m_kind(kind), m_secondKind(secondKind) {
        // Without this Qt delivers no drag or drop events to the list, and the filter would have
        // nothing to handle.
        list->setAcceptDrops(true);
        list->installEventFilter(this);
    }

protected:
    // Returning true keeps an event from the list's own handling, which is done for the three drag
    // events whether or not the asset fits. All other events pass through untouched.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::DragEnter && event->type() != QEvent::DragMove && event->type() != QEvent::Drop) {
            return QObject::eventFilter(watched, event);
        }
        // Drag enter and drag move events both derive from QDropEvent, so one cast serves all
        // three types.
        auto* drop = static_cast<QDropEvent*>(event);
        const std::optional<std::string> id = acceptedId(*drop->mimeData());
        if (!id) {
            drop->ignore();
            return true;
        }
        // Enter and move have to be accepted as well, or Qt would not deliver the drop. The field
        // is written on the drop alone, so hovering changes nothing.
        drop->acceptProposedAction();
        if (event->type() == QEvent::Drop) {
            m_card.writeField(m_field, Json(*id));
        }
        return true;
    }

private:
    // Gives the dragged asset's id, or none when the data is of another type, the id is not in the
    // project, or its kind is not offered. The project is read on each event, so the answer
    // follows its current assets.
    std::optional<std::string> acceptedId(const QMimeData& data) const {
        static constexpr const char* kAssetDragType = "application/x-zantu-asset";
        if (!data.hasFormat(kAssetDragType)) {
            return std::nullopt;
        }
        const std::string id = data.data(kAssetDragType).toStdString();
        for (const AssetPtr& asset : m_card.store().getState().project->assets) {
            if (asset->id == id) {
                const bool offered = asset->type == m_kind || (!m_secondKind.empty() && asset->type == m_secondKind);
                // The search ends at the matching id: an asset of the wrong kind is refused here
                // without looking further.
                return offered ? std::optional(id) : std::nullopt;
            }
        }
        return std::nullopt;
    }

    ComponentCard& m_card;
    // Held by reference, so the field description must outlive the list.
    const FieldInfo& m_field;
    std::string m_kind;
    std::string m_secondKind;
};

} // namespace

void addAssetRow(ComponentCard& card, const FieldInfo& field, const char* noneLabel, std::string_view kind,
                 std::string_view secondKind) {
    // The choices function keeps `kind` and `secondKind` as views and runs on each refresh, so the
    // characters behind them must outlive the row, as string literals do. An empty second kind
    // means only one kind is offered.
    QComboBox* list =
        addIdListRow(card, field, fieldLabel(field), QString::fromUtf8(noneLabel), QStringLiteral("asset"),
                     [kind, secondKind](const ProjectData& project) {
                         IdChoices entries;
                         for (const AssetPtr& asset : project.assets) {
                             // The same test as in AssetDropTarget::acceptedId. If the two
                             // differed, a dropped asset could be written and then shown as
                             // "Missing asset".
                             if (asset->type == kind || (!secondKind.empty() && asset->type == secondKind))
                                 entries.emplace_back(QString::fromStdString(asset->name),
                                                      QString::fromStdString(asset->id));
                         }
                         return entries;
                     });
    // Not leaked: the object makes itself a child of the list, which deletes it.
    new AssetDropTarget(card, field, kind, secondKind, list);
}

void addMapSizeRow(ComponentCard& card, const FieldInfo& field) {
    auto* pair = new QWidget(&card);
    auto* layout = new QHBoxLayout(pair);
    layout->setContentsMargins(0, 0, 0, 0);
    // Whole numbers from 1 up, so the map cannot be resized to zero columns or rows here.
    auto* columns = makeNumberBox({.min = 1, .step = 1, .integer = true}, pair);
    auto* rows = makeNumberBox({.min = 1, .step = 1, .integer = true}, pair);
    columns->setPrefix(QStringLiteral("C "));
    rows->setPrefix(QStringLiteral("R "));
    columns->setToolTip(QStringLiteral("Columns"));
    rows->setToolTip(QStringLiteral("Rows"));
    layout->addWidget(columns);
    layout->addWidget(rows);
    // Serves both boxes and always sends the full size. On a 10 by 5 map, changing the columns to
    // 12 resizes it to 12 by 5. When the boxes already agree with the map, nothing is written, so
    // a value signal that brings no change adds no edit.
    const auto resize = [&card, columns, rows] {
        const auto* tilemap = componentAs<TilemapComponent>(card.component().get());
        if (!tilemap || (tilemap->columns == columns->value() && tilemap->rows == rows->value()))
            return;
        // Cells keep their column and row; the top-left corner stays put.
        card.writeComponent(resizeTilemap(*tilemap, columns->value(), rows->value()));
    };
    QObject::connect(columns, &QDoubleSpinBox::valueChanged, &card, resize);
    QObject::connect(rows, &QDoubleSpinBox::valueChanged, &card, resize);
    card.addCustomRow(&field, QStringLiteral("Map size"), pair, [&card, columns, rows] {
        if (const auto* tilemap = componentAs<TilemapComponent>(card.component().get())) {
            setNumberBox(columns, tilemap->columns);
            setNumberBox(rows, tilemap->rows);
        }
    });
}

void addCameraBoundsRows(ComponentCard& card, const FieldInfo& field) {
    auto* on = new QCheckBox(&card);
    on->setToolTip(QStringLiteral("Keep the camera inside a rectangle"));
    // Changes one key of the stored record and writes the whole record back. The record is read at
    // the time of the edit, so setting "max" keeps "enabled" and "min" as they are then. A value
    // that is not an object is replaced by a new record holding just this key.
    const auto write = [&card, &field](const char* key, Json value) {
        Json bounds = field.get(card.component().get());
        if (!bounds.is_object())
            bounds = Json::object();
        bounds[key] = std::move(value);
        card.writeField(field, bounds);
    };
    // toggled also fires when code changes the box, so the refresh below has to block it.
    QObject::connect(on, &QCheckBox::toggled, &card, [write](bool checked) { write("enabled", checked); });
    struct Corner {
        QWidget* row;
        QDoubleSpinBox* x;
        QDoubleSpinBox* y;
    };
    // Makes the X and Y boxes of one corner. `key` is captured as a bare pointer by the handlers,
    // so it must be a string literal or live as long.
    const auto corner = [&card, write](const char* key) {
        auto* row = new QWidget(&card);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* x = makeNumberBox({.step = 1}, row);
        auto* y = makeNumberBox({.step = 1}, row);
        x->setPrefix(QStringLiteral("X "));
        y->setPrefix(QStringLiteral("Y "));
        layout->addWidget(x);
        layout->addWidget(y);
        // Both coordinates are sent whichever box changed, because the corner is replaced as a
        // whole: editing X to 5 beside a Y of 2 writes {"x": 5, "y": 2}.
        const auto send = [write, key, x, y] { write(key, Json{{"x", x->value()}, {"y", y->value()}}); };
        QObject::connect(x, &QDoubleSpinBox::valueChanged, &card, send);
        QObject::connect(y, &QDoubleSpinBox::valueChanged, &card, send);
        return Corner{row, x, y};
    };
    const Corner low = corner("min");
    const Corner high = corner("max");
    // This one refresh serves the checkbox and both corner rows, since all three show parts of the
    // same record.
    card.addCustomRow(&field, fieldLabel(field), on, [&card, &field, on, low, high] {
        const Json bounds = field.get(card.component().get());
        const bool enabled = bounds.is_object() && bounds.value("enabled", false);
        {
            const QSignalBlocker block(on);
            on->setChecked(enabled);
        }
        for (const auto& [corner, key] : {std::pair{low, "min"}, std::pair{high, "max"}}) {
            card.setEditorRowVisible(corner.row, enabled);
            // A missing record, corner or coordinate is shown as 0. The corners are filled even
            // while hidden, so they hold the stored values when the box is ticked.
            const Json point = bounds.is_object() ? bounds.value(key, Json::object()) : Json::object();
            setNumberBox(corner.x, point.value("x", 0.0));
            setNumberBox(corner.y, point.value("y", 0.0));
        }
    });
    // The corner rows have empty refreshes because the checkbox row above fills and hides them.
    card.addCustomRow(nullptr, QStringLiteral("Min bounds"), low.row, [] {});
    card.addCustomRow(nullptr, QStringLiteral("Max bounds"), high.row, [] {});
}

void addAutoFitRow(ComponentCard& card, const FieldInfo& field) {
    auto* check = new QCheckBox(&card);
    check->setToolTip(QStringLiteral(
        "Keeps this sprite's rendered scale consistent across animation clips whose frames were cropped to "
        "different pixel bounds (e.g. an attack pose cropped wider to include a weapon)."));
    QObject::connect(check, &QCheckBox::toggled, &card, [&card](bool on) {
        const ProjectPtr project = card.store().getState().project;
        // Turning the option off changes the flag alone; the reference size stays stored. Turning
        // it on writes flag and size together.
        writeTyped<SpriteRendererComponent>(card, [&](SpriteRendererComponent& sprite) {
            sprite.autoFit = on;
            if (!on || !sprite.assetId)
                return;
            // Turning it on takes the reference size from the current picture, when it has one.
            for (const AssetPtr& asset : project->assets) {
                // Both dimensions must be present. A 64 by 96 picture gives a reference of 64 and
                // 96; if the asset is not found or lacks a dimension, the earlier reference is
                // kept.
                if (asset->id == *sprite.assetId && asset->width && asset->height) {
                    sprite.autoFitReferenceWidth = *asset->width;
                    sprite.autoFitReferenceHeight = *asset->height;
                }
            }
        });
    });
    card.addCustomRow(&field, fieldLabel(field), check, [&card, check] {
        const auto* sprite = componentAs<SpriteRendererComponent>(card.component().get());
        // setChecked would otherwise emit toggled, and a mere refresh would write the component
        // and take the reference size anew from the current picture.
        const QSignalBlocker block(check);
        // A flag that was never set shows as off.
        check->setChecked(sprite && sprite->autoFit.value_or(false));
    });
}

void addPrefabRow(ComponentCard& card, const FieldInfo& field) {
    // Selection, writing null for "None" and the "Missing prefab" entry all come from
    // addIdListRow; only the choices are specific to prefabs.
    addIdListRow(card, field, QStringLiteral("Prefab placed once per choice"), QStringLiteral("None"),
                 QStringLiteral("prefab"), [](const ProjectData& project) {
                     IdChoices entries;
                     for (const PrefabPtr& prefab : project.prefabs)
                         entries.emplace_back(QString::fromStdString(prefab->name), QString::fromStdString(prefab->id));
                     return entries;
                 });
}

void addDialogueStartLineRow(ComponentCard& card, const FieldInfo& field) {
    auto* list = makeList(card, QStringLiteral("The line the conversation starts with"));
    QObject::connect(list, &QComboBox::activated, &card, [&card, &field, list](int index) {
        const QString id = list->itemData(index).toString();
        // The "No lines" placeholder has an empty id and must not be stored. Unlike the other id
        // lists, this row has no entry that clears the field.
        if (!id.isEmpty())
            card.writeField(field, id.toStdString());
    });
    card.addCustomRow(&field, fieldLabel(field), list, [&card, &field, list] {
        const auto* box = componentAs<DialogueBoxComponent>(card.component().get());
        const QString selected = idOf(field.get(card.component().get()));
        std::vector<std::pair<QString, QString>> entries;
        if (box) {
            // The position given to the label counts from 1, so lines[0] is passed as 1, while the
            // stored value is the line's id and survives reordering.
            for (std::size_t i = 0; i < box->lines.size(); ++i)
                entries.emplace_back(dialogueLineLabel(box->lines[i].speaker, box->lines[i].text, i + 1,
                                                       kStartLineLabelCharacters),
                                     QString::fromStdString(box->lines[i].id));
        }
        // Keeps the list from being blank when the conversation has no lines or the component is
        // not a dialogue box.
        if (entries.empty())
            entries.emplace_back(QStringLiteral("No lines"), QString());
        // No "missing" entry is added here: a stored id that matches no line shows the first line,
        // and the field stays unchanged until the user picks one.
        fillList(list, entries, selected);
        list->setEnabled(box && !box->lines.empty());
    });
}

void addDialogueLinesRow(ComponentCard& card, const FieldInfo& field) {
    auto* row = new QWidget(&card);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* count = new QLabel(row);
    auto* edit = new QPushButton(QStringLiteral("Edit Dialogue…"), row);
    layout->addWidget(count, 1);
    layout->addWidget(edit);
    // The lines are not edited in the card. The button passes on the entity id, and the function
    // is looked up at the click, so it may be assigned after the row was built.
    QObject::connect(edit, &QPushButton::clicked, &card, [&card] {
        if (inspectorRequests().openDialogueEditor)
            inspectorRequests().openDialogueEditor(card.entityId());
    });
    card.addCustomRow(&field, fieldLabel(field), row, [&card, &field, count, edit] {
        const Json lines = field.get(card.component().get());
        // A value that is not an array counts as 0 and reads "0 lines"; only exactly one uses the
        // singular.
        const std::size_t n = lines.is_array() ? lines.size() : 0;
        count->setText(n == 1 ? QStringLiteral("1 line") : QStringLiteral("%1 lines").arg(n));
        // Tested on each refresh, so the button and its tooltip follow the request function being
        // set or removed.
        const bool available = static_cast<bool>(inspectorRequests().openDialogueEditor);
        edit->setEnabled(available);
        edit->setToolTip(available ? QStringLiteral("Edit the lines and choices of this conversation")
                                   : QStringLiteral("The dialogue editor is not part of this build"));
    });
}

} // namespace zantu::editor
