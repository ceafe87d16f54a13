/*
 * Builds an inspector card for one component of an entity and turns edits in it into store writes.
 * The constructor walks the type's field descriptors and gives each editable field a row, either
 * hand-written or chosen by addRow from the field's kind and metadata. Each row carries a refresh
 * callback; show runs them all to push a component's values into the widgets. Edits go the other
 * way: a widget signal reaches writeField, which changes a clone and hands it to writeComponent,
 * and from there to the store. The m_refreshing flag separates the two directions, so filling a
 * widget isn't taken for an edit.
 */
#include "editor/inspector/ComponentCard.h"

#include "editor/inspector/RecordFieldEditor.h"
#include "editor/inspector/handWrittenRows.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace zantu::editor {
namespace {

constexpr int kLabelWidth = 92;

// Gives an empty string for a value that isn't a string, so a null colour leaves its button
// without text.
QString hexText(const Json& value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()).toUpper() : QString();
}

/// A number field that shows no trailing zeros ("32", "0.25"), however many decimals it accepts.
class CardNumberBox final : public QDoubleSpinBox {
public:
    using QDoubleSpinBox::QDoubleSpinBox;
    QString textFromValue(double value) const override {
        QString text = locale().toString(value, 'f', decimals());
        // Zeros are cut only behind a decimal point; without this test an integer box would turn
        // "100" into "1". With three decimals, "0.250" becomes "0.25", while "32.000" shrinks to
        // "32." and then loses the point as well.
        if (text.contains(locale().decimalPoint())) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(locale().decimalPoint()))
                text.chop(1);
        }
        return text;
    }
};

/// The label of an option value: "ease-out" reads "Ease out".
QString optionLabel(std::string_view option) {
    // The size is passed explicitly because a string_view need not end in a null character.
    QString text = QString::fromUtf8(option.data(), static_cast<qsizetype>(option.size()));
    text.replace(QLatin1Char('-'), QLatin1Char(' '));
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace

// The Ignored width policy lets the layout size the list without regard to its longest option, so
// a long option name can't push the card wider. The height stays fixed.
void compactList(QComboBox* list) {
    guardWheel(list);
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(6);
    list->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    list->setMinimumWidth(60);
}

QDoubleSpinBox* makeNumberBox(const FieldMeta& meta, QWidget* parent) {
    auto* box = new CardNumberBox(parent);
    guardWheel(box);
    // Decimals come before the range because QDoubleSpinBox rounds its bounds to the current
    // precision: at the default two decimals, a minimum of 0.001 would be rounded to 0.
    box->setDecimals(meta.integer ? 0 : 3);
    // A hard limit wins over an offered one, and a field with neither gets a billion in that
    // direction. The two ends are resolved separately, so a field may mix a hard minimum with an
    // offered maximum.
    const double lowest = meta.min ? *meta.min : meta.offeredMin ? *meta.offeredMin : -1e9;
    const double highest = meta.max ? *meta.max : meta.offeredMax ? *meta.offeredMax : 1e9;
    box->setRange(lowest, highest);
    box->setSingleStep(meta.step ? *meta.step : 1);
    box->setKeyboardTracking(false); // one write per finished value, not per keystroke
    box->setMinimumWidth(40);
    box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    box->setAccelerated(true);
    return box;
}

// Shows a value without reporting it as an edit. A focused box that already holds the value is
// left alone, since setting it again would reformat the text under the user's cursor. Signals are
// blocked because setValue may round or clamp, and that adjusted number must not travel back to
// the store.
void setNumberBox(QDoubleSpinBox* box, double value) {
    if (box->hasFocus() && box->value() == value)
        return;
    const QSignalBlocker block(box);
    box->setValue(value);
}

// An explicit label wins; otherwise the camel-case name is split at its capitals, so
// "cornerRadius" reads "Corner radius". A capital in first position adds no space because words is
// still empty there.
QString fieldLabel(const FieldInfo& field) {
    if (field.meta.label)
        return QString::fromUtf8(field.meta.label);
    QString words;
    for (const char c : field.name) {
        // The casts matter: passing a negative char to isupper or tolower is undefined behaviour.
        if (std::isupper(static_cast<unsigned char>(c)) && !words.isEmpty()) {
            words += QLatin1Char(' ');
            words += QChar::fromLatin1(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        } else {
            words += QChar::fromLatin1(c);
        }
    }
    if (!words.isEmpty())
        words[0] = words[0].toUpper();
    return words;
}

// Order matters here: m_help must exist before setDocumentation, m_form before any row is added,
// and all rows before the closing show, which fills them with the component's values.
ComponentCard::ComponentCard(EditorStore& store, std::string entityId, const ComponentPtr& component, QWidget* parent)
    : QFrame(parent), m_store(store), m_entityId(std::move(entityId)), m_component(component) {
    setObjectName(QStringLiteral("componentCard"));
    setFrameShape(QFrame::StyledPanel);
    const ComponentType& type = component->componentType();
    const QString title = QString::fromStdString(type.title.empty() ? std::string(component->type()) : type.title);

    auto* header = new QHBoxLayout;
    auto* collapse = new QToolButton(this);
    collapse->setArrowType(Qt::DownArrow);
    collapse->setAutoRaise(true);
    collapse->setToolTip(QStringLiteral("Collapse %1").arg(title));
    m_enabled = new QCheckBox(this);
    m_enabled->setToolTip(QStringLiteral("Toggle %1").arg(title));
    auto* name = new QLabel(title, this);
    name->setObjectName(QStringLiteral("componentTitle"));
    // Help opens the scripting API documentation at the type's entry, once the window provides it.
    m_help = new QToolButton(this);
    m_help->setObjectName(QStringLiteral("cardHelp"));
    m_help->setText(QStringLiteral("?"));
    m_help->setAutoRaise(true);
    m_help->setAccessibleName(QStringLiteral("Open %1 API documentation").arg(QString::fromUtf8(component->type())));
    connect(m_help, &QToolButton::clicked, this, [this] {
        if (m_openDocumentation)
            m_openDocumentation(std::string(m_component->type()));
    });
    // Starts the help button disabled. The tooltip is built from the accessible name, so that has
    // to be set first.
    setDocumentation({});
    header->addWidget(collapse);
    header->addWidget(m_enabled);
    header->addWidget(name, 1);
    header->addWidget(m_help);
    // A Transform card gets no remove button, so it can't be removed from here.
    if (std::string_view(component->type()) != "Transform") {
        auto* remove = new QToolButton(this);
        remove->setText(QStringLiteral("✕"));
        remove->setAutoRaise(true);
        remove->setToolTip(QStringLiteral("Remove %1").arg(title));
        remove->setAccessibleName(remove->toolTip());
        connect(remove, &QToolButton::clicked, this, [this] {
            // Where a type may occur several times on an entity, the id picks out this instance;
            // otherwise the type alone identifies it and no id is sent.
            const bool multiple = m_component->componentType().multiple;
            m_store.removeComponent(m_entityId, m_component->type(),
                                    multiple ? std::optional(m_component->id) : std::nullopt);
        });
        header->addWidget(remove);
    }
    connect(m_enabled, &QCheckBox::toggled, this, [this](bool on) {
        // The held component is shared, so the change is made on a clone. The card itself keeps
        // the old one until show hands it another.
        auto next = m_component->clone();
        next->enabled = on;
        writeComponent(next);
    });

    auto* body = new QWidget(this);
    m_form = new QFormLayout(body);
    m_form->setContentsMargins(4, 0, 4, 4);
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    connect(collapse, &QToolButton::clicked, this, [collapse, body, title] {
        const bool open = !body->isVisible();
        body->setVisible(open);
        collapse->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        collapse->setToolTip((open ? QStringLiteral("Collapse %1") : QStringLiteral("Expand %1")).arg(title));
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(2);
    layout->addLayout(header);
    layout->addWidget(body);

    if (type.fields) {
        for (const FieldInfo& field : type.fields->fields) {
            // The header's check is `enabled`; instance ids are not for editing.
            if (field.name != "enabled" && field.name != "id" && !addHandWrittenRow(*this, field)) {
                addRow(field);
            }
        }
    }
    addTrailingRows(*this);
    show(component);
}

// The last gate before the store for field and enabled edits. A write is dropped silently while
// the card is being refreshed, when there is no component to write, or when the component has left
// the active scene.
void ComponentCard::writeComponent(const std::shared_ptr<Component>& next) {
    if (m_refreshing || !next || !live())
        return;
    m_store.updateComponent(m_entityId, next);
}

void ComponentCard::setDocumentation(std::function<void(const std::string& entry)> open) {
    m_openDocumentation = std::move(open);
    const bool available = static_cast<bool>(m_openDocumentation);
    m_help->setEnabled(available);
    m_help->setToolTip(
        available ? m_help->accessibleName()
                  : QStringLiteral("%1 (the scripting help is not part of this build)").arg(m_help->accessibleName()));
}

// Looks the component up afresh in the active scene on each call. Types that allow several
// instances must match by id too, or a deleted card could write as long as a sibling of the same
// type remained.
bool ComponentCard::live() const {
    // A field that finishes its edit as the inspector leaves (the entity was deleted, an undo removed it,
    // another scene became active) has nothing left to write to.
    const ScenePtr scene = m_store.getState().findActiveScene();
    const EntityData* entity = scene ? scene->findEntity(m_entityId) : nullptr;
    if (!entity)
        return false;
    const bool byId = m_component->componentType().multiple;
    return std::any_of(entity->components.begin(), entity->components.end(), [&](const ComponentPtr& c) {
        return c->type() == m_component->type() && (!byId || c->id == m_component->id);
    });
}

// Adds a row whose editor and refresh come from the caller. The refresh must be callable, since
// show invokes it without a check and an empty std::function throws. A null field makes a row that
// editorFor and rowLabels skip; an empty label lets the editor span both columns.
void ComponentCard::addCustomRow(const FieldInfo* field, const QString& label, QWidget* editor,
                                 std::function<void()> refresh, bool followsProject) {
    Row row;
    row.field = field;
    row.editor = editor;
    row.refresh = [refresh = std::move(refresh)](const Json&) { refresh(); };
    row.followsProject = followsProject;
    if (field)
        editor->setObjectName(QString::fromStdString(field->name));
    if (label.isEmpty())
        m_form->addRow(editor);
    else
        addLabelledRow(label, editor);
    m_rows.push_back(std::move(row));
    // One subscription serves the whole card: the first row that follows the project creates it,
    // and later ones are picked up by refreshRows(true), which filters on the row's own flag.
    if (followsProject && !m_followsProject) {
        m_followsProject = true;
        m_projectSubscription = ScopedSubscription(subscribeSelector(
            m_store, [](const EditorState& state) { return state.project; },
            [this](const ProjectPtr&, const ProjectPtr&) { refreshRows(true); }));
    }
}

void ComponentCard::addLabelledRow(const QString& label, QWidget* editor) {
    // A long label wraps instead of widening the card past a narrow dock.
    // One label column width for every card, so fields line up down the whole inspector.
    auto* text = new QLabel(label, this);
    text->setObjectName(QStringLiteral("rowLabel"));
    text->setWordWrap(true);
    text->setFixedWidth(kLabelWidth);
    text->setToolTip(label);
    m_form->addRow(text, editor);
}

void ComponentCard::setEditorRowVisible(QWidget* editor, bool visible) {
    m_form->setRowVisible(editor, visible);
}

void ComponentCard::setFieldRowVisible(const std::string& fieldName, bool visible) {
    if (QWidget* editor = editorFor(fieldName))
        m_form->setRowVisible(editor, visible);
}

// Applies one value to a clone and sends it on. If the field's setter refuses the value, nothing
// is written. Checking m_refreshing here as well saves a pointless clone.
void ComponentCard::writeField(const FieldInfo& field, const Json& value) {
    if (m_refreshing)
        return;
    auto next = m_component->clone();
    if (!field.set(next.get(), value))
        return;
    writeComponent(next);
}

// Picks the editor for a field; the first matching branch wins. Choices and colours are therefore
// tested before the plain text case, which would otherwise take string fields of both sorts. The
// row and its lambdas keep the address of the field, so the descriptors must outlive the card and
// stay where they are.
void ComponentCard::addRow(const FieldInfo& field) {
    const FieldMeta& meta = field.meta;
    const Json current = field.get(m_component.get());
    Row row;
    row.field = &field;
    if (field.kind == FieldKind::Boolean) {
        auto* check = new QCheckBox(this);
        connect(check, &QCheckBox::toggled, this, [this, &field](bool on) { writeField(field, on); });
        row.editor = check;
        row.refresh = [check](const Json& value) {
            const QSignalBlocker block(check);
            check->setChecked(value.is_boolean() && value.get<bool>());
        };
    } else if (field.kind == FieldKind::Number && meta.min == 0.0 && meta.max == 1.0 && meta.step == 0.01) {
        // A fraction (opacity, volume): a slider with its percentage. A drag is one undo step.
        auto* group = new QWidget(this);
        auto* layout = new QHBoxLayout(group);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* slider = new QSlider(Qt::Horizontal, group);
        slider->setRange(0, 100);
        slider->setAccessibleName(fieldLabel(field));
        guardWheel(slider);
        auto* percent = new QLabel(group);
        percent->setObjectName(QStringLiteral("sliderValue"));
        percent->setMinimumWidth(36);
        percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        layout->addWidget(slider, 1);
        layout->addWidget(percent);
        // The transaction stays open from press to release, so the writes made by valueChanged
        // during a drag fall inside it. Keyboard steps don't emit sliderPressed and write outside
        // such a transaction.
        connect(slider, &QSlider::sliderPressed, this, [this] { m_sliderGesture.emplace(m_store.transaction()); });
        connect(slider, &QSlider::sliderReleased, this, [this] { m_sliderGesture.reset(); });
        connect(slider, &QSlider::valueChanged, this, [this, &field, percent](int value) {
            percent->setText(QStringLiteral("%1%").arg(value));
            writeField(field, value / 100.0);
        });
        row.editor = group;
        row.refresh = [slider, percent](const Json& value) {
            // While the user holds the handle, incoming values don't move it. Rounding matters
            // because 0.29 * 100 comes out just under 29 in floating point, and plain truncation
            // would show 28%.
            if (value.is_number() && !slider->isSliderDown()) {
                const QSignalBlocker block(slider);
                slider->setValue(static_cast<int>(std::lround(std::clamp(value.get<double>(), 0.0, 1.0) * 100)));
            }
            // With signals blocked the valueChanged handler doesn't run, so the percentage has to
            // be set here.
            percent->setText(QStringLiteral("%1%").arg(slider->value()));
        };
    } else if (field.kind == FieldKind::Number) {
        auto* box = makeNumberBox(meta, this);
        connect(box, &QDoubleSpinBox::valueChanged, this, [this, &field, integer = meta.integer](double value) {
            // Integer fields are stored as JSON integers, so 32 is written as 32 and not 32.0.
            writeField(field, integer ? Json(static_cast<long long>(std::llround(value))) : Json(value));
        });
        row.editor = box;
        row.refresh = [box](const Json& value) {
            if (value.is_number())
                setNumberBox(box, value.get<double>());
        };
    } else if (!meta.options.empty()) {
        auto* list = new QComboBox(this);
        compactList(list);
        // Anchor points read best as the values themselves ("top-left"); other options as words.
        const bool raw = field.name == "point";
        for (const std::string_view option : meta.options) {
            const QString value = QString::fromUtf8(option.data(), static_cast<qsizetype>(option.size()));
            list->addItem(raw ? value : optionLabel(option), value);
        }
        // Connected only after the list is filled: adding the first item to an empty combo box
        // selects it, which would otherwise count as an edit. The item data holds the stored
        // value, so picking "Ease out" writes "ease-out".
        connect(list, &QComboBox::currentIndexChanged, this, [this, &field, list](int index) {
            if (index >= 0)
                writeField(field, list->itemData(index).toString().toStdString());
        });
        row.editor = list;
        row.refresh = [list](const Json& value) {
            const QSignalBlocker block(list);
            const int index =
                list->findData(value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString());
            if (index < 0 && value.is_string()) {
                // A value this program does not offer stays visible instead of being replaced.
                list->addItem(QString::fromStdString(value.get<std::string>()),
                              QString::fromStdString(value.get<std::string>()));
                list->setCurrentIndex(list->count() - 1);
            } else {
                // For a value that isn't a string the index is normally -1, which clears the
                // selection; the handler above ignores that index.
                list->setCurrentIndex(index);
            }
        };
    } else if (meta.color) {
        auto* button = new QPushButton(this);
        connect(button, &QPushButton::clicked, this, [this, &field, button] {
            const QColor chosen =
                QColorDialog::getColor(QColor(button->text()), this, fieldLabel(field), QColorDialog::ShowAlphaChannel);
            // Cancelling the dialog returns an invalid colour, and then nothing is written.
            if (chosen.isValid())
                writeField(field, chosen.name(QColor::HexRgb).toUpper().toStdString());
        });
        row.editor = button;
        row.refresh = [button](const Json& value) {
            const QString hex = hexText(value);
            button->setText(hex);
            // Only "#RRGGBB" is used for painting, because QColor reads a longer "#FF8800CC" with
            // its alpha digits first. Light backgrounds get dark text: white has lightness 255,
            // above 140, while pure red sits near 127 and keeps light text, as does an unreadable
            // colour.
            const QColor colour(hex.left(7));
            button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; }")
                                      .arg(hex.left(7), colour.isValid() && colour.lightness() > 140
                                                            ? QStringLiteral("#0f1210")
                                                            : QStringLiteral("#eef3ef")));
        };
    } else if (auto record = makeRecordFieldEditor(m_store, m_entityId, field, current, this,
                                                   [this, &field](const Json& value) { writeField(field, value); })) {
        row.editor = record->widget;
        row.refresh = std::move(record->show);
    } else if (field.kind == FieldKind::String || current.is_string() || current.is_null()) {
        auto* line = new QLineEdit(this);
        connect(line, &QLineEdit::editingFinished, this, [this, &field, line] {
            const std::string text = line->text().toStdString();
            // Clearing an optional field stores null, while a required one stores an empty string.
            const Json value = text.empty() && field.optional ? Json(nullptr) : Json(text);
            // editingFinished also fires when focus merely leaves the line, so an unchanged value
            // is filtered out here instead of being written again.
            if (field.get(m_component.get()) != value)
                writeField(field, value);
        });
        row.editor = line;
        row.refresh = [line](const Json& value) {
            if (line->hasFocus())
                return; // never overwrite what the user is typing
            line->setText(value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString());
        };
    } else {
        auto* summary = new QLabel(this);
        summary->setObjectName(QStringLiteral("readOnlyValue"));
        row.editor = summary;
        row.refresh = [summary](const Json& value) {
            // Values with no editor are shown read-only: arrays as a count, anything else as its
            // JSON text cut to 60 characters.
            summary->setText(value.is_array() ? QStringLiteral("%1 items").arg(value.size())
                                              : QString::fromStdString(value.dump()).left(60));
        };
    }
    row.editor->setObjectName(QString::fromStdString(field.name));
    addLabelledRow(fieldLabel(field), row.editor);
    m_rows.push_back(std::move(row));
}

// Makes the given component the card's current one and refreshes every row. Row rules run after
// the values are in place but still under m_refreshing, so a widget signal they set off can't
// write through writeField or writeComponent.
void ComponentCard::show(const ComponentPtr& component) {
    m_component = component;
    m_refreshing = true;
    {
        const QSignalBlocker block(m_enabled);
        m_enabled->setChecked(component->enabled);
    }
    for (Row& row : m_rows)
        row.refresh(row.field ? row.field->get(component.get()) : Json());
    applyRowRules(*this);
    m_refreshing = false;
}

// Refreshes rows from the component already held, without applying the row rules. With projectOnly
// set, rows that don't follow the project are left untouched.
void ComponentCard::refreshRows(bool projectOnly) {
    m_refreshing = true;
    for (Row& row : m_rows) {
        if (!projectOnly || row.followsProject)
            row.refresh(row.field ? row.field->get(m_component.get()) : Json());
    }
    m_refreshing = false;
}

// Labels are derived from the field, so a custom label given to addCustomRow doesn't appear here.
QStringList ComponentCard::rowLabels() const {
    QStringList labels;
    for (const Row& row : m_rows) {
        if (row.field)
            labels << fieldLabel(*row.field);
    }
    return labels;
}

// Returns null when no row edits that field, for example "enabled", which the header handles;
// callers must check, as setFieldRowVisible does.
QWidget* ComponentCard::editorFor(const std::string& fieldName) const {
    for (const Row& row : m_rows) {
        if (row.field && row.field->name == fieldName)
            return row.editor;
    }
    return nullptr;
}

} // namespace zantu::editor
