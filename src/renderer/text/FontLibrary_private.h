#pragma once

// Internal to the renderer: the FreeType side of the font library, shared with the text engine.

#include "renderer/text/FontLibrary.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <optional>

namespace zantu::gfx {

/// The bytes of one font file; FreeType reads them in place, so every face made from them shares them.
struct FontSource {
    std::uint32_t id = 0;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
};

/// The faces of one family.
struct FontFamily {
    std::optional<FontSource> regular;
    std::optional<FontSource> bold;
};

/// A face picked for a style: the source and whether bold has to be synthesised.
struct ResolvedFont {
    FontSource source;
    bool syntheticBold = false;
};

struct FontLibrary::Impl {
    FT_Library library = nullptr;
    std::map<std::string, FontFamily, std::less<>> families;
    std::string defaultError;
    std::uint32_t nextSourceId = 1;
    /// Bumped whenever a face is added or removed, so the text engine can drop cached sized faces.
    std::uint64_t generation = 0;

    /// The face for a family list and weight; no value when no font is registered at all.
    std::optional<ResolvedFont> resolve(std::string_view familyList, FontWeight weight) const;
};

/// The family names of a CSS-style list, unquoted and trimmed, in order.
std::vector<std::string> splitFamilyList(std::string_view familyList);

} // namespace zantu::gfx
