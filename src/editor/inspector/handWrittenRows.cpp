/*
 * Decides how a component's fields appear on its inspector card where the ordinary row won't do.
 * addHandWrittenRow matches a field by component type and name and either builds a special row or
 * reports that the caller must deal with it. applyRowRules hides and shows field rows by testing
 * the component's current values against a table, so it has to run again after a value changes.
 * addTrailingRows adds what belongs to the card as a whole: hints from a second table and the
 * collider and animator tools. Fields are matched by plain strings throughout, so renaming one
 * means changing it here too.
 */
#include "editor/inspector/handWrittenRows.h"

#include "editor/inspector/ComponentCard.h"
#include "shared/types/components/colliders.h"

#include <nlohmann/json.hpp>

namespace zantu::editor {

// True means the field is dealt with, not that a row was added: some fields return true and get no
// row because another control covers them. False leaves the field to the caller. The first
// matching test decides.
bool addHandWrittenRow(ComponentCard& card, const FieldInfo& field) {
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
    // Tests the component itself rather than a type name, so one branch serves every collider that
    // isCollider2DComponent accepts.
    if (isCollider2DComponent(card.component().get()) && name == "materialId") {
        addPhysicsMaterialRow(card, field);
        return true;
    }
    // This branch returns for each Animator field, so a later test can't see one. Names outside
    // the three listed give false.
    if (type == "Animator") {
        if (name == "controllerId")
            addAnimatorControllerRow(card, field);
        else if (name == "defaultClipId")
            addAnimatorDefaultRow(card, field);
        // The clip list follows the controller and default clip choices.
        return name == "controllerId" || name == "defaultClipId" || name == "clipIds";
    }
    // The component type picks the text and the asset kinds passed on: a particle emitter passes
    // both "image" and "sprite-frame", a tilemap just "image". A type not listed returns false at
    // once.
    if (name == "assetId" || name == "tilesetAssetId") {
        if (type == "SpriteRenderer")
            addAssetRow(card, field, "Procedural square", "image", "sprite-frame");
        else if (type == "ParticleEmitter")
            addAssetRow(card, field, "White square", "image", "sprite-frame");
        else if (type == "UIButton")
            addAssetRow(card, field, "Flat color", "image", "sprite-frame");
        else if (type == "AudioSource")
            addAssetRow(card, field, "No audio", "audio");
        else if (type == "Tilemap")
            addAssetRow(card, field, "Procedural tiles", "image");
        else
            return false;
        return true;
    }
    // The whole animation record is one field here, and the called function spreads it over
    // several rows.
    if (type == "UIButton" && name == "animation") {
        addButtonAnimationRows(card, field);
        return true;
    }
    if (type == "UIButton" && name == "navigation") {
        // Explicit neighbours are for scripts; the card explains the automatic navigation instead.
        addButtonFocusHint(card);
        return true;
    }
    if (type == "Camera2D" && name == "bounds") {
        addCameraBoundsRows(card, field);
        return true;
    }
    if (type == "SpriteRenderer" && name == "autoFit") {
        addAutoFitRow(card, field);
        return true;
    }
    // Passes null where the dialogue box references below pass a component type such as
    // "TextRenderer".
    if (type == "Camera2D" && name == "followTargetId") {
        addEntityReferenceRow(card, field, nullptr, "No target");
        return true;
    }
    // "columns" builds the row for both dimensions. "rows" must still return true, or the caller
    // would treat it as a field without a row.
    if (type == "Tilemap") {
        if (name == "columns")
            addMapSizeRow(card, field);
        // Rows share the map size row; the active layer and the cells belong to the tilemap painter.
        return name == "columns" || name == "rows" || name == "activeLayerId" || name == "layers";
    }
    if (type == "TextRenderer") {
        if (name == "text")
            addTextAreaRow(card, field);
        else if (name == "fontFamily")
            addFontRow(card, field);
        // The font asset follows the chosen family.
        return name == "text" || name == "fontFamily" || name == "fontAssetId";
    }
    // Dialogue fields not named here return false. "autoAdvanceDelay" is one of them: its row is
    // left to the caller, and just its visibility is ruled by the table below.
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

namespace {

// A missing key, null or a value of another type counts as false. The type is checked first
// because get<bool> throws on anything but a boolean.
bool isTrue(const Json& record, const char* key) {
    const auto found = record.find(key);
    return found != record.end() && found->is_boolean() && found->get<bool>();
}

// A missing key counts as null, so a record that leaves out an unset reference behaves like one
// that stores null.
bool isNull(const Json& record, const char* key) {
    const auto found = record.find(key);
    return found == record.end() || found->is_null();
}

// A missing or non-string value equals nothing, so a negated rule shows its row then: an Anchor
// record without "point" still shows "size".
bool equals(const Json& record, const char* key, std::string_view value) {
    const auto found = record.find(key);
    return found != record.end() && found->is_string() && found->get<std::string>() == value;
}

// One condition for one field's row. The condition is a plain function pointer, so the lambdas in
// the table can't capture anything and must decide from the record alone.
struct RowRule {
    /// A component type, or "" for every collider.
    std::string_view type;
    // Must equal the field's name exactly, since the row is looked up by it.
    std::string_view field;
    bool (*visible)(const Json& record);
};

// A row shows while its condition holds, and fields without an entry are left alone. Conditions
// that depend on each other repeat the outer one: a button with an asset and nineSlice off shows
// "nineSlice" but hides "nineSliceBorder". For a collider, isTrigger hides all three one-way rows.
// With isTrigger off and oneWay off, just "oneWay" shows, and turning it on brings back the other
// two.
const RowRule kRowRules[] = {
    {"SpriteRenderer", "cornerRadius", [](const Json& r) { return isNull(r, "assetId"); }},
    {"SpriteRenderer", "nineSliceBorder", [](const Json& r) { return isTrue(r, "nineSlice"); }},
    {"SpriteRenderer", "autoFitReferenceWidth", [](const Json& r) { return isTrue(r, "autoFit"); }},
    {"SpriteRenderer", "autoFitReferenceHeight", [](const Json& r) { return isTrue(r, "autoFit"); }},
    // A run-time flash that scripts drive; nothing an author sets.
    {"SpriteRenderer", "hitFlash", [](const Json&) { return false; }},
    {"TextRenderer", "wordWrapWidth", [](const Json& r) { return isTrue(r, "wordWrap"); }},
    {"UIButton", "cornerRadius", [](const Json& r) { return isNull(r, "assetId"); }},
    {"UIButton", "nineSlice", [](const Json& r) { return !isNull(r, "assetId"); }},
    {"UIButton", "nineSliceBorder", [](const Json& r) { return !isNull(r, "assetId") && isTrue(r, "nineSlice"); }},
    {"Light2D", "radius", [](const Json& r) { return equals(r, "shape", "circle"); }},
    {"Light2D", "size", [](const Json& r) { return equals(r, "shape", "box"); }},
    {"ParticleEmitter", "shapeRadius", [](const Json& r) { return equals(r, "shape", "circle"); }},
    {"ParticleEmitter", "shapeSize", [](const Json& r) { return equals(r, "shape", "box"); }},
    {"Anchor", "size", [](const Json& r) { return !equals(r, "point", "stretch"); }},
    {"UIPanel", "spacing", [](const Json& r) { return !equals(r, "layout", "none"); }},
    {"UIPanel", "padding", [](const Json& r) { return !equals(r, "layout", "none"); }},
    {"DialogueBox", "autoAdvanceDelay", [](const Json& r) { return isTrue(r, "autoAdvance"); }},
    {"", "oneWay", [](const Json& r) { return !isTrue(r, "isTrigger"); }},
    {"", "oneWayDirection", [](const Json& r) { return !isTrue(r, "isTrigger") && isTrue(r, "oneWay"); }},
    {"", "oneWayTolerance", [](const Json& r) { return !isTrue(r, "isTrigger") && isTrue(r, "oneWay"); }},
};

} // namespace

// Sets each ruled row to shown or hidden, not just hidden, so a row returns once its condition
// holds again.
void applyRowRules(ComponentCard& card) {
    const Component& component = *card.component();
    const std::string_view type = component.type();
    const bool collider = isCollider2DComponent(&component);
    // Null means not written yet. The component is turned into JSON at its first matching rule and
    // reused for the rest, so a type without rules costs no conversion.
    Json record;
    for (const RowRule& rule : kRowRules) {
        // An empty type matches colliders alone. Without the second test, a sprite card would be
        // asked about rows such as "oneWay".
        if (rule.type == type || (rule.type.empty() && collider)) {
            if (record.is_null())
                record = writeComponent(component);
            card.setFieldRowVisible(std::string(rule.field), rule.visible(record));
        }
    }
}

namespace {

struct CardHint {
    std::string_view type;
    // Read as UTF-8 when the row is made, because one of the texts contains a dash outside ASCII.
    const char* text;
};

// Types without an entry get no hint. The texts are shown as they stand, so they must be kept in
// step with how the components behave.
const CardHint kCardHints[] = {
    {"TextRenderer", "Parent this entity to the primary Camera for screen-space HUD, menus, or dialog."},
    {"ParallaxLayer", "0 stays fixed on screen as the camera pans, 1 scrolls at normal world speed. Applies to this "
                      "entity and its children during play."},
    {"Light2D", "Source uses local -1 to 1 coordinates. 0, 0 is the center."},
    {"UICanvas", "Marks this entity as a screen-space UI root. Children with an Anchor component render in screen "
                 "pixels, independent of the camera."},
    {"Anchor", "Positions this entity in screen pixels relative to its nearest UICanvas or Anchor ancestor. Pair "
               "with Sprite Renderer, Text Renderer, UI Button, or UI Panel."},
    {"UIButton", "Emits \"click\", pointer, focus, and blur events on this entity's event bus during play. Add a "
                 "child entity with a Text Renderer + Anchor for a label."},
    {"UIPanel", "Non-visual layout only. Pair with Sprite Renderer + Anchor on this entity for a visible panel "
                "background."},
    {"UIHoverAnimation", "Animates this anchored UI image, text, panel background, or button during Play Mode "
                         "without changing its responsive Anchor layout."},
    {"DialogueBox", "Emits nothing directly — control it from a script with Dialogue.start(entity.id), "
                    "Dialogue.advance(entity.id), or Dialogue.choose(entity.id, choiceId)."},
};

} // namespace

// Each call creates new widgets, so it belongs to building a card, not to refreshing it. Hints
// come first, then the tools.
void addTrailingRows(ComponentCard& card) {
    // The loop doesn't stop at a match, so a second entry for a type would add a second hint below
    // the first.
    for (const CardHint& hint : kCardHints) {
        if (hint.type == card.component()->type())
            addHintRow(card, QString::fromUtf8(hint.text));
    }
    if (card.component()->type() == "SpriteRenderer")
        addColliderGeneratorRow(card);
    // Follows the component test rather than a list of names, so a new collider type gets the row
    // as soon as isCollider2DComponent accepts it.
    if (isCollider2DComponent(card.component().get()))
        addEditColliderRow(card);
    if (card.component()->type() == "Animator")
        addAnimatorDebugRows(card);
}

} // namespace zantu::editor
