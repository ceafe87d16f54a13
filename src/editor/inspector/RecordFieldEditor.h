#pragma once

#include "editor/store/EditorStore.h"

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace zantu::editor {

/// The editor of a field whose value is a record: its widget and how it shows a value.
struct RecordFieldEditor {
    QWidget* widget = nullptr;
    /// Shows a value without reporting it.
    std::function<void(const Json&)> show;
};

/// Makes the editor of a record-valued component field from its current value, or none when the value is
/// not a record. A vector ({x, y}) gets X and Y fields; a record of numbers (a border, a min/max range) one
/// captioned number field per member, side by side while they fit; any other record (camera bounds, button
/// navigation, button animation) a small form of its members by their kinds. The members follow their
/// record type's declaration (order, labels, ranges, steps, options, entity references) where it is known,
/// the parent field's limits otherwise. A range keeps its minimum at most its maximum. `write` gets the
/// whole new record once per edit.
std::optional<RecordFieldEditor> makeRecordFieldEditor(EditorStore& store, const std::string& entityId,
                                                       const FieldInfo& field, const Json& current, QWidget* parent,
                                                       std::function<void(const Json&)> write);

} // namespace zantu::editor
