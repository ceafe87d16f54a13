#pragma once

#include "editor/store/EditorStore.h"

#include <QWidget>

#include <functional>
#include <optional>

class QDoubleSpinBox;
class QLabel;
class QSlider;

namespace zantu::editor {

class EditorStore;

/// Lets the mouse wheel scroll the panel past a field (spin box, slider, combo box) unless the field has the
/// keyboard focus, so scrolling a long form never changes a value by accident.
void scrollPastUnlessFocused(QWidget* field);

/// A labelled number field with its range and step, and for bounded ranges a slider beside it. A typed value
/// is one edit when committed (Enter or leaving the field); a slider drag is one undo step of the store,
/// however many values it passes through.
class NumberField final : public QWidget {
public:
    struct Range {
        double min = 0;
        double max = 1000;
        double step = 1;
        int decimals = 0;
        bool slider = false;
    };
    using Edited = std::function<void(double)>;

    NumberField(EditorStore& store, const QString& label, Range range, Edited edited, QWidget* parent = nullptr);
    ~NumberField() override;

    /// Shows a value without reporting it as an edit.
    void setValue(double value);
    double value() const;
    void setLabel(const QString& label);
    /// Sets the value as if the user had typed it (tests and keyboard entry).
    void commit(double value);
    QDoubleSpinBox* spinBox() const { return m_spin; }
    QSlider* slider() const { return m_slider; }

private:
    int sliderPosition(double value) const;
    double sliderValue(int position) const;
    void endDrag();

    EditorStore& m_store;
    Range m_range;
    Edited m_edited;
    QLabel* m_label = nullptr;
    QDoubleSpinBox* m_spin = nullptr;
    QSlider* m_slider = nullptr;
    /// Open while the slider is held: the drag is one undo step.
    std::optional<HistoryTransaction> m_drag;
};

} // namespace zantu::editor
