/*
 * Provides the value editors of the inspector: numbers, pairs, sliders, colours and references.
 * Data goes two ways through each of them. The show methods put a stored value into the widgets
 * with signals blocked, so a refresh is not mistaken for an edit; a user's edit comes in through a
 * Qt signal and leaves through the `changed` callback, which is tested at each call and may be
 * unset. The composite fields are built from NumberBox and share its parsing, range and display
 * rules.
 */
#include "editor/inspector/InspectorFields.h"

#include <QApplication>
#include <QBoxLayout>
#include <QColorDialog>
#include <QEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace zantu::editor {
namespace {

/// Below this width a pair of number fields is stacked instead of placed side by side.
constexpr int kPairStackWidth = 140;
/// The most positions a slider offers; finer steps are reached through the number field.
constexpr double kMaxSliderPositions = 10000;

// The lower-case caption ("X" gives "x") goes into a dynamic property, which a style sheet can
// select on to style each axis.
QLabel* axisCaption(const QString& text, QWidget* parent) {
    auto* caption = new QLabel(text, parent);
    caption->setObjectName(QStringLiteral("axisCaption"));
    caption->setProperty("axis", text.toLower());
    caption->setAlignment(Qt::AlignCenter);
    return caption;
}

} // namespace

NumberLimits limitsOf(const FieldMeta& meta) {
    return {.min = meta.min, .max = meta.max, .step = meta.step, .integer = meta.integer};
}

QString missingReferenceLabel(const std::string& id) {
    return QStringLiteral("Missing (%1)").arg(QString::fromStdString(id));
}

// ---- the wheel ---------------------------------------------------------------------------------------------

namespace {

class WheelGuard final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Wheel) {
            auto* widget = qobject_cast<QWidget*>(watched);
            // Returning true keeps the event from the unfocused widget, and ignoring it lets Qt
            // offer it to the parent. Both are needed: an accepted event would stop here and the
            // inspector would not scroll.
            if (widget && !widget->hasFocus()) {
                event->ignore(); // passes on to the scroll area
                return true;
            }
        }
        return false;
    }
};

} // namespace

void guardWheel(QWidget* widget) {
    // One guard without state of its own serves every widget. It is created on the first call and
    // belongs to qApp, so the application object must exist by then.
    static WheelGuard* guard = new WheelGuard(qApp);
    // StrongFocus takes focus by Tab and click but not by wheel. With WheelFocus, the spin box
    // default, the wheel itself could give the focus that the guard checks for.
    widget->setFocusPolicy(Qt::StrongFocus);
    widget->installEventFilter(guard);
}

// ---- NumberBox ---------------------------------------------------------------------------------------------

NumberBox::NumberBox(const NumberLimits& limits, QWidget* parent) : QDoubleSpinBox(parent) {
    setDecimals(limits.integer ? 0 : 6);
    // An open end becomes one thousand million either way. A missing, zero or negative step falls
    // back to 1.
    setRange(limits.min.value_or(-1e9), limits.max.value_or(1e9));
    setSingleStep(limits.step && *limits.step > 0 ? *limits.step : 1);
    setKeyboardTracking(false); // one report per finished value, not per keystroke
    setAccelerated(true);
    setMinimumWidth(44);
    guardWheel(this);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

// Non-finite values are dropped and the old one stays. With keyboard tracking off, value() remains
// the last finished value while the user types, so a refresh with that same value returns early
// here; setting it again would replace the half-typed text.
void NumberBox::showValue(double value) {
    if (!std::isfinite(value) || (hasFocus() && value == this->value()))
        return;
    const QSignalBlocker block(this);
    setValue(value);
}

// Trims the fixed-point text: 0.25 goes from "0.250000" to "0.25", and 5 from "5.000000" through
// "5." to "5". Text without a point is left alone, so a whole 120 keeps its zero. A tiny negative
// value that rounds to "-0" is shown as "0".
QString NumberBox::textFromValue(double value) const {
    QString text = QString::number(value, 'f', decimals());
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

// A comma counts as the decimal separator, so "1,5" reads as 1.5. Text that is no number gives the
// current value, which leaves the field unchanged.
double NumberBox::valueFromText(const QString& text) const {
    bool ok = false;
    const double value = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? value : this->value();
}

// The beginnings of a number, such as "-", must be Intermediate, or the user could not type past
// them. The range is not checked here; the spin box bounds the value when it is set.
QValidator::State NumberBox::validate(QString& text, int&) const {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("-") || trimmed == QLatin1String(".") ||
        trimmed == QLatin1String("-."))
        return QValidator::Intermediate;
    bool ok = false;
    QString(trimmed).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? QValidator::Acceptable : QValidator::Invalid;
}

// ---- PairField ---------------------------------------------------------------------------------------------

PairField::PairField(const NumberLimits& limits, QString firstCaption, QString secondCaption, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("pairField"));
    m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(4);
    m_first = new NumberBox(limits, this);
    m_second = new NumberBox(limits, this);
    for (auto [box, caption] : {std::pair{m_first, firstCaption}, std::pair{m_second, secondCaption}}) {
        auto* part = new QHBoxLayout;
        part->setSpacing(0);
        part->addWidget(axisCaption(caption, this));
        part->addWidget(box, 1);
        box->setAccessibleName(caption);
        m_layout->addLayout(part, 1);
        // Reads both boxes whichever one changed, so the receiver gets a complete pair. showValues
        // does not come through here, because showValue blocks the box's signals.
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] {
            if (changed)
                changed(m_first->value(), m_second->value());
        });
    }
    // The ignored width hint leaves the width to the surrounding layout, which resizeEvent relies
    // on when it picks a direction.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void PairField::showValues(double first, double second) {
    m_first->showValue(first);
    m_second->showValue(second);
}

double PairField::first() const {
    return m_first->value();
}

double PairField::second() const {
    return m_second->value();
}

void PairField::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The width comes from the dock, never from the contents, so switching cannot oscillate.
    const auto direction = event->size().width() < kPairStackWidth ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    if (m_layout->direction() != direction)
        m_layout->setDirection(direction);
}

// ---- SliderNumberField -------------------------------------------------------------------------------------

SliderNumberField::SliderNumberField(EditorStore& store, const NumberLimits& limits, QWidget* parent)
    : QWidget(parent), m_limits(limits), m_store(store) {
    // Both ends must be set and the maximum must lie above the minimum, since the span is divided
    // into steps below.
    const double span = *limits.max - *limits.min;
    m_step = limits.step && *limits.step > 0 ? *limits.step : (limits.integer ? 1 : span / 100);
    // A range of 0 to 50000 with step 1 would need 50000 positions, so the slider's step becomes
    // 5. The number box keeps the declared step.
    if (span / m_step > kMaxSliderPositions)
        m_step = span / kMaxSliderPositions;
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_slider = new QSlider(Qt::Horizontal, this);
    guardWheel(m_slider);
    m_slider->setRange(0, static_cast<int>(std::lround(span / m_step)));
    m_slider->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_box = new NumberBox(limits, this);
    m_box->setMaximumWidth(72);
    layout->addWidget(m_slider, 3);
    layout->addWidget(m_box, 1);
    // The transaction spans press to release. Keyboard steps on the slider send no sliderPressed,
    // so they report through valueChanged without one.
    connect(m_slider, &QSlider::sliderPressed, this, [this] { m_gesture.emplace(m_store.transaction()); });
    connect(m_slider, &QSlider::sliderReleased, this, [this] { m_gesture.reset(); });
    connect(m_slider, &QSlider::valueChanged, this, [this](int position) {
        const double value = sliderValue(position);
        // showValue blocks the box's signal, so the handler below does not report the same value a
        // second time.
        m_box->showValue(value);
        if (changed)
            changed(value);
    });
    connect(m_box, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        // Without the block, the slider's rounded position would come back as an edit: with a
        // range of 0 to 1 and step 0.05, a typed 0.123 moves the slider to position 2, which
        // stands for 0.1.
        const QSignalBlocker block(m_slider);
        m_slider->setValue(sliderPosition(value));
        if (changed)
            changed(value);
    });
}

// The clamp matters when the step does not divide the span: 0 to 1 in steps of 0.35 gives 3
// positions, and the last would be 1.05 instead of 1.
double SliderNumberField::sliderValue(int position) const {
    const double value = std::clamp(*m_limits.min + position * m_step, *m_limits.min, *m_limits.max);
    // Whole steps from the minimum, without the binary noise of repeated multiplication (0.1 * 3).
    return std::round(value * 1e9) / 1e9;
}

// Gives the nearest position, so a value between two steps is only approximated by the handle
// while the box shows it in full.
int SliderNumberField::sliderPosition(double value) const {
    return static_cast<int>(std::lround((value - *m_limits.min) / m_step));
}

void SliderNumberField::showValue(double value) {
    m_box->showValue(value);
    // A held handle is left to the user; a refresh set off by the drag's own reports must not move
    // it.
    if (!m_slider->isSliderDown()) {
        const QSignalBlocker block(m_slider);
        m_slider->setValue(sliderPosition(value));
    }
}

// ---- ColorField --------------------------------------------------------------------------------------------

ColorField::ColorField(QString title, QWidget* parent) : QPushButton(parent), m_title(std::move(title)) {
    // The style sheet set in showColor selects the button by this name.
    setObjectName(QStringLiteral("colorField"));
    setCursor(Qt::PointingHandCursor);
    connect(this, &QPushButton::clicked, this, [this] {
        const QColor chosen = QColorDialog::getColor(QColor(m_hex), this, m_title);
        // A cancelled dialog returns an invalid colour. The comparison ignores case, so picking
        // the same colour again is not an edit. m_hex is not changed here; the button shows the
        // new colour once showColor is called with it.
        if (chosen.isValid()) {
            const QString hex = chosen.name(QColor::HexRgb).toUpper();
            if (hex != m_hex.toUpper() && changed)
                changed(hex);
        }
    });
}

void ColorField::showColor(const QString& hex) {
    // Text that QColor cannot read is replaced by white, and hex() then returns that white too.
    m_hex = QColor(hex).isValid() ? hex : QStringLiteral("#FFFFFF");
    const QColor color(m_hex);
    setText(m_hex.toUpper());
    setToolTip(QStringLiteral("%1: %2").arg(m_title, m_hex.toUpper()));
    // Dark text on light swatches, light text on dark ones.
    const bool light = color.lightnessF() > 0.55;
    setStyleSheet(QStringLiteral("QPushButton#colorField { background: %1; color: %2; }")
                      .arg(color.name(), light ? QStringLiteral("#0f1210") : QStringLiteral("#f2f6f3")));
}

// ---- ReferencePicker ---------------------------------------------------------------------------------------

ReferencePicker::ReferencePicker(Choices choices, LabelOf labelOf, QString noneLabel, QWidget* parent)
    : QComboBox(parent), m_choices(std::move(choices)), m_labelOf(std::move(labelOf)),
      m_noneLabel(std::move(noneLabel)) {
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(6);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    guardWheel(this);
    addItem(m_noneLabel);
    // activated fires for the user's choices and not for setCurrentIndex. It also fires when the
    // current entry is picked again, hence the comparison with m_current. The "none" entry at
    // index 0 carries no data and so becomes an empty id.
    connect(this, &QComboBox::activated, this, [this](int index) {
        const QVariant data = itemData(index);
        std::optional<std::string> id;
        if (data.isValid())
            id = data.toString().toStdString();
        if (id == m_current)
            return;
        m_current = id;
        if (changed)
            changed(id);
    });
}

void ReferencePicker::showReference(const std::optional<std::string>& id) {
    m_current = id;
    const QSignalBlocker block(this);
    if (!id) {
        setCurrentIndex(0);
        return;
    }
    // Only the current entry is kept up to date (a renamed entity); the rest is filled when the list opens.
    const QString label = m_labelOf(*id).value_or(missingReferenceLabel(*id));
    // An id not yet in the list is appended, whether it resolves or not. Such entries gather until
    // populate rebuilds the list.
    int index = findData(QString::fromStdString(*id));
    if (index < 0) {
        addItem(label, QString::fromStdString(*id));
        index = count() - 1;
    } else if (itemText(index) != label) {
        setItemText(index, label);
    }
    setCurrentIndex(index);
}

void ReferencePicker::populate() {
    const QSignalBlocker block(this);
    clear();
    addItem(m_noneLabel);
    // With no current id there is nothing to look for. Otherwise an id that the choices lack is
    // added at the end as missing, so opening the list does not lose the stored value.
    bool found = !m_current;
    for (const ReferenceChoice& choice : m_choices()) {
        // The "none" entry is already at index 0, so a choice without an id would repeat it.
        if (!choice.id)
            continue;
        addItem(choice.label, QString::fromStdString(*choice.id));
        found = found || choice.id == m_current;
    }
    if (!found)
        addItem(missingReferenceLabel(*m_current), QString::fromStdString(*m_current));
    select(m_current);
}

void ReferencePicker::select(const std::optional<std::string>& id) {
    // findData gives -1 for an unknown id, which max turns into the "none" entry.
    setCurrentIndex(id ? std::max(0, findData(QString::fromStdString(*id))) : 0);
}

void ReferencePicker::showPopup() {
    // The list must be filled before the base class opens the popup, so that it shows the full set
    // of choices.
    populate();
    QComboBox::showPopup();
}

} // namespace zantu::editor
