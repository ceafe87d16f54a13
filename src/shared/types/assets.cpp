/*
 * Maps assets, their folders and the settings attached to them to and from JSON. Shared texts get
 * a codec of their own, placed before the records so that it is declared before a field can
 * instantiate it. The records build up from small to large: slice settings sit inside import
 * settings, rectangle, border and size inside sprite frame data, and those groups inside the asset
 * record. That record is flat, carrying fields for images, scripts, physics materials and
 * animation side by side, with `type` among them. Folders form a tree through `parentId`, and
 * assets name their folder by id.
 */
#include "shared/types/assets.h"

#include "shared/types/record_io.h"

namespace zantu {

namespace detail {

/// Shared texts are read and written as plain JSON strings.
template <>
struct Codec<SharedText> {
    // Declares the field as an ordinary string, so code that looks at a field's kind needs no
    // special case for shared buffers.
    static constexpr FieldKind kind = FieldKind::String;
    static bool read(const Json& json, SharedText& value) {
        // The check has to come before get_ref, which throws when the JSON value is not a string.
        // On null, a number or an object the target is left as it was, buffer included.
        if (!json.is_string()) {
            return false;
        }
        // Taking a reference avoids an extra temporary string, which matters for texts of several
        // megabytes; the content is copied once, into the new shared buffer. Each read makes a
        // buffer of its own, so two assets loaded with equal text compare equal but sharesWith is
        // false for them. Sharing begins only when a loaded value is copied. Assigning here
        // replaces this value's pointer and leaves other holders of the old buffer unaffected.
        value = SharedText(json.get_ref<const std::string&>());
        return true;
    }
    // The JSON value gets its own full copy of the content, so sharing is not preserved in a
    // document. A default-constructed text has no buffer and is written as an empty string, not as
    // null.
    static Json write(const SharedText& value) { return value.str(); }
};

} // namespace detail

// The limits follow what each number measures. Cell sizes and counts start at 1 and are marked as
// integers, since a grid needs at least one cell of at least one pixel, while offset and padding
// may be 0. A frame's width and height start at 1, but its x and y have no declared limit. The
// pivot is a fraction from 0 to 1, so 0.5 is the middle. Density takes its minimum from the named
// constant kMinPhysicsMaterialDensity, so that limit is changed at the constant and not here.
ZANTU_DEFINE_RECORD(SpriteSliceSettings, "SpriteSliceSettings",
                    field("mode", &SpriteSliceSettings::mode,
                          {.options = {"cell-size", "cell-count", "automatic", "manual"}}),
                    field("cellWidth", &SpriteSliceSettings::cellWidth, {.min = 1, .step = 1, .integer = true}),
                    field("cellHeight", &SpriteSliceSettings::cellHeight, {.min = 1, .step = 1, .integer = true}),
                    field("columns", &SpriteSliceSettings::columns, {.min = 1, .step = 1, .integer = true}),
                    field("rows", &SpriteSliceSettings::rows, {.min = 1, .step = 1, .integer = true}),
                    field("offset", &SpriteSliceSettings::offset, {.min = 0, .step = 1}),
                    field("padding", &SpriteSliceSettings::padding, {.min = 0, .step = 1}))

ZANTU_DEFINE_RECORD(SpriteImportSettings, "SpriteImportSettings",
                    field("textureType", &SpriteImportSettings::textureType, {.options = {"sprite"}}),
                    field("spriteMode", &SpriteImportSettings::spriteMode, {.options = {"single", "multiple"}}),
                    field("pixelsPerUnit", &SpriteImportSettings::pixelsPerUnit, {.min = 1, .step = 1}),
                    field("filterMode", &SpriteImportSettings::filterMode, {.options = {"nearest", "linear"}}),
                    field("wrapMode", &SpriteImportSettings::wrapMode, {.options = {"clamp", "repeat"}}),
                    field("slice", &SpriteImportSettings::slice))

ZANTU_DEFINE_RECORD(SpriteFrameRect, "SpriteFrameRect",
                    field("x", &SpriteFrameRect::x, {.step = 1}),
                    field("y", &SpriteFrameRect::y, {.step = 1}),
                    field("width", &SpriteFrameRect::width, {.min = 1, .step = 1}),
                    field("height", &SpriteFrameRect::height, {.min = 1, .step = 1}))

ZANTU_DEFINE_RECORD(SpriteFrameBorder, "SpriteFrameBorder",
                    field("left", &SpriteFrameBorder::left, {.min = 0, .step = 1}),
                    field("top", &SpriteFrameBorder::top, {.min = 0, .step = 1}),
                    field("right", &SpriteFrameBorder::right, {.min = 0, .step = 1}),
                    field("bottom", &SpriteFrameBorder::bottom, {.min = 0, .step = 1}))

ZANTU_DEFINE_RECORD(SpriteFrameSize, "SpriteFrameSize",
                    field("width", &SpriteFrameSize::width),
                    field("height", &SpriteFrameSize::height))

ZANTU_DEFINE_RECORD(SpriteFrameData, "SpriteFrameData",
                    field("sourceAssetId", &SpriteFrameData::sourceAssetId),
                    field("rect", &SpriteFrameData::rect),
                    field("pivot", &SpriteFrameData::pivot, {.min = 0, .max = 1, .step = 0.05}),
                    field("border", &SpriteFrameData::border),
                    field("rotated", &SpriteFrameData::rotated),
                    field("sourceSize", &SpriteFrameData::sourceSize),
                    field("trimOffset", &SpriteFrameData::trimOffset))

ZANTU_DEFINE_RECORD(PhysicsMaterial2D, "PhysicsMaterial2D",
                    field("id", &PhysicsMaterial2D::id),
                    field("name", &PhysicsMaterial2D::name),
                    field("friction", &PhysicsMaterial2D::friction, {.min = 0, .max = 1, .step = 0.05}),
                    field("bounciness", &PhysicsMaterial2D::bounciness, {.min = 0, .max = 1, .step = 0.05}),
                    field("density", &PhysicsMaterial2D::density, {.min = kMinPhysicsMaterialDensity, .step = 0.1}))

ZANTU_DEFINE_RECORD(ScriptPropertyMetadata, "ScriptPropertyMetadata",
                    field("name", &ScriptPropertyMetadata::name),
                    field("label", &ScriptPropertyMetadata::label),
                    field("type", &ScriptPropertyMetadata::type),
                    field("defaultValue", &ScriptPropertyMetadata::defaultValue),
                    field("min", &ScriptPropertyMetadata::min),
                    field("max", &ScriptPropertyMetadata::max),
                    field("step", &ScriptPropertyMetadata::step),
                    field("options", &ScriptPropertyMetadata::options))

ZANTU_DEFINE_RECORD(AssetData, "AssetData",
                    field("id", &AssetData::id),
                    field("name", &AssetData::name),
                    field("type", &AssetData::type),
                    field("mimeType", &AssetData::mimeType),
                    field("folderId", &AssetData::folderId),
                    field("sourcePath", &AssetData::sourcePath),
                    field("sourceModifiedAt", &AssetData::sourceModifiedAt),
                    field("sourceChanged", &AssetData::sourceChanged),
                    field("missing", &AssetData::missing),
                    field("src", &AssetData::src),
                    field("size", &AssetData::size, {.min = 0, .integer = true}),
                    field("width", &AssetData::width, {.min = 0}),
                    field("height", &AssetData::height, {.min = 0}),
                    field("sourceText", &AssetData::sourceText),
                    field("compiledSource", &AssetData::compiledSource),
                    field("diagnostics", &AssetData::diagnostics),
                    field("scriptProperties", &AssetData::scriptProperties),
                    field("sourceMap", &AssetData::sourceMap),
                    field("physicsMaterial", &AssetData::physicsMaterial),
                    field("spriteImport", &AssetData::spriteImport),
                    field("spriteFrame", &AssetData::spriteFrame),
                    field("animationClipId", &AssetData::animationClipId),
                    field("animatorControllerId", &AssetData::animatorControllerId))

ZANTU_DEFINE_RECORD(AssetFolder, "AssetFolder",
                    field("id", &AssetFolder::id),
                    field("name", &AssetFolder::name),
                    field("parentId", &AssetFolder::parentId))

} // namespace zantu
