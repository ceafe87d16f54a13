#pragma once

#include "editor/store/EditorStore.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QBoxLayout;
class QLabel;
class QSlider;

namespace zantu::editor {

/// The limits of a number editor.
struct NumberLimits {
    std::optional<double> min;
    std::optional<double> max;
    std::optional<double> step;
    bool integer = false;
};

/// Lets a field take mouse wheel steps only while it has the keyboard focus (scrolling the inspector past
/// it never changes it).
void guardWheel(QWidget* widget);

/// A number field that shows its value without trailing zeros ("5", "0.25", "-120"), honours a range and a
/// step, and reports one value per finished edit (Enter, focus out, an arrow click), not per keystroke.
class NumberBox final : public QDoubleSpinBox {
public:
    explicit NumberBox(const NumberLimits& limits, QWidget* parent = nullptr);

    /// Shows a value without reporting it.
    void showValue(double value);

    QString textFromValue(double value) const override;
    double valueFromText(const QString& text) const override;
    QValidator::State validate(QString& text, int& pos) const override;
};

/// Two number fields for a vector, each behind a small axis caption ("X", "Y" or others). Side by side when
/// there is room, one above the other in a narrow dock. `changed` gets the pair after an edit of either.
class PairField final : public QWidget {
public:
    PairField(const NumberLimits& limits, QString firstCaption, QString secondCaption, QWidget* parent = nullptr);

    void showValues(double first, double second);
    double first() const;
    double second() const;
    NumberBox* firstBox() const { return m_first; }
    NumberBox* secondBox() const { return m_second; }
    std::function<void(double, double)> changed;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QBoxLayout* m_layout = nullptr;
    NumberBox* m_first = nullptr;
    NumberBox* m_second = nullptr;
};

/// A number field with a slider beside it for a value with both ends known. A slider drag is one store
/// history step (one store transaction); every value on the way is reported so the scene follows the drag.
class SliderNumberField final : public QWidget {
public:
    SliderNumberField(EditorStore& store, const NumberLimits& limits, QWidget* parent = nullptr);

    void showValue(double value);
    NumberBox* box() const { return m_box; }
    QSlider* slider() const { return m_slider; }
    std::function<void(double)> changed;

private:
    double sliderValue(int position) const;
    int sliderPosition(double value) const;

    NumberLimits m_limits;
    double m_step = 1;
    NumberBox* m_box = nullptr;
    QSlider* m_slider = nullptr;
    EditorStore& m_store;
    /// Open while the slider is held.
    std::optional<HistoryTransaction> m_gesture;
};

/// A colour swatch button showing its hex value in capitals; a click opens QColorDialog. `changed` gets
/// "#RRGGBB" in capitals.
class ColorField final : public QPushButton {
public:
    explicit ColorField(QString title, QWidget* parent = nullptr);

    void showColor(const QString& hex);
    QString hex() const { return m_hex; }
    std::function<void(const QString&)> changed;

private:
    QString m_title;
    QString m_hex;
};

/// One choice of a reference picker: the stored id (none for "None") and the label shown.
struct ReferenceChoice {
    std::optional<std::string> id;
    QString label;
};

/// A list of references (entities, prefabs, assets) that fills itself only when opened, so a scene with
/// thousands of entities costs nothing until the user looks. Until then it holds "None" and the current
/// value. A stored id that no longer resolves is shown as missing and kept until the user picks another.
class ReferencePicker final : public QComboBox {
public:
    using Choices = std::function<std::vector<ReferenceChoice>()>;
    /// The label of one id, or none when it no longer resolves (cheap: called on every refresh).
    using LabelOf = std::function<std::optional<QString>(const std::string&)>;
    ReferencePicker(Choices choices, LabelOf labelOf, QString noneLabel, QWidget* parent = nullptr);

    /// Shows the stored value (an id, or none) without reporting it.
    void showReference(const std::optional<std::string>& id);
    std::optional<std::string> reference() const { return m_current; }
    /// Fills the full list now (tests; opening the list does it too).
    void populate();
    std::function<void(const std::optional<std::string>&)> changed;

    void showPopup() override;

private:
    void select(const std::optional<std::string>& id);

    Choices m_choices;
    LabelOf m_labelOf;
    QString m_noneLabel;
    std::optional<std::string> m_current;
};

/// A label's text for a value missing from its list.
QString missingReferenceLabel(const std::string& id);

/// Number limits from a field's declaration.
NumberLimits limitsOf(const FieldMeta& meta);

} // namespace zantu::editor
