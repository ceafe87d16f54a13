/*
 * Chooses, by component type and field name, which fields get a hand-written row and passes each
 * to the function that builds it. The result tells the caller whether the field is dealt with,
 * which can be true although no row was added. Rows that belong to no field are added separately,
 * by component type alone.
 */
#include "editor/inspector/specialRows.h"

#include "editor/inspector/ComponentCard.h"
#include "shared/types/components/colliders.h"

namespace zantu::editor {

bool addSpecialRow(ComponentCard& card, const FieldInfo& field) {
    const std::string_view type = card.component()->type();
    const std::string& name = field.name;
    if ((type == "PolygonCollider2D" || type == "EdgeCollider2D") && name == "points") {
        addPointListRow(card, field);
        return true;
    }
    if (type == "CompositeCollider2D" && name == "shapes") {
        addCompositeShapesRow(card, field);
        return true;
    }
    if (type == "TilemapCollider2D" && name == "collisionLayerIds") {
        addTilemapLayersRow(card, field);
        return true;
    }
    // Tests for any collider instead of one type name. A PolygonCollider2D's `materialId` gets
    // here too, since the checks above also compare the field name and let it fall through.
    if (isCollider2DComponent(card.component().get()) && name == "materialId") {
        addPhysicsMaterialRow(card, field);
        return true;
    }
    // Settles every Animator field here: `clipIds` returns true without a row, and a name outside
    // the three returns false.
    if (type == "Animator") {
        if (name == "controllerId")
            addAnimatorControllerRow(card, field);
        else if (name == "defaultClipId")
            addAnimatorDefaultRow(card, field);
        // The clip list follows the controller and default clip choices.
        return name == "controllerId" || name == "defaultClipId" || name == "clipIds";
    }
    if (type == "TextRenderer") {
        if (name == "fontFamily")
            addFontRow(card, field);
        // The font asset follows the chosen family.
        return name == "fontFamily" || name == "fontAssetId";
    }
    // An unlisted name leaves through the final else, so the shared `return true` is reached after
    // a row was added.
    if (type == "DialogueBox") {
        if (name == "textEntityId" || name == "speakerEntityId")
            addEntityReferenceRow(card, field, "TextRenderer");
        else if (name == "choicesContainerId")
            addEntityReferenceRow(card, field, "UIPanel");
        else if (name == "choiceButtonPrefabId")
            addPrefabRow(card, field);
        else if (name == "startLineId")
            addDialogueStartLineRow(card, field);
        else if (name == "lines")
            addDialogueLinesRow(card, field);
        else
            return false;
        return true;
    }
    return false;
}

void addTrailingRows(ComponentCard& card) {
    if (card.component()->type() == "SpriteRenderer")
        addColliderGeneratorRow(card);
    if (isCollider2DComponent(card.component().get()))
        addEditColliderRow(card);
}

} // namespace zantu::editor
