/*
 * Turns a JSON object held by a component field into an editing widget, paired with a function
 * that shows a new value in it. An x and y pair gets a pair field, up to four numbers share a
 * compact grid, and anything else becomes a form with one row per member. In the grid and the
 * form, the controls share one JSON copy of the record: an edit changes its own member in that
 * copy, then passes the whole record to the write callback. The show function replaces the copy
 * before updating the controls, so the next edit builds on the latest value.
 */
#include "editor/inspector/RecordFieldEditor.h"

#include "editor/inspector/ComponentCard.h"
#include "editor/inspector/InspectorFields.h"
#include "editor/inspector/referenceChoices.h"
#include "shared/types/components/camera.h"
#include "shared/types/components/common.h"
#include "shared/types/components/ui_button.h"
#include "shared/utils/json.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QSignalBlocker>

#include <algorithm>
#include <array>
#include <memory>

namespace zantu::editor {
namespace {

/// The record types that component fields hold, so a record's members can be shown as declared.
const RecordInfo* declaredRecord(const Json& value) {
    // The table keeps addresses, so it depends on recordInfoOf returning references that stay
    // valid for the whole run. Member::declared later points into the same data.
    static const std::array<const RecordInfo*, 5> kRecords{
        &recordInfoOf<EdgeInsets>(), &recordInfoOf<NumberRange>(), &recordInfoOf<CameraBounds>(),
        &recordInfoOf<UIButtonNavigation>(), &recordInfoOf<UIButtonAnimationConfig>()};
    // Recognises a record by its member names alone: the count must be equal and each declared
    // name present. One extra or missing key means no match, value types are not compared, and the
    // first match in table order wins.
    for (const RecordInfo* info : kRecords) {
        const bool same = info->fields.size() == value.size() &&
                          std::all_of(info->fields.begin(), info->fields.end(),
                                      [&](const FieldInfo& member) { return value.contains(member.name); });
        if (same)
            return info;
    }
    return nullptr;
}

bool isVector(const Json& value) {
    // Each test protects the next: the key must exist before it is read from a const object, and
    // the value must be a number before callers use get<double>(). The size test rejects a record
    // with x, y and a third member, which would lose that member in a pair field.
    return value.is_object() && value.size() == 2 && value.contains("x") && value.contains("y") &&
           value["x"].is_number() && value["y"].is_number();
}

/// One member of a record: its key, its declaration when known, and its label.
struct Member {
    std::string key;
    // Points into a RecordInfo's field list and is not owned; null when the record matched no
    // declared type.
    const FieldInfo* declared = nullptr;
    QString label;
};

// Borrows the label rules of declared fields by wrapping the bare key in a FieldInfo with nothing
// else set.
QString wordsOf(const std::string& key) {
    FieldInfo info;
    info.name = key;
    return fieldLabel(info);
}

// Declared records list their members in declaration order, others in the order the JSON object
// iterates. An info passed here has already matched the value, so each declared name is also a key
// in it.
std::vector<Member> membersOf(const Json& value, const RecordInfo* info) {
    std::vector<Member> members;
    if (info) {
        for (const FieldInfo& field : info->fields)
            members.push_back({field.name, &field, fieldLabel(field)});
        return members;
    }
    for (auto it = value.begin(); it != value.end(); ++it)
        members.push_back({it.key(), nullptr, wordsOf(it.key())});
    return members;
}

/// A member's limits: its own declaration where it says something, the parent field's otherwise (a
/// lifetime range takes the step of its field).
NumberLimits memberLimits(const Member& member, const FieldMeta& parent) {
    if (!member.declared)
        return limitsOf(parent);
    const FieldMeta& own = member.declared->meta;
    // Each limit falls back on its own. A member that declares only a minimum of 1, under a parent
    // with a step of 0.1, gets both. The integer flag is different: if either side sets it the
    // member is whole, and a member can't switch it off.
    return {.min = own.min ? own.min : parent.min,
            .max = own.max ? own.max : parent.max,
            .step = own.step ? own.step : parent.step,
            .integer = own.integer || parent.integer};
}

/// Number fields side by side while each gets a usable width, else two to a line, else one.
class TupleField final : public QWidget {
public:
    // Builds one caption and number box per member, leaving the signals to numberRecordEditor. A
    // single label longer than three letters shortens them all: Left and Top become L and T,
    // though Top alone would have fitted.
    TupleField(const std::vector<Member>& members, const FieldMeta& parent, QWidget* owner) : QWidget(owner) {
        setObjectName(QStringLiteral("tupleField"));
        m_grid = new QGridLayout(this);
        m_grid->setContentsMargins(0, 0, 0, 0);
        m_grid->setHorizontalSpacing(4);
        m_grid->setVerticalSpacing(4);
        // Short captions ("Min", "Max") as they are; longer ones by their first letter ("L", "T", "R", "B").
        const bool shortLabels =
            std::all_of(members.begin(), members.end(), [](const Member& member) { return member.label.size() <= 3; });
        for (const Member& member : members) {
            auto* part = new QWidget(this);
            auto* row = new QHBoxLayout(part);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(0);
            // A short caption ("L", "T", "Min") with the whole name in the tooltip.
            const QString caption = shortLabels ? member.label : member.label.left(1);
            auto* label = new QLabel(caption, part);
            label->setObjectName(QStringLiteral("axisCaption"));
            label->setAlignment(Qt::AlignCenter);
            label->setToolTip(member.label);
            auto* box = new NumberBox(memberLimits(member, parent), part);
            box->setAccessibleName(member.label);
            box->setToolTip(member.label);
            row->addWidget(label);
            row->addWidget(box, 1);
            m_parts.push_back(part);
            boxes.push_back(box);
        }
        // Ignoring the width hint lets the inspector shrink this widget below the size of a full
        // row; resizeEvent then answers the narrower width with fewer columns.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // Gives the parts a first arrangement before any resize arrives. The count is capped at
        // the number of parts.
        place(4);
    }

    // In the order of the members passed in, so index i means the same member in both lists.
    std::vector<NumberBox*> boxes;

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        const int count = static_cast<int>(m_parts.size());
        const int width = event->size().width();
        // Four parts need 264 pixels for a single line; from 124 to 263 they stand two to a line,
        // and below that one. For two parts the 124 threshold also covers widths just short of
        // 132.
        place(width >= 66 * count ? count : width >= 124 ? 2 : 1);
    }

private:
    void place(int columns) {
        columns = std::max(1, std::min(columns, static_cast<int>(m_parts.size())));
        // Most resizes do not change the column count, and skipping them avoids laying the grid
        // out again, which could itself cause another resize.
        if (columns == m_columns)
            return;
        m_columns = columns;
        // removeWidget takes a part out of the grid but keeps the widget and its parent, so it can
        // be added again at its new cell. With 2 columns, part 2 lands in row 1, column 0.
        for (QWidget* part : m_parts)
            m_grid->removeWidget(part);
        for (std::size_t i = 0; i < m_parts.size(); ++i)
            m_grid->addWidget(m_parts[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns);
        // Resets the stretch of columns no longer in use, since an empty column that kept its
        // stretch would still claim width. Four is enough because makeRecordFieldEditor sends at
        // most four members here.
        for (int c = 0; c < 4; ++c)
            m_grid->setColumnStretch(c, c < columns ? 1 : 0);
    }

    QGridLayout* m_grid = nullptr;
    std::vector<QWidget*> m_parts;
    int m_columns = 0;
};

// Expects every member to be a number, which makeRecordFieldEditor checks before choosing this
// editor. The range handling depends on that, because it reads min and max without testing their
// types.
RecordFieldEditor numberRecordEditor(const std::vector<Member>& members, const FieldMeta& parent, QWidget* owner,
                                     const std::shared_ptr<Json>& shown,
                                     const std::function<void(const Json&)>& write) {
    auto* tuple = new TupleField(members, parent, owner);
    const bool range = members.size() == 2 && members[0].key == "min" && members[1].key == "max";
    for (std::size_t i = 0; i < members.size(); ++i) {
        NumberBox* box = tuple->boxes[i];
        QObject::connect(box, &QDoubleSpinBox::valueChanged, box,
                         [box, shown, write, range, key = members[i].key](double value) {
                             // Starts from the whole shared record, so the other members,
                             // including edits made a moment ago in a neighbouring box, are
                             // written back along with this one.
                             Json next = *shown;
                             next[key] = value;
                             // A range keeps min at most max: the edited end stops at the other one, and
                             // shows where it stopped even when that writes nothing new.
                             if (range) {
                                 // With min 2 and max 5, typing 8 into min gives low 8 and high 5,
                                 // so min becomes 5 and the box is set to 5. Typing 1 into max
                                 // stops it at 2 in the same way.
                                 const double low = next["min"].get<double>();
                                 const double high = next["max"].get<double>();
                                 if (low > high) {
                                     next[key] = key == "min" ? high : low;
                                     box->showValue(next[key].get<double>());
                                 }
                             }
                             *shown = next;
                             // The shared copy is updated before this call because writing may
                             // lead back into show, which puts its own value there.
                             write(next);
                         });
    }
    // Updates the shared record even when a member is missing or not a number; the box for such a
    // member simply keeps the number it had.
    auto show = [tuple, members, shown](const Json& value) {
        *shown = value;
        for (std::size_t i = 0; i < members.size(); ++i) {
            const Json& member = value.contains(members[i].key) ? value[members[i].key] : Json();
            if (member.is_number())
                tuple->boxes[i]->showValue(member.get<double>());
        }
    };
    return {tuple, show};
}

// Chooses each row's control from the type of the member's current value, once, while building.
// Later values may have another type, so each show function checks the type itself before reading.
RecordFieldEditor formRecordEditor(EditorStore& store, const std::string& entityId, const FieldInfo& field,
                                   const std::vector<Member>& members, const Json& current, QWidget* owner,
                                   const std::shared_ptr<Json>& shown, const std::function<void(const Json&)>& write) {
    auto* box = new QFrame(owner);
    box->setObjectName(QStringLiteral("recordBox"));
    auto* form = new QFormLayout(box);
    form->setContentsMargins(8, 4, 4, 4);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    std::vector<std::function<void(const Json&)>> shows;
    for (const Member& member : members) {
        const Json value = current.contains(member.key) ? current[member.key] : Json();
        const FieldMeta meta = member.declared ? member.declared->meta : FieldMeta{};
        // The common way out for all controls in the form: it replaces one member in a copy of the
        // record, stores the copy as the new shared record and writes it whole.
        const auto send = [shown, write, key = member.key](Json next) {
            Json record = *shown;
            record[key] = std::move(next);
            *shown = record;
            write(record);
        };
        QWidget* editor = nullptr;
        std::function<void(const Json&)> showMember;
        // The order of these branches matters. Option lists, entity references and plain text all
        // accept a string or null, so the more specific ones are tried first and text takes what
        // is left.
        if (value.is_boolean()) {
            auto* check = new QCheckBox(box);
            QObject::connect(check, &QCheckBox::toggled, check, [send](bool on) { send(on); });
            editor = check;
            showMember = [check](const Json& v) {
                // Setting the box would emit toggled and send the shown value back as an edit. A
                // value that is not a boolean shows as unticked.
                const QSignalBlocker block(check);
                check->setChecked(v.is_boolean() && v.get<bool>());
            };
        } else if (value.is_number()) {
            auto* number = new NumberBox(memberLimits(member, field.meta), box);
            QObject::connect(number, &QDoubleSpinBox::valueChanged, number, [send](double v) { send(v); });
            editor = number;
            showMember = [number](const Json& v) {
                if (v.is_number())
                    number->showValue(v.get<double>());
            };
        } else if (isVector(value)) {
            auto* pair = new PairField(memberLimits(member, field.meta), QStringLiteral("X"), QStringLiteral("Y"), box);
            pair->changed = [send](double x, double y) { send(Json{{"x", x}, {"y", y}}); };
            editor = pair;
            showMember = [pair](const Json& v) {
                if (isVector(v))
                    pair->showValues(v["x"].get<double>(), v["y"].get<double>());
            };
        } else if ((value.is_string() || value.is_null()) && !meta.options.empty()) {
            auto* list = new QComboBox(box);
            guardWheel(list);
            list->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            for (const std::string_view option : meta.options)
                list->addItem(QString::fromUtf8(option.data(), static_cast<qsizetype>(option.size())));
            // activated is emitted only for a choice made by the user, so filling the list and
            // showing a value don't write anything.
            QObject::connect(list, &QComboBox::activated, list,
                             [list, send](int index) { send(list->itemText(index).toStdString()); });
            editor = list;
            showMember = [list](const Json& v) {
                const QSignalBlocker block(list);
                list->setCurrentText(v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString());
            };
        } else if ((value.is_string() || value.is_null()) && (meta.entityReference || field.meta.entityReference)) {
            // Reached when either the member or the field that holds the record is marked as an
            // entity reference. The picker passes an empty optional for no entity, which is stored
            // as null.
            ReferenceSource source = entityReferences(store, entityId);
            auto* picker = new ReferencePicker(std::move(source.choices), std::move(source.labelOf),
                                               QStringLiteral("Automatic"), box);
            picker->changed = [send](const std::optional<std::string>& id) { send(id ? Json(*id) : Json(nullptr)); };
            editor = picker;
            showMember = [picker](const Json& v) {
                picker->showReference(v.is_string() ? std::optional(v.get<std::string>()) : std::nullopt);
            };
        } else if (value.is_string() || value.is_null()) {
            auto* line = new QLineEdit(box);
            // Remembers whether the member was null when the form was built. If so, clearing the
            // text writes null again; a member that began as a string is written as an empty
            // string instead.
            const bool nullable = value.is_null();
            QObject::connect(line, &QLineEdit::editingFinished, line, [line, send, shown, key = member.key, nullable] {
                const std::string text = line->text().toStdString();
                const Json next = text.empty() && nullable ? Json(nullptr) : Json(text);
                // editingFinished also fires when the input merely loses focus, so the text is
                // compared with the shared record and an unchanged value is not written.
                if (!shown->contains(key) || (*shown)[key] != next)
                    send(next);
            });
            editor = line;
            showMember = [line](const Json& v) {
                // Text being typed is left alone. An update that arrives meanwhile still reaches
                // the shared record, and the comparison above uses that.
                if (!line->hasFocus())
                    line->setText(v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString());
            };
        } else {
            // Arrays, nested objects other than x and y pairs, and other unhandled values get no
            // control. They are shown as JSON text cut to 60 characters, and edits to other
            // members carry them along unchanged.
            auto* summary = new QLabel(box);
            summary->setObjectName(QStringLiteral("readOnlyValue"));
            editor = summary;
            showMember = [summary](const Json& v) { summary->setText(QString::fromStdString(v.dump()).left(60)); };
        }
        editor->setObjectName(QString::fromStdString(member.key));
        form->addRow(member.label, editor);
        // A key absent from the record is shown as null, so each show function has one case to
        // handle for both.
        shows.push_back([showMember, key = member.key](const Json& record) {
            showMember(record.contains(key) ? record[key] : Json());
        });
    }
    return {box, [shown, shows](const Json& value) {
                *shown = value;
                for (const auto& showMember : shows)
                    showMember(value);
            }};
}

} // namespace

// Returns nothing for a value that is not an object or has no members, leaving the caller to deal
// with the field some other way. The kind of editor is fixed by the value passed here and does not
// change with later ones.
std::optional<RecordFieldEditor> makeRecordFieldEditor(EditorStore& store, const std::string& entityId,
                                                       const FieldInfo& field, const Json& current, QWidget* parent,
                                                       std::function<void(const Json&)> write) {
    if (!current.is_object() || current.empty())
        return std::nullopt;
    // Shared ownership keeps the record alive for as long as a signal handler or the show function
    // holds it, well after this function returns.
    auto shown = std::make_shared<Json>(current);
    RecordFieldEditor editor;
    if (isVector(current)) {
        auto* pair = new PairField(limitsOf(field.meta), QStringLiteral("X"), QStringLiteral("Y"), parent);
        // The pair field reports both numbers together, so the record is built anew each time and
        // this show function has no need to update the shared copy.
        pair->changed = [write, shown](double x, double y) {
            *shown = Json{{"x", x}, {"y", y}};
            write(*shown);
        };
        editor = {pair, [pair](const Json& value) {
                      if (isVector(value))
                          pair->showValues(value["x"].get<double>(), value["y"].get<double>());
                  }};
    } else {
        const RecordInfo* info = declaredRecord(current);
        const std::vector<Member> members = membersOf(current, info);
        // A record of five numbers goes to the form, as the grid handles at most four. One member
        // that is not a number also sends the whole record there.
        const bool numbers = members.size() <= 4 && std::all_of(members.begin(), members.end(), [&](const Member& m) {
                                 return current.contains(m.key) && current[m.key].is_number();
                             });
        editor = numbers ? numberRecordEditor(members, field.meta, parent, shown, write)
                         : formRecordEditor(store, entityId, field, members, current, parent, shown, write);
    }
    // The controls are created without values, so the first fill goes through the same function
    // that later updates use.
    editor.show(current);
    return editor;
}

} // namespace zantu::editor
