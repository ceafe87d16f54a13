#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zantu {

/// The largest file an import accepts: 64 MB.
inline constexpr std::size_t kMaxAssetBytes = 67'108'864;

/// The asset kind of an imported file: `script` for a name ending in .ts or .tsx (any case); otherwise the
/// kind its MIME type stands for (PNG, JPEG and WebP images, JSON, MP3/WAV/Ogg audio, TTF/OTF/WOFF/WOFF2
/// fonts); failing that `json` for a name ending in .json. Nothing when the file is of no supported kind.
std::optional<std::string_view> assetTypeForFile(std::string_view fileName, std::string_view mimeType);

/// The MIME type a file reports, the way a browser's file object reports it: lower case when it is a
/// well-formed `type/subtype` (surrounding white space ignored), otherwise empty.
std::string normalizedFileMimeType(std::string_view mimeType);

/// The MIME type of a file of a supported kind judged by its name's extension, for platforms whose file
/// pickers report none (".png" gives "image/png", ".ttf" gives "font/ttf"); empty for any other name,
/// scripts included (they are recognised by name and take the fallback type).
std::string_view mimeTypeForFileName(std::string_view fileName);

/// Whether a name ends with a suffix, ignoring ASCII case.
bool endsWithIgnoringCase(std::string_view text, std::string_view suffix);

/// The name without its last extension ("hero.idle.png" gives "hero.idle"; a name without a dot, or
/// with its only dot first, stays whole).
std::string fileBaseName(std::string_view fileName);

} // namespace zantu
