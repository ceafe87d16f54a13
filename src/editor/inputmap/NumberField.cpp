/*
 * Keeps a spin box and an optional slider showing one number, and reports each user edit through
 * the `m_edited` callback. Whichever control moves writes the other with its signals blocked, so
 * an edit is reported once. The slider counts whole steps from the minimum, while the spin box
 * holds the value itself. Pressing the slider opens a store transaction that its release, or the
 * destruction of the field, closes.
 */
#include "editor/inputmap/NumberField.h"

#include "editor/store/EditorStore.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

namespace zantu::editor {
namespace {

class WheelGuard final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // An unfocused field never sees the wheel; a focused one still steps its value. The cast
        // needs `watched` to be a widget, which the parameter type of scrollPastUnlessFocused
        // ensures.
        if (event->type() == QEvent::Wheel && !static_cast<QWidget*>(watched)->hasFocus()) {
            // Ignored and filtered: the wheel goes on to the scroll area around the field.
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void scrollPastUnlessFocused(QWidget* field) {
    static auto* guard = new WheelGuard(QCoreApplication::instance());
    // StrongFocus takes focus by Tab and click but not by wheel; with a spin box's default policy
    // the wheel itself would give the focus that the guard tests for.
    field->setFocusPolicy(Qt::StrongFocus);
    field->installEventFilter(guard);
}

NumberField::NumberField(EditorStore& store, const QString& label, Range range, Edited edited, QWidget* parent)
    : QWidget(parent), m_store(store), m_range(range), m_edited(std::move(edited)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_label = new QLabel(label, this);
    m_label->setObjectName(QStringLiteral("fieldLabel"));
    m_label->setMinimumWidth(72);
    layout->addWidget(m_label);

    m_spin = new QDoubleSpinBox(this);
    m_spin->setRange(range.min, range.max);
    m_spin->setSingleStep(range.step);
    m_spin->setDecimals(range.decimals);
    // Without this, typing 120 would report 1, 12 and 120 as three edits.
    m_spin->setKeyboardTracking(false);
    m_spin->setAccessibleName(label);
    m_spin->setMinimumWidth(70);
    scrollPastUnlessFocused(m_spin);
    connect(m_spin, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        if (m_slider) {
            const QSignalBlocker block(m_slider);
            m_slider->setValue(sliderPosition(value));
        }
        if (m_edited) {
            m_edited(value);
        }
    });

    if (range.slider) {
        m_slider = new QSlider(Qt::Horizontal, this);
        m_slider->setRange(0, static_cast<int>(std::lround((range.max - range.min) / range.step)));
        m_slider->setAccessibleName(label);
        scrollPastUnlessFocused(m_slider);
        connect(m_slider, &QSlider::sliderPressed, this, [this] {
            if (!m_drag) {
                m_drag.emplace(m_store.transaction());
            }
        });
        connect(m_slider, &QSlider::sliderReleased, this, &NumberField::endDrag);
        connect(m_slider, &QSlider::valueChanged, this, [this](int position) {
            const QSignalBlocker block(m_spin);
            m_spin->setValue(sliderValue(position));
            if (m_edited) {
                m_edited(m_spin->value());
            }
        });
        layout->addWidget(m_slider, 1);
        layout->addWidget(m_spin);
    } else {
        layout->addWidget(m_spin, 1);
    }
}

NumberField::~NumberField() {
    endDrag();
}

void NumberField::endDrag() {
    m_drag.reset();
}

int NumberField::sliderPosition(double value) const {
    // Rounds to the nearest step: with minimum 0 and step 0.05, 0.72 is 14.4 steps, so the slider
    // stands at 14 while the spin box keeps 0.72.
    return static_cast<int>(std::lround((value - m_range.min) / m_range.step));
}

double NumberField::sliderValue(int position) const {
    return m_range.min + position * m_range.step;
}

void NumberField::setValue(double value) {
    const QSignalBlocker blockSpin(m_spin);
    m_spin->setValue(value);
    if (m_slider) {
        const QSignalBlocker blockSlider(m_slider);
        m_slider->setValue(sliderPosition(value));
    }
}

double NumberField::value() const {
    return m_spin->value();
}

void NumberField::setLabel(const QString& label) {
    m_label->setText(label);
    m_spin->setAccessibleName(label);
    if (m_slider) {
        m_slider->setAccessibleName(label);
        scrollPastUnlessFocused(m_slider);
    }
}

void NumberField::commit(double value) {
    // Signals stay on, so the handler moves the slider and reports the edit; a value equal to the
    // current one reports nothing.
    m_spin->setValue(value);
}

} // namespace zantu::editor
