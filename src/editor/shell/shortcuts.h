#pragma once

class QWidget;

namespace zantu::editor {

/// Whether typing into this widget is text editing: line and text edits, spin boxes, combo boxes, code editors,
/// and any widget carrying the property "zantuTextField". Such a widget keeps the editor's keys that it has
/// a use for (its own undo, copy, deletion and typing); see KeyRule.
bool isTextField(const QWidget* widget);

} // namespace zantu::editor
