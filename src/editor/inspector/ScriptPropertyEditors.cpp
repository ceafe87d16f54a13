/*
 * Builds the Qt widget that edits one exposed script property and pairs it with a function that
 * shows a value in it. The property's description picks the widget once, at creation; after that,
 * values come in as JSON through the show function and user edits go out through `write`. A value
 * of the wrong JSON type is shown as a fallback, such as 0 or an empty field. Showing must not
 * come back as an edit, so the check box and the option list block their signals meanwhile.
 */
#include "editor/inspector/ScriptPropertyEditors.h"

#include "editor/inspector/InspectorFields.h"
#include "editor/inspector/referenceChoices.h"
#include "shared/utils/json.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include <memory>

namespace zantu::editor {
namespace {

std::string textOf(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// An absent or non-numeric limit stays unset instead of becoming 0, which would be a real bound.
std::optional<double> numberOf(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_number() ? std::optional(found->get<double>()) : std::nullopt;
}

NumberLimits limitsOfProperty(const Json& property) {
    return {.min = numberOf(property, "min"), .max = numberOf(property, "max"), .step = numberOf(property, "step")};
}

std::optional<std::string> idOf(const Json& value) {
    return value.is_string() && !value.get<std::string>().empty() ? std::optional(value.get<std::string>())
                                                                  : std::nullopt;
}

ScriptPropertyEditor numberEditor(EditorStore& store, const Json& property, QWidget* parent,
                                  const std::function<void(Json)>& write) {
    const NumberLimits limits = limitsOfProperty(property);
    // A slider needs two distinct ends. With min 0 and max 10 the field gets one; with only a min,
    // or with both at 5, the plain box is used and still receives the limits.
    if (limits.min && limits.max && *limits.min < *limits.max) {
        auto* field = new SliderNumberField(store, limits, parent);
        field->changed = [write](double value) { write(value); };
        return {field, [field](const Json& value) { field->showValue(value.is_number() ? value.get<double>() : 0); }};
    }
    auto* box = new NumberBox(limits, parent);
    QObject::connect(box, &QDoubleSpinBox::valueChanged, box, [write](double value) { write(value); });
    return {box, [box](const Json& value) { box->showValue(value.is_number() ? value.get<double>() : 0); }};
}

ScriptPropertyEditor textEditor(QWidget* parent, const std::function<void(Json)>& write) {
    auto* line = new QLineEdit(parent);
    auto shown = std::make_shared<Json>();
    QObject::connect(line, &QLineEdit::editingFinished, line, [line, shown, write] {
        const Json value = line->text().toStdString();
        // The signal can come from Enter or from losing focus without any change of text.
        // Comparing with the last shown value, which both lambdas share, keeps an unchanged text
        // from being written.
        if (value != *shown)
            write(value);
    });
    return {line, [line, shown](const Json& value) {
                *shown = value;
                // While the user types, an incoming value updates the baseline but leaves the text
                // alone, so a refresh does not overwrite a half-finished edit.
                if (!line->hasFocus())
                    line->setText(value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString());
            }};
}

ScriptPropertyEditor enumEditor(const Json& property, QWidget* parent, const std::function<void(Json)>& write) {
    auto* list = new QComboBox(parent);
    guardWheel(list);
    list->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    QStringList options;
    if (const auto found = property.find("options"); found != property.end() && found->is_array()) {
        for (const Json& option : *found) {
            if (option.is_string())
                options << QString::fromStdString(option.get<std::string>());
        }
    }
    list->addItems(options);
    // `activated` reports only choices made by the user, so setCurrentIndex below does not write.
    QObject::connect(list, &QComboBox::activated, list,
                     [list, write](int index) { write(list->itemText(index).toStdString()); });
    return {list, [list, options](const Json& value) {
                const QSignalBlocker block(list);
                const QString text = value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
                // A stored value the script no longer offers stays visible (and stored) until changed.
                while (list->count() > options.size())
                    list->removeItem(list->count() - 1);
                // With options a and b, a stored c gives -1, is appended as row 2 and selected;
                // the next show first trims the list back to two rows. A null value with no
                // matching option leaves the index at -1, so nothing is selected.
                int index = options.indexOf(text);
                if (index < 0 && !text.isEmpty()) {
                    list->addItem(text);
                    index = list->count() - 1;
                }
                list->setCurrentIndex(index);
            }};
}

} // namespace

QString scriptPropertyLabel(const Json& property) {
    const std::string label = textOf(property, "label");
    return QString::fromStdString(label.empty() ? textOf(property, "name") : label);
}

ScriptPropertyEditor makeScriptPropertyEditor(EditorStore& store, const Json& property, const std::string& entityId,
                                              QWidget* parent, std::function<void(Json)> write) {
    const std::string kind = textOf(property, "type");
    const QString label = scriptPropertyLabel(property);
    if (kind == "boolean") {
        auto* check = new QCheckBox(parent);
        check->setAccessibleName(label);
        QObject::connect(check, &QCheckBox::toggled, check, [write](bool on) { write(on); });
        return {check, [check](const Json& value) {
                    const QSignalBlocker block(check);
                    check->setChecked(value.is_boolean() && value.get<bool>());
                }};
    }
    if (kind == "number")
        return numberEditor(store, property, parent, write);
    if (kind == "vector2") {
        NumberLimits limits = limitsOfProperty(property);
        limits.step = limits.step.value_or(1);
        auto* pair = new PairField(limits, QStringLiteral("X"), QStringLiteral("Y"), parent);
        pair->changed = [write](double x, double y) { write(Json{{"x", x}, {"y", y}}); };
        return {pair, [pair](const Json& value) {
                    // Both parts must be numbers, otherwise the pair shows 0 and 0, not a mix of
                    // stored and fallback parts.
                    const bool vector = value.is_object() && value.contains("x") && value.contains("y") &&
                                        value["x"].is_number() && value["y"].is_number();
                    pair->showValues(vector ? value["x"].get<double>() : 0, vector ? value["y"].get<double>() : 0);
                }};
    }
    if (kind == "color") {
        auto* color = new ColorField(label, parent);
        color->changed = [write](const QString& hex) { write(hex.toStdString()); };
        return {color, [color](const Json& value) {
                    color->showColor(value.is_string() ? QString::fromStdString(value.get<std::string>())
                                                       : QStringLiteral("#ffffff"));
                }};
    }
    if (kind == "enum")
        return enumEditor(property, parent, write);
    // An unset `choices` function means the kind is not a reference kind, and the checks below go
    // on.
    if (ReferenceSource source = scriptReferenceSource(store, kind, entityId); source.choices) {
        auto* picker =
            new ReferencePicker(std::move(source.choices), std::move(source.labelOf), QStringLiteral("None"), parent);
        picker->setAccessibleName(label);
        // Clearing the reference writes an explicit null, which the card stores as a value of its
        // own, so the property's default does not come back.
        picker->changed = [write](const std::optional<std::string>& id) { write(id ? Json(*id) : Json(nullptr)); };
        return {picker, [picker](const Json& value) { picker->showReference(idOf(value)); }};
    }
    if (kind == "string" || kind.empty())
        return textEditor(parent, write);
    // A kind this editor does not know: text stays editable, anything else is shown as stored.
    auto text = textEditor(parent, write);
    auto* summary = new QLabel(parent);
    summary->setObjectName(QStringLiteral("readOnlyValue"));
    summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* stack = new QWidget(parent);
    auto* layout = new QHBoxLayout(stack);
    layout->setContentsMargins(0, 0, 0, 0);
    text.widget->setParent(stack);
    summary->setParent(stack);
    layout->addWidget(text.widget);
    layout->addWidget(summary);
    return {stack, [show = text.show, line = text.widget, summary](const Json& value) {
                // Null counts as text, so a property with no value yet can be filled in. Other
                // values appear as JSON cut to 80 characters.
                line->setVisible(value.is_string() || value.is_null());
                // isVisibleTo asks whether the line would show if its parent did. isVisible would
                // be false while the inspector itself is hidden, and the summary would then appear
                // beside the text field.
                summary->setVisible(!line->isVisibleTo(line->parentWidget()));
                if (value.is_string() || value.is_null())
                    show(value);
                else
                    summary->setText(QString::fromStdString(value.dump()).left(80));
            }};
}

} // namespace zantu::editor
