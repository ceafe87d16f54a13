#include "editor/inspector/ComponentCard.h"

#include "editor/inspector/specialRows.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <cctype>
#include <cmath>
#include <limits>

namespace zantu::editor {
namespace {

QString hexText(const Json& value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()).toUpper() : QString();
}

} // namespace

QDoubleSpinBox* makeNumberBox(const FieldMeta& meta, QWidget* parent) {
    auto* box = new QDoubleSpinBox(parent);
    box->setDecimals(meta.integer ? 0 : 3);
    const double lowest = meta.min ? *meta.min : meta.offeredMin ? *meta.offeredMin : -1e9;
    const double highest = meta.max ? *meta.max : meta.offeredMax ? *meta.offeredMax : 1e9;
    box->setRange(lowest, highest);
    box->setSingleStep(meta.step ? *meta.step : 1);
    box->setKeyboardTracking(false); // one write per finished value, not per keystroke
    box->setMinimumWidth(48);
    box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    box->setAccelerated(true);
    return box;
}

void setNumberBox(QDoubleSpinBox* box, double value) {
    if (box->hasFocus() && box->value() == value)
        return;
    const QSignalBlocker block(box);
    box->setValue(value);
}

QString fieldLabel(const FieldInfo& field) {
    if (field.meta.label)
        return QString::fromUtf8(field.meta.label);
    QString words;
    for (const char c : field.name) {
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
    header->addWidget(collapse);
    header->addWidget(m_enabled);
    header->addWidget(name, 1);
    if (std::string_view(component->type()) != "Transform") {
        auto* remove = new QToolButton(this);
        remove->setText(QStringLiteral("✕"));
        remove->setAutoRaise(true);
        remove->setToolTip(QStringLiteral("Remove %1").arg(title));
        remove->setAccessibleName(remove->toolTip());
        connect(remove, &QToolButton::clicked, this, [this] {
            const bool multiple = m_component->componentType().multiple;
            m_store.removeComponent(m_entityId, m_component->type(),
                                    multiple ? std::optional(m_component->id) : std::nullopt);
        });
        header->addWidget(remove);
    }
    connect(m_enabled, &QCheckBox::toggled, this, [this](bool on) {
        if (m_refreshing)
            return;
        auto next = m_component->clone();
        next->enabled = on;
        m_store.updateComponent(m_entityId, next);
    });

    auto* body = new QWidget(this);
    m_form = new QFormLayout(body);
    m_form->setContentsMargins(4, 0, 4, 4);
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // A long label goes above its field instead of pushing every field out of a narrow dock.
    m_form->setRowWrapPolicy(QFormLayout::WrapLongRows);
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
            if (field.name != "enabled" && field.name != "id" && !addSpecialRow(*this, field)) {
                addRow(field);
            }
        }
    }
    addTrailingRows(*this);
    show(component);
}

void ComponentCard::writeComponent(const std::shared_ptr<Component>& next) {
    if (m_refreshing || !next)
        return;
    m_store.updateComponent(m_entityId, next);
}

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
        m_form->addRow(label, editor);
    m_rows.push_back(std::move(row));
    if (followsProject && !m_followsProject) {
        m_followsProject = true;
        m_projectSubscription = ScopedSubscription(
            subscribeSelector(m_store, [](const EditorState& state) { return state.project; },
                              [this](const ProjectPtr&, const ProjectPtr&) { refreshRows(true); }));
    }
}

void ComponentCard::setEditorRowVisible(QWidget* editor, bool visible) {
    m_form->setRowVisible(editor, visible);
}

void ComponentCard::setFieldRowVisible(const std::string& fieldName, bool visible) {
    if (QWidget* editor = editorFor(fieldName))
        m_form->setRowVisible(editor, visible);
}

void ComponentCard::writeField(const FieldInfo& field, const Json& value) {
    if (m_refreshing)
        return;
    auto next = m_component->clone();
    if (!field.set(next.get(), value))
        return;
    m_store.updateComponent(m_entityId, next);
}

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
    } else if (field.kind == FieldKind::Number) {
        auto* box = makeNumberBox(meta, this);
        connect(box, &QDoubleSpinBox::valueChanged, this, [this, &field, integer = meta.integer](double value) {
            writeField(field, integer ? Json(static_cast<long long>(std::llround(value))) : Json(value));
        });
        row.editor = box;
        row.refresh = [box](const Json& value) {
            if (value.is_number())
                setNumberBox(box, value.get<double>());
        };
    } else if (!meta.options.empty()) {
        auto* list = new QComboBox(this);
        for (const std::string_view option : meta.options)
            list->addItem(QString::fromUtf8(option.data(), option.size()));
        connect(list, &QComboBox::currentTextChanged, this,
                [this, &field](const QString& text) { writeField(field, text.toStdString()); });
        row.editor = list;
        row.refresh = [list](const Json& value) {
            const QSignalBlocker block(list);
            list->setCurrentText(value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString());
        };
    } else if (meta.color) {
        auto* button = new QPushButton(this);
        connect(button, &QPushButton::clicked, this, [this, &field, button] {
            const QColor chosen =
                QColorDialog::getColor(QColor(button->text()), this, fieldLabel(field), QColorDialog::ShowAlphaChannel);
            if (chosen.isValid())
                writeField(field, chosen.name(QColor::HexRgb).toUpper().toStdString());
        });
        row.editor = button;
        row.refresh = [button](const Json& value) {
            const QString hex = hexText(value);
            button->setText(hex);
            button->setStyleSheet(QStringLiteral("background: %1;").arg(hex.left(7)));
        };
    } else if (current.is_object() && current.contains("x") && current.contains("y") && current.size() == 2) {
        auto* pair = new QWidget(this);
        auto* layout = new QHBoxLayout(pair);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* x = makeNumberBox(meta, pair);
        auto* y = makeNumberBox(meta, pair);
        x->setPrefix(QStringLiteral("X "));
        y->setPrefix(QStringLiteral("Y "));
        layout->addWidget(x);
        layout->addWidget(y);
        const auto send = [this, &field, x, y] { writeField(field, Json{{"x", x->value()}, {"y", y->value()}}); };
        connect(x, &QDoubleSpinBox::valueChanged, this, send);
        connect(y, &QDoubleSpinBox::valueChanged, this, send);
        row.editor = pair;
        row.refresh = [x, y](const Json& value) {
            if (!value.is_object())
                return;
            setNumberBox(x, value.value("x", 0.0));
            setNumberBox(y, value.value("y", 0.0));
        };
    } else if (field.kind == FieldKind::String || current.is_string() || current.is_null()) {
        auto* line = new QLineEdit(this);
        connect(line, &QLineEdit::editingFinished, this, [this, &field, line] {
            const std::string text = line->text().toStdString();
            const Json value = text.empty() && field.optional ? Json(nullptr) : Json(text);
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
            summary->setText(value.is_array() ? QStringLiteral("%1 items").arg(value.size())
                                              : QString::fromStdString(value.dump()).left(60));
        };
    }
    row.editor->setObjectName(QString::fromStdString(field.name));
    m_form->addRow(fieldLabel(field), row.editor);
    m_rows.push_back(std::move(row));
}

void ComponentCard::show(const ComponentPtr& component) {
    m_component = component;
    m_refreshing = true;
    {
        const QSignalBlocker block(m_enabled);
        m_enabled->setChecked(component->enabled);
    }
    for (Row& row : m_rows)
        row.refresh(row.field ? row.field->get(component.get()) : Json());
    m_refreshing = false;
}

void ComponentCard::refreshRows(bool projectOnly) {
    m_refreshing = true;
    for (Row& row : m_rows) {
        if (!projectOnly || row.followsProject)
            row.refresh(row.field ? row.field->get(m_component.get()) : Json());
    }
    m_refreshing = false;
}

QStringList ComponentCard::rowLabels() const {
    QStringList labels;
    for (const Row& row : m_rows) {
        if (row.field)
            labels << fieldLabel(*row.field);
    }
    return labels;
}

QWidget* ComponentCard::editorFor(const std::string& fieldName) const {
    for (const Row& row : m_rows) {
        if (row.field && row.field->name == fieldName)
            return row.editor;
    }
    return nullptr;
}

} // namespace zantu::editor
