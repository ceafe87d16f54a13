#pragma once

#include "editor/store/EditorStore.h"

#include <QString>

#include <functional>
#include <string>

class QWidget;

namespace zantu::editor {

/// The editor of one exposed script property: its widget and how it shows a value.
struct ScriptPropertyEditor {
    QWidget* widget = nullptr;
    /// Shows a value (the stored one, or the property's default) without reporting it.
    std::function<void(const Json&)> show;
};

/// The label of a script property: its `label`, else its `name`.
QString scriptPropertyLabel(const Json& property);

/// Makes the editor for one exposed property description (`name`, `label`, `type`, `defaultValue`, `min`,
/// `max`, `step`, `options`) by its kind: a check box (`boolean`), a number field with the property's range
/// and step, with a slider when both ends are known (`number`), a text field (`string`), X and Y fields
/// (`vector2`), a colour button (`color`), the option list (`enum`), or a reference list (`entity`,
/// `prefab`, `texture`, `audio`, `asset`). An unknown kind is edited as text when its value is text and
/// shown read-only otherwise. `write` gets each new value once.
ScriptPropertyEditor makeScriptPropertyEditor(EditorStore& store, const Json& property, const std::string& entityId,
                                              QWidget* parent, std::function<void(Json)> write);

} // namespace zantu::editor
