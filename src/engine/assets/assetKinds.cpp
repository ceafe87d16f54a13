/*
 * Works out which kind of asset a file is from its name and reported MIME type, and derives a MIME
 * type from the extension when a platform reports none. Two constant tables hold the supported
 * formats. Reported types are normalized before the lookup, and extensions are compared without
 * regard to ASCII case.
 */
#include "engine/assets/assetKinds.h"

#include "shared/types/assets.h"

#include <algorithm>
#include <array>
#include <utility>

namespace zantu {
namespace {

using MimeKind = std::pair<std::string_view, std::string_view>;

// Keys must be lower case, because they are compared exactly with an already lowered type.
constexpr std::array<MimeKind, 11> kKindByMimeType = {{
    {"image/png", AssetType::Image},
    {"image/jpeg", AssetType::Image},
    {"image/webp", AssetType::Image},
    {"application/json", AssetType::Json},
    {"audio/mpeg", AssetType::Audio},
    {"audio/wav", AssetType::Audio},
    {"audio/ogg", AssetType::Audio},
    {"font/ttf", AssetType::Font},
    {"font/otf", AssetType::Font},
    {"font/woff", AssetType::Font},
    {"font/woff2", AssetType::Font},
}};

// Each type here is also a key of `kKindByMimeType`, so a guessed type leads on to a kind; a new
// format needs an entry in both. Order does not matter, as no extension is a suffix of another.
constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kMimeTypeByExtension = {{
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".webp", "image/webp"},
    {".json", "application/json"},
    {".mp3", "audio/mpeg"},
    {".wav", "audio/wav"},
    {".ogg", "audio/ogg"},
    {".ttf", "font/ttf"},
    {".otf", "font/otf"},
    {".woff", "font/woff"},
    {".woff2", "font/woff2"},
}};

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// An RFC 7230 token character, the alphabet of MIME type and subtype names.
bool isTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        return true;
    }
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

} // namespace

bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    // Must come before the subtraction below, which would wrap around for a suffix longer than the
    // text.
    if (suffix.size() > text.size()) {
        return false;
    }
    const std::string_view tail = text.substr(text.size() - suffix.size());
    return std::equal(tail.begin(), tail.end(), suffix.begin(),
                      [](char a, char b) { return lowerAscii(a) == lowerAscii(b); });
}

std::optional<std::string_view> assetTypeForFile(std::string_view fileName, std::string_view mimeType) {
    // The name is tested before the MIME type because .ts is also a video extension: a file
    // reported as video/mp2t is still taken as a script.
    if (endsWithIgnoringCase(fileName, ".ts") || endsWithIgnoringCase(fileName, ".tsx")) {
        return AssetType::Script;
    }
    const std::string normalized = normalizedFileMimeType(mimeType);
    for (const auto& [mime, kind] : kKindByMimeType) {
        if (normalized == mime) {
            return kind;
        }
    }
    // Comes after the table, so a recognised MIME type outranks a .json name.
    if (endsWithIgnoringCase(fileName, ".json")) {
        return AssetType::Json;
    }
    return std::nullopt;
}

std::string normalizedFileMimeType(std::string_view mimeType) {
    while (!mimeType.empty() && isWhiteSpace(mimeType.front())) {
        mimeType.remove_prefix(1);
    }
    while (!mimeType.empty() && isWhiteSpace(mimeType.back())) {
        mimeType.remove_suffix(1);
    }
    const std::size_t slash = mimeType.find('/');
    // Both sides of the slash must be non-empty. A second slash fails the loop below, since it is
    // not a token character.
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == mimeType.size()) {
        return {};
    }
    for (std::size_t i = 0; i < mimeType.size(); ++i) {
        // Parameters are refused, not stripped: "application/json; charset=utf-8" fails at the
        // semicolon and gives an empty string.
        if (i != slash && !isTokenChar(mimeType[i])) {
            return {};
        }
    }
    std::string lower(mimeType);
    std::transform(lower.begin(), lower.end(), lower.begin(), lowerAscii);
    return lower;
}

// The returned view points into the constant table, so it stays valid after `fileName` is gone.
std::string_view mimeTypeForFileName(std::string_view fileName) {
    for (const auto& [extension, mime] : kMimeTypeByExtension) {
        if (endsWithIgnoringCase(fileName, extension)) {
            return mime;
        }
    }
    return {};
}

std::string fileBaseName(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        return std::string(fileName);
    }
    return std::string(fileName.substr(0, dot));
}

} // namespace zantu
