/*
 * Edits the on-screen stick and buttons of the project, and mirrors the editor flags for layout
 * editing and preview. A widget signal copies the last known settings, changes one value and sends
 * the result to the store; the project subscription then runs refresh(), which writes the stored
 * values back into the widgets. m_controls and m_buttons hold that last known state, and the write
 * methods compare with it or are blocked by m_refreshing, so that filling the widgets does not
 * start new edits. Button groups work by list index and are therefore rebuilt whenever the
 * sequence of ids changes.
 */
#include "editor/inputmap/MobileControlsEditor.h"

#include "editor/inputmap/NumberField.h"
#include "editor/inputmap/inputMapRules.h"
#include "editor/theme/theme.h"
#include "engine/input/inputMap.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zantu::editor {
namespace {

constexpr int kLabelMaxLength = 4;

const NumberField::Range kPercent{0, 100, 1, 1, true};
const NumberField::Range kOpacity{0, 1, 0.05, 2, true};
const NumberField::Range kCatch{10, 100, 1, 1, true};

QString stickTitle(const TouchStickSettings& stick) {
    return stick.mode == "dpad" ? QStringLiteral("Dpad") : QStringLiteral("Analog Stick");
}

QString buttonTitle(const TouchButtonSettings& button) {
    return QString::fromStdString(button.label.empty() ? button.id : button.label);
}

// The four-iterator form of std::equal also compares lengths, so lists of different size are
// unequal. Order counts as well: ids a, b against b, a give false, which matters because each
// group is bound to a position.
bool sameIds(const std::vector<TouchButtonSettings>& a, const std::vector<TouchButtonSettings>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const TouchButtonSettings& x, const TouchButtonSettings& y) { return x.id == y.id; });
}

QLabel* sectionLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("inputSubheading"));
    return label;
}

} // namespace

MobileControlsEditor::MobileControlsEditor(EditorStore& store, QWidget* parent) : QFrame(parent), m_store(store) {
    setObjectName(QStringLiteral("mobileControls"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 12);
    layout->setSpacing(8);

    auto* header = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(theme::icon(QStringLiteral("input-touch")).pixmap(18, 18));
    header->addWidget(icon);
    auto* title = new QLabel(QStringLiteral("Mobile Controls"), this);
    title->setObjectName(QStringLiteral("inputHeading"));
    header->addWidget(title);
    header->addStretch(1);
    m_enabled = new QCheckBox(QStringLiteral("Enabled"), this);
    m_enabled->setObjectName(QStringLiteral("mobileControlsEnabled"));
    // Writes straight to the store without asking m_refreshing, so refresh() has to block this
    // box's signals while it sets the check mark.
    connect(m_enabled, &QCheckBox::toggled, this, [this](bool on) { m_store.updateTouchControls({{"enabled", on}}); });
    header->addWidget(m_enabled);
    layout->addLayout(header);

    auto* hint = new QLabel(this);
    hint->setObjectName(QStringLiteral("inputHint"));
    hint->setWordWrap(true);
    hint->setTextFormat(Qt::RichText);
    hint->setText(QStringLiteral("Virtual analog stick and action buttons shown on touch devices. Read them via a "
                                 "\u201cTouch\u201d binding above, or directly as <code>Input.touchStick</code> and "
                                 "<code>Input.touchControl(\"primary\")</code>."));
    layout->addWidget(hint);

    auto* toggles = new QHBoxLayout;
    m_editLayout = new QPushButton(this);
    m_editLayout->setObjectName(QStringLiteral("editTouchLayout"));
    m_editLayout->setCheckable(true);
    m_editLayout->setIcon(theme::icon(QStringLiteral("tool-move")));
    // Uses clicked, which setChecked() does not emit, so a refresh cannot flip the flag again. The
    // new value comes from the store and not from the button's own check state, which
    // refreshEditorFlags() sets afterwards.
    connect(m_editLayout, &QPushButton::clicked, this,
            [this] { m_store.setEditingTouchControlsLayout(!m_store.getState().editingTouchControlsLayout); });
    toggles->addWidget(m_editLayout);
    m_livePreview = new QPushButton(QStringLiteral("Live Preview"), this);
    m_livePreview->setObjectName(QStringLiteral("touchLivePreview"));
    m_livePreview->setCheckable(true);
    m_livePreview->setIcon(theme::icon(QStringLiteral("preview")));
    m_livePreview->setToolTip(
        QStringLiteral("Shows automatically whenever Play Mode / Live Preview is running \u2014 no "
                       "extra click needed once this is on."));
    connect(m_livePreview, &QPushButton::clicked, this,
            [this] { m_store.setPreviewTouchControls(!m_store.getState().previewTouchControls); });
    toggles->addWidget(m_livePreview);
    toggles->addStretch(1);
    layout->addLayout(toggles);

    layout->addWidget(buildStickGroup());

    layout->addWidget(sectionLabel(QStringLiteral("BUTTONS"), this));
    m_buttonsLayout = new QVBoxLayout;
    m_buttonsLayout->setSpacing(8);
    layout->addLayout(m_buttonsLayout);
    m_addButton = new QPushButton(theme::icon(QStringLiteral("add")), QStringLiteral("Add Button"), this);
    m_addButton->setObjectName(QStringLiteral("addTouchButton"));
    // Works on a copy, because m_buttons must keep describing what the widgets show until
    // refresh() has compared the ids. The new entry is derived from the current list and goes to
    // the end.
    connect(m_addButton, &QPushButton::clicked, this, [this] {
        std::vector<TouchButtonSettings> buttons = m_buttons;
        buttons.push_back(nextTouchButton(m_buttons));
        writeButtons(buttons);
    });
    layout->addWidget(m_addButton, 0, Qt::AlignLeft);
    layout->addStretch(1);

    m_controls.enabled = !DEFAULT_TOUCH_CONTROLS.enabled; // differs, so the first refresh fills every field
    refresh();
    // The flags are read separately because refresh() covers only the project's touch settings.
    // Both run once here, before the subscriptions take over.
    refreshEditorFlags();
    m_projectSubscription = ScopedSubscription(subscribeSelector(
        m_store, [](const EditorState& s) { return s.project; }, [this](const auto&, const auto&) { refresh(); }));
    m_flagsSubscription = ScopedSubscription(subscribeSelector(
        m_store,
        [](const EditorState& s) {
            // Bundles the three flags that refreshEditorFlags() reads into a single selected
            // value; a further flag used there has to be added here too.
            return std::tuple(s.playMode, s.previewTouchControls, s.editingTouchControlsLayout);
        },
        [this](const auto&, const auto&) { refreshEditorFlags(); }));
}

// Builds the widgets for the stick and wires each to writeStick(), but sets no values: refresh()
// does that. It must run before the first refresh, which looks up fields by key and uses the check
// box and the mode list.
QWidget* MobileControlsEditor::buildStickGroup() {
    auto* group = new QFrame(this);
    group->setObjectName(QStringLiteral("touchGroup"));
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(10, 8, 10, 10);
    layout->setSpacing(6);
    auto* header = new QHBoxLayout;
    m_stickEnabled = new QCheckBox(group);
    m_stickEnabled->setObjectName(QStringLiteral("touchGroupTitle"));
    connect(m_stickEnabled, &QCheckBox::toggled, this, [this](bool on) {
        TouchStickSettings stick = m_controls.stick;
        stick.enabled = on;
        writeStick(stick);
    });
    header->addWidget(m_stickEnabled, 1);
    m_stickMode = new QComboBox(group);
    m_stickMode->setAccessibleName(QStringLiteral("Stick mode"));
    scrollPastUnlessFocused(m_stickMode);
    // Both items are added before the signal is connected. Adding the first item to an empty combo
    // box moves the current index from -1 to 0, which would otherwise be taken for a user's choice
    // and written. refresh() relies on this order as well: index 0 is analog and 1 is dpad.
    m_stickMode->addItem(QStringLiteral("Analog"), QStringLiteral("analog"));
    m_stickMode->addItem(QStringLiteral("Dpad"), QStringLiteral("dpad"));
    connect(m_stickMode, &QComboBox::currentIndexChanged, this, [this](int index) {
        TouchStickSettings stick = m_controls.stick;
        stick.mode = m_stickMode->itemData(index).toString().toStdString();
        writeStick(stick);
    });
    header->addWidget(m_stickMode);
    layout->addLayout(header);

    // Adds one number field and records it with its key. The calls below must keep the order of
    // the values array in refresh(), which fills fields by position. The apply function receives a
    // copy of the current stick and returns the changed one, so a single callback serves plain
    // assignments and the radius rules alike.
    const auto field = [this, group, layout](const char* key, const QString& label, NumberField::Range range,
                                             std::function<TouchStickSettings(TouchStickSettings, double)> apply) {
        auto* number = new NumberField(
            m_store, label, range,
            [this, apply = std::move(apply)](double value) { writeStick(apply(m_controls.stick, value)); }, group);
        m_stickFields.push_back({key, number});
        layout->addWidget(number);
    };
    // The comma expression assigns first and then yields s, so the lambda returns the whole
    // changed copy rather than the number.
    field("x", QStringLiteral("X%"), kPercent, [](TouchStickSettings s, double v) { return s.x = v, s; });
    field("y", QStringLiteral("Y%"), kPercent, [](TouchStickSettings s, double v) { return s.y = v, s; });
    field("radius", QStringLiteral("Radius"), {20, 1000, 1, 0, false}, withStickRadius);
    field("knobRadius", QStringLiteral("Knob"), {8, 1000, 1, 0, false}, withStickKnobRadius);
    field("deadZone", QStringLiteral("Dead zone"), {0, 1000, 1, 0, false},
          [](TouchStickSettings s, double v) { return s.deadZone = v, s; });
    field("regionSplit", QStringLiteral("Catch %"), kCatch,
          [](TouchStickSettings s, double v) { return s.regionSplit = v, s; });
    field("opacity", QStringLiteral("Opacity"), kOpacity,
          [](TouchStickSettings s, double v) { return s.opacity = v, s; });
    return group;
}

// Builds the widgets for the button at this index and leaves placing the frame and filling in
// values to refresh(). The index is captured by every handler, so a group is valid only while the
// button keeps its position; that is why a changed id sequence rebuilds all groups instead of
// moving them.
MobileControlsEditor::ButtonGroup MobileControlsEditor::buildButtonGroup(std::size_t index) {
    ButtonGroup group;
    group.frame = new QFrame(this);
    group.frame->setObjectName(QStringLiteral("touchGroup"));
    auto* layout = new QVBoxLayout(group.frame);
    layout->setContentsMargins(10, 8, 10, 10);
    layout->setSpacing(6);
    auto* header = new QHBoxLayout;
    group.enabled = new QCheckBox(group.frame);
    group.enabled->setObjectName(QStringLiteral("touchGroupTitle"));
    connect(group.enabled, &QCheckBox::toggled, this,
            [this, index](bool on) { editButton(index, [on](TouchButtonSettings& b) { b.enabled = on; }); });
    header->addWidget(group.enabled, 1);
    group.remove = new QToolButton(group.frame);
    group.remove->setObjectName(QStringLiteral("inputRemove"));
    group.remove->setIcon(theme::icon(QStringLiteral("delete")));
    group.remove->setAutoRaise(true);
    connect(group.remove, &QToolButton::clicked, this, [this, index] {
        std::vector<TouchButtonSettings> buttons = m_buttons;
        // The bound is checked because a hidden group lives on until deleteLater() takes effect,
        // when the list may already be shorter. Removing index 1 of three writes the old entries 0
        // and 2, and the changed ids then lead to new groups with indexes 0 and 1.
        if (index < buttons.size()) {
            buttons.erase(buttons.begin() + static_cast<std::ptrdiff_t>(index));
            writeButtons(buttons);
        }
    });
    header->addWidget(group.remove);
    layout->addLayout(header);

    auto* labelRow = new QHBoxLayout;
    auto* labelCaption = new QLabel(QStringLiteral("Label"), group.frame);
    labelCaption->setObjectName(QStringLiteral("fieldLabel"));
    labelCaption->setMinimumWidth(72);
    labelRow->addWidget(labelCaption);
    group.label = new QLineEdit(group.frame);
    group.label->setMaxLength(kLabelMaxLength);
    group.label->setAccessibleName(QStringLiteral("Label"));
    // The line edit is captured by pointer value, since the local group is returned and its own
    // storage ends with this call. editingFinished also fires when focus leaves an untouched
    // field, so the text is compared before anything is written.
    connect(group.label, &QLineEdit::editingFinished, this, [this, index, edit = group.label] {
        const std::string text = edit->text().toStdString();
        if (index < m_buttons.size() && m_buttons[index].label != text) {
            editButton(index, [&text](TouchButtonSettings& b) { b.label = text; });
        }
    });
    labelRow->addWidget(group.label, 1);
    layout->addLayout(labelRow);

    // A pointer to member lets one lambda serve all four numbers. The order of the calls below
    // must match the fields array in refresh(), which fills them by position.
    const auto field = [&](const QString& label, NumberField::Range range, double TouchButtonSettings::*member) {
        auto* number = new NumberField(
            m_store, label, range,
            [this, index, member](double value) {
                editButton(index, [member, value](TouchButtonSettings& b) { b.*member = value; });
            },
            group.frame);
        group.fields.push_back(number);
        layout->addWidget(number);
    };
    field(QStringLiteral("X%"), kPercent, &TouchButtonSettings::x);
    field(QStringLiteral("Y%"), kPercent, &TouchButtonSettings::y);
    field(QStringLiteral("Radius"), {16, 1000, 1, 0, false}, &TouchButtonSettings::radius);
    field(QStringLiteral("Opacity"), kOpacity, &TouchButtonSettings::opacity);
    return group;
}

// Compares the text of the keys, as equal string literals need not share an address. The result is
// null for an unknown key, and refresh() uses it without a check, so the four keys it asks for
// must stay in buildStickGroup().
NumberField* MobileControlsEditor::stickField(const char* key) const {
    for (const StickField& field : m_stickFields) {
        if (std::string_view(field.key) == key) {
            return field.field;
        }
    }
    return nullptr;
}

std::vector<QCheckBox*> MobileControlsEditor::buttonChecks() const {
    std::vector<QCheckBox*> checks;
    for (const ButtonGroup& group : m_buttonGroups) {
        checks.push_back(group.enabled);
    }
    return checks;
}

// Drops writes that come from refresh() itself and writes that change nothing. The stick is sent
// as a whole under one key, not field by field.
void MobileControlsEditor::writeStick(const TouchStickSettings& stick) {
    if (!m_refreshing && !(stick == m_controls.stick)) {
        m_store.updateTouchControls({{"stick", toJson(stick)}});
    }
}

// Sends the complete list, so the caller has to pass every button that should remain. An empty
// vector is written as an empty array, which records that there are no buttons.
void MobileControlsEditor::writeButtons(const std::vector<TouchButtonSettings>& buttons) {
    if (m_refreshing) {
        return;
    }
    Json list = Json::array();
    for (const TouchButtonSettings& button : buttons) {
        list.push_back(toJson(button));
    }
    m_store.updateTouchControls({{"buttons", std::move(list)}});
}

// Applies the edit to a copy and writes only if that one button now differs. An index past the end
// is ignored, which covers signals from a group whose button has since been removed.
void MobileControlsEditor::editButton(std::size_t index, const std::function<void(TouchButtonSettings&)>& edit) {
    if (index >= m_buttons.size()) {
        return;
    }
    std::vector<TouchButtonSettings> buttons = m_buttons;
    edit(buttons[index]);
    if (!(buttons[index] == m_buttons[index])) {
        writeButtons(buttons);
    }
}

void MobileControlsEditor::refresh() {
    const ProjectPtr& project = m_store.getState().project;
    // Without a project the normalizer gets an empty optional, so the editor still has settings to
    // show.
    TouchControlsSettings controls = normalizeTouchControls(project ? project->input.touchControls : std::nullopt);
    if (controls == m_controls) {
        return;
    }
    // Stored before any widget is touched, so a handler that runs during the refresh already
    // compares with the new values. m_buttons is left for later, because the id check below still
    // needs the old list.
    m_controls = std::move(controls);
    // Hiding a group moves the focus, which commits its label field: no edit may start from in here.
    const QScopedValueRollback refreshing(m_refreshing, true);
    std::vector<TouchButtonSettings> buttons = m_controls.buttons.value_or(std::vector<TouchButtonSettings>{});

    {
        const QSignalBlocker block(m_enabled);
        m_enabled->setChecked(m_controls.enabled);
    }
    const TouchStickSettings& stick = m_controls.stick;
    const bool dpad = stick.mode == "dpad";
    {
        // setChecked() and setCurrentIndex() emit the same signals as a user's action, so both
        // widgets are blocked while they are filled.
        const QSignalBlocker blockEnabled(m_stickEnabled);
        m_stickEnabled->setChecked(stick.enabled);
        m_stickEnabled->setText(stickTitle(stick));
        const QSignalBlocker blockMode(m_stickMode);
        m_stickMode->setCurrentIndex(dpad ? 1 : 0);
    }
    // Seven values for the seven fields made in buildStickGroup(), matched by index alone. Adding
    // or moving a field there needs the same change here.
    const std::array<double, 7> values{stick.x,        stick.y,           stick.radius, stick.knobRadius,
                                       stick.deadZone, stick.regionSplit, stick.opacity};
    for (std::size_t i = 0; i < m_stickFields.size(); ++i) {
        m_stickFields[i].field->setValue(values[i]);
    }
    // A dpad uses the same stored numbers under other names, so only the captions change. Dead
    // zone and catch region are hidden for it, but their values stay in the settings and return
    // with the analog mode.
    stickField("radius")->setLabel(dpad ? QStringLiteral("Arm length") : QStringLiteral("Radius"));
    stickField("knobRadius")->setLabel(dpad ? QStringLiteral("Button size") : QStringLiteral("Knob"));
    stickField("deadZone")->setVisible(!dpad);
    stickField("regionSplit")->setVisible(!dpad);

    if (!sameIds(buttons, m_buttons)) {
        // Later, not now: the change may come from a click inside one of these groups.
        for (ButtonGroup& group : m_buttonGroups) {
            group.frame->hide();
            group.frame->deleteLater();
        }
        m_buttonGroups.clear();
        // Groups are made for the new list before m_buttons takes it over. Afterwards both have
        // the same length, which the loop below depends on when it indexes them together.
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            m_buttonGroups.push_back(buildButtonGroup(i));
            m_buttonsLayout->addWidget(m_buttonGroups.back().frame);
        }
    }
    m_buttons = std::move(buttons);
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        const TouchButtonSettings& button = m_buttons[i];
        ButtonGroup& group = m_buttonGroups[i];
        const QSignalBlocker block(group.enabled);
        group.enabled->setChecked(button.enabled);
        group.enabled->setText(buttonTitle(button));
        const QString removeText = QStringLiteral("Remove %1 button").arg(QString::fromStdString(button.id));
        group.remove->setToolTip(removeText);
        group.remove->setAccessibleName(removeText);
        // A field being typed in keeps its text, so a refresh caused by some other change does not
        // overwrite a label that is not yet committed. It is compared with the stored label when
        // editing finishes.
        if (!group.label->hasFocus()) {
            group.label->setText(QString::fromStdString(button.label));
        }
        const std::array<double, 4> fields{button.x, button.y, button.radius, button.opacity};
        for (std::size_t f = 0; f < fields.size(); ++f) {
            group.fields[f]->setValue(fields[f]);
        }
    }
}

// The check marks follow the store and not the click, so both buttons stay right when a flag is
// changed elsewhere. Layout editing can be switched only in the Editing mode; in other modes the
// button is disabled and its tooltip says why.
void MobileControlsEditor::refreshEditorFlags() {
    const EditorState& state = m_store.getState();
    const bool editing = state.playMode == PlayMode::Editing;
    const QSignalBlocker blockLayout(m_editLayout);
    m_editLayout->setChecked(state.editingTouchControlsLayout);
    m_editLayout->setText(state.editingTouchControlsLayout ? QStringLiteral("Done editing layout")
                                                           : QStringLiteral("Edit Layout (drag in viewport)"));
    m_editLayout->setEnabled(editing);
    m_editLayout->setToolTip(editing ? QString() : QStringLiteral("Exit Play Mode to drag controls in the viewport"));
    const QSignalBlocker blockPreview(m_livePreview);
    m_livePreview->setChecked(state.previewTouchControls);
}

} // namespace zantu::editor
