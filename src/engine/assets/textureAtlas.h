#pragma once

#include "shared/types/assets.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zantu {

/// One frame of a texture atlas: its name in the atlas and its frame record.
struct TextureAtlasFrame {
    std::string name;
    SpriteFrameData frame;
};

/// What a texture atlas JSON describes: its frames in atlas order, and the file name of the image it cuts
/// (`meta.image`, else `meta.textureFileName`), when it names one.
struct TextureAtlas {
    std::vector<TextureAtlasFrame> frames;
    std::optional<std::string> imageName;
};

/// Reads the JSON atlas forms written by TexturePacker and Aseprite: `frames` as an array (entries named
/// by `filename`, else "frame_{index}") or as an object (keys name the entries, in the text's key order).
/// An entry counts when its `frame` has x, y, w (or width) and h (or height) that convert to finite numbers,
/// with width and height above 0. Pivots default to the centre and are moved from the untrimmed sprite to the
/// trimmed rectangle when `sourceSize` and `spriteSourceSize` are given. Every frame names `imageAssetId` as
/// its source. Nothing when the text is not a JSON object or no entry counts; never throws on bad input.
std::optional<TextureAtlas> parseTextureAtlas(std::string_view text, std::string_view imageAssetId);

/// The last segment of a path split on "/" and "\" ("art/hero.png" gives "hero.png").
std::string_view lastPathSegment(std::string_view path);

} // namespace zantu
