#pragma once

#include "shared/types/project.h"
#include "shared/types/record.h"

#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QComboBox;

namespace zantu::editor {

class ComponentCard;

/// Adds the hand-written row of a field whose editor a plain field cannot describe (point lists, composite
/// shapes, tilemap layers, asset, entity and font lists) and returns true; false leaves the field to the
/// generated rows. A field that has no row of its own (kept in step by another row) also returns true.
bool addHandWrittenRow(ComponentCard& card, const FieldInfo& field);

/// Adds the rows a card shows after its fields: the Sprite Renderer's collider generator, a collider's
/// "Edit Collider" button.
void addTrailingRows(ComponentCard& card);

/// Shows the rows that apply to the component's current values only: a sprite's corner radius without a
/// texture, its border with nine-slice on, a text's wrap width with word wrap on, a collider's one-way rows
/// for non-triggers, a light's radius or size by its shape, and so on.
void applyRowRules(ComponentCard& card);

/// Choices of an id list: (shown name, id).
using IdChoices = std::vector<std::pair<QString, QString>>;
/// A list of ids by name over the project's current choices: the first entry (`noneLabel`) writes null, and
/// a stored id the choices lack stays shown as "Missing {missing}" rather than being dropped. Returns the list.
QComboBox* addIdListRow(ComponentCard& card, const FieldInfo& field, const QString& tip, const QString& noneLabel,
                        const QString& missing, std::function<IdChoices(const ProjectData&)> choices);

// The rows of each group, in their own files.
void addPointListRow(ComponentCard& card, const FieldInfo& field);
void addCompositeShapesRow(ComponentCard& card, const FieldInfo& field);
void addTilemapLayersRow(ComponentCard& card, const FieldInfo& field);
void addPhysicsMaterialRow(ComponentCard& card, const FieldInfo& field);
void addColliderGeneratorRow(ComponentCard& card);
void addEditColliderRow(ComponentCard& card);
void addAnimatorControllerRow(ComponentCard& card, const FieldInfo& field);
void addAnimatorDefaultRow(ComponentCard& card, const FieldInfo& field);
void addFontRow(ComponentCard& card, const FieldInfo& field);
/// "None" (or `noneLabel`) and the entities of the scene carrying `requiredComponent` (null: every entity but
/// the card's own).
void addEntityReferenceRow(ComponentCard& card, const FieldInfo& field, const char* requiredComponent,
                           const char* noneLabel = "None");
/// `noneLabel` and the project's assets of the given kinds (an empty `secondKind` for one kind).
void addAssetRow(ComponentCard& card, const FieldInfo& field, const char* noneLabel, std::string_view kind,
                 std::string_view secondKind = {});
/// The Camera's "Constrain to bounds" with its "Min bounds" and "Max bounds" while on.
void addCameraBoundsRows(ComponentCard& card, const FieldInfo& field);
/// The Sprite Renderer's "Auto Fit" check, which fills the reference size from the texture when turned on.
void addAutoFitRow(ComponentCard& card, const FieldInfo& field);
/// The Animator's "Runtime Debug" rows, shown while the scene plays or is paused.
void addAnimatorDebugRows(ComponentCard& card);
/// The UI Button's animated feedback rows, and the focus hint shown while it is focusable.
void addButtonAnimationRows(ComponentCard& card, const FieldInfo& field);
void addButtonFocusHint(ComponentCard& card);
/// The Text Renderer's three-line text area; every keystroke writes (the history merges them per pause).
void addTextAreaRow(ComponentCard& card, const FieldInfo& field);
/// A hint spanning the card.
void addHintRow(ComponentCard& card, const QString& text);
/// The Tilemap's "Map size": columns and rows, resizing every layer's cells.
void addMapSizeRow(ComponentCard& card, const FieldInfo& field);
void addPrefabRow(ComponentCard& card, const FieldInfo& field);
void addDialogueStartLineRow(ComponentCard& card, const FieldInfo& field);
void addDialogueLinesRow(ComponentCard& card, const FieldInfo& field);

} // namespace zantu::editor

namespace zantu::editor {

/// What the cards ask of the editor window around them. The shell fills these in; while one is unset, the
/// buttons that need it are disabled and say so.
struct InspectorRequests {
    /// Shows the animation panel (after "Open Animator Controller" or "Create Animator Controller").
    std::function<void()> showAnimationPanel;
    /// Opens the dialogue editor on an entity's Dialogue Box.
    std::function<void(const std::string& entityId)> openDialogueEditor;
};
InspectorRequests& inspectorRequests();

} // namespace zantu::editor
