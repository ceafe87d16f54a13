#pragma once

#include "shared/types/assetText.h"
#include "shared/types/record.h"
#include "shared/types/vector2.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zantu {

/// The asset kinds stored in `AssetData::type`. The field stays a string so that a kind written by a newer
/// program survives loading and saving.
namespace AssetType {
inline constexpr std::string_view Image = "image";
inline constexpr std::string_view SpriteFrame = "sprite-frame";
inline constexpr std::string_view Animation = "animation";
inline constexpr std::string_view AnimatorController = "animator-controller";
inline constexpr std::string_view Json = "json";
inline constexpr std::string_view Audio = "audio";
inline constexpr std::string_view Font = "font";
inline constexpr std::string_view Script = "script";
inline constexpr std::string_view PhysicsMaterial = "physics-material";
/// Reserved kinds: listed by filters and pickers, produced by no operation.
inline constexpr std::string_view Spritesheet = "spritesheet";
inline constexpr std::string_view Tilemap = "tilemap";
} // namespace AssetType

/// MIME types of the program's own (virtual) asset kinds, and the fallback for files that report none.
inline constexpr std::string_view kSpriteFrameMimeType = "application/x-zantu-sprite-frame";
inline constexpr std::string_view kAnimationMimeType = "application/x-zantu-animation";
inline constexpr std::string_view kAnimatorControllerMimeType = "application/x-zantu-animator-controller";
inline constexpr std::string_view kPhysicsMaterialMimeType = "application/x-zantu-physics-material";
inline constexpr std::string_view kFallbackMimeType = "application/octet-stream";

/// How a sprite sheet is cut into frames.
struct SpriteSliceSettings : RecordBase {
    /// `cell-size`, `cell-count`, `automatic` or `manual`.
    std::string mode = "cell-size";
    double cellWidth = 32;
    double cellHeight = 32;
    double columns = 1;
    double rows = 1;
    /// Where the grid starts, in pixels from the top-left corner.
    Vector2 offset;
    /// The gap between cells.
    Vector2 padding;
};
ZANTU_DECLARE_RECORD(SpriteSliceSettings);

/// The editor's import metadata of an `image` asset. The member defaults are the defaults of a new import.
struct SpriteImportSettings : RecordBase {
    std::string textureType = "sprite";
    /// `single`, or `multiple` when the image is a sheet of sprite frames.
    std::string spriteMode = "single";
    double pixelsPerUnit = 100;
    /// Texture sampling: `nearest` or `linear`.
    std::string filterMode = "nearest";
    /// Texture addressing: `clamp` or `repeat`.
    std::string wrapMode = "clamp";
    SpriteSliceSettings slice;
};
ZANTU_DECLARE_RECORD(SpriteImportSettings);

/// A pixel rectangle of an image.
struct SpriteFrameRect : RecordBase {
    double x = 0;
    double y = 0;
    double width = 1;
    double height = 1;
};
ZANTU_DECLARE_RECORD(SpriteFrameRect);

/// The nine-slice border of a frame, in pixels from each edge.
struct SpriteFrameBorder : RecordBase {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};
ZANTU_DECLARE_RECORD(SpriteFrameBorder);

/// A width and a height in pixels (the untrimmed size of an atlas sprite).
struct SpriteFrameSize : RecordBase {
    double width = 0;
    double height = 0;
};
ZANTU_DECLARE_RECORD(SpriteFrameSize);

/// The frame of a `sprite-frame` asset: a rectangle of a source image, with its pivot and nine-slice border.
struct SpriteFrameData : RecordBase {
    /// The `image` asset the frame is cut from.
    std::string sourceAssetId;
    SpriteFrameRect rect;
    /// Pivot as a fraction of the frame, each coordinate 0..1.
    Vector2 pivot{0.5, 0.5};
    SpriteFrameBorder border;
    /// The atlas stores the pixels rotated 90° clockwise.
    std::optional<bool> rotated;
    /// Untrimmed sprite size given by an atlas.
    std::optional<SpriteFrameSize> sourceSize;
    /// Position of the trimmed rectangle inside the untrimmed sprite.
    std::optional<Vector2> trimOffset;
};
ZANTU_DECLARE_RECORD(SpriteFrameData);

/// Surface properties shared by colliders that name the material's asset.
struct PhysicsMaterial2D : RecordBase {
    /// The asset's id.
    std::string id;
    std::string name;
    /// Surface resistance, 0..1.
    double friction = 0.5;
    /// Elasticity, 0..1.
    double bounciness = 0;
    /// Mass per unit area, at least kMinPhysicsMaterialDensity.
    double density = 1;
};
ZANTU_DECLARE_RECORD(PhysicsMaterial2D);

/// The smallest density a physics material may have.
inline constexpr double kMinPhysicsMaterialDensity = 0.0001;

/// One property a compiled script exposes to the inspector.
struct ScriptPropertyMetadata : RecordBase {
    std::string name;
    std::string label;
    /// A script property kind (`number`, `string`, `boolean`, `vector2`, `color`, `enum`, ...).
    std::string type;
    /// The property's default (a number, text, boolean, {x, y} or null); shared, never changed in place.
    std::shared_ptr<const Json> defaultValue;
    std::optional<double> min;
    std::optional<double> max;
    std::optional<double> step;
    std::optional<std::vector<std::string>> options;
};
ZANTU_DECLARE_RECORD(ScriptPropertyMetadata);

/// One asset of the project (an image, a sound, a font, a script, a sprite frame, a physics material...).
/// While the project is open the content of a file asset travels inline as a data URL in `src`; virtual
/// kinds have an empty `src` and size 0.
struct AssetData : RecordBase {
    std::string id;
    /// Display name; for imported files the file name with its extension.
    std::string name;
    /// One of the AssetType names.
    std::string type;
    std::string mimeType;
    /// The virtual folder; absent (or null when stored) for the root.
    std::optional<std::string> folderId;
    /// Desktop projects: the project-relative path of the file that holds the bytes.
    std::optional<std::string> sourcePath;
    /// Modification time of that file when it was last saved or loaded, in milliseconds.
    std::optional<double> sourceModifiedAt;
    /// Editor only: the external file differs from what the project last recorded.
    std::optional<bool> sourceChanged;
    /// Editor only: the external file cannot be read.
    std::optional<bool> missing;
    /// Data URL of the content; empty for virtual kinds. Shared by copies of the record.
    SharedText src;
    /// Content size in bytes (0 for virtual kinds).
    double size = 0;
    /// Pixel size of images and sprite frames.
    std::optional<double> width;
    std::optional<double> height;
    /// Text of `script` and `json` assets.
    std::optional<SharedText> sourceText;
    /// Results of compiling a `script` asset.
    std::optional<SharedText> compiledSource;
    std::optional<std::vector<std::string>> diagnostics;
    std::optional<std::vector<ScriptPropertyMetadata>> scriptProperties;
    /// The compiled module's source map, kept as stored; shared, never changed in place.
    std::optional<std::shared_ptr<const Json>> sourceMap;
    std::optional<PhysicsMaterial2D> physicsMaterial;
    std::optional<SpriteImportSettings> spriteImport;
    std::optional<SpriteFrameData> spriteFrame;
    /// Links an `animation` asset to its clip.
    std::optional<std::string> animationClipId;
    /// Links an `animator-controller` asset to its controller.
    std::optional<std::string> animatorControllerId;
};
ZANTU_DECLARE_RECORD(AssetData);
using AssetPtr = std::shared_ptr<const AssetData>;

/// A virtual folder of the asset browser. Folders exist only in the project document: moving assets
/// between them never moves files.
struct AssetFolder : RecordBase {
    std::string id;
    /// Non-blank; unique among siblings, ignoring case, whenever a command creates or renames a folder.
    std::string name;
    /// The parent folder, or null for the root.
    Nullable<std::string> parentId;
};
ZANTU_DECLARE_RECORD(AssetFolder);
using AssetFolderPtr = std::shared_ptr<const AssetFolder>;

} // namespace zantu
