/*
 * Turns files handed over by the user into asset records. importFiles runs readFile on each file
 * in order, and readFile checks the name, size and kind before it builds the record, so a refused
 * file ends in an AssetImportError and not in a partial record. decodeUtf8Text has two uses: it
 * gives script and JSON assets their text, and it tests whether a file name is valid UTF-8.
 * Nothing is remembered between files.
 */
#include "engine/assets/AssetLoader.h"

#include "engine/assets/assetKinds.h"
#include "engine/assets/imageDecoding.h"
#include "engine/assets/spriteSlicing.h"
#include "shared/utils/base64.h"
#include "shared/utils/id.h"

#include <algorithm>

namespace zantu {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

bool isControlCharacter(unsigned char c) {
    // Bytes from 0x80 up are not control characters here, so multi-byte UTF-8 passes. The
    // parameter has to be unsigned: as a negative char such a byte would compare below 0x20.
    return c < 0x20 || c == 0x7F;
}

// The name as it may appear in a message: valid UTF-8, control characters shown as "?".
std::string displayName(std::string_view name) {
    std::string shown = decodeUtf8Text(name);
    for (char& c : shown) {
        if (isControlCharacter(static_cast<unsigned char>(c))) {
            c = '?';
        }
    }
    return shown;
}

// A file name must name a file, not a path: the host later builds file names from it, and every project
// writer needs valid UTF-8.
void checkFileName(std::string_view name) {
    if (name.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        throw AssetImportError("An imported file has no name");
    }
    const bool hasControl =
        std::any_of(name.begin(), name.end(), [](char c) { return isControlCharacter(static_cast<unsigned char>(c)); });
    const bool hasSeparator = name.find_first_of("/\\") != std::string_view::npos;
    // Decoding changes a name only if it is malformed or starts with a byte order mark, so the
    // comparison refuses both. A lone 0xE9 byte, for example, decodes to U+FFFD and no longer
    // equals the input.
    if (hasControl || hasSeparator || name == "." || name == ".." || decodeUtf8Text(name) != name) {
        throw AssetImportError(displayName(name) + " is not a valid file name");
    }
}

} // namespace

std::string decodeUtf8Text(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
    }
    std::string text;
    text.reserve(bytes.size());
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            text.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        // Bounds of the first continuation byte exclude overlong forms, surrogates and code points above U+10FFFF.
        std::size_t needed = 0;
        unsigned char lower = 0x80;
        unsigned char upper = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            needed = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            needed = 2;
            lower = lead == 0xE0 ? 0xA0 : 0x80;
            upper = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            needed = 3;
            lower = lead == 0xF0 ? 0x90 : 0x80;
            upper = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            // A stray continuation byte, 0xC0, 0xC1 or anything above 0xF4 cannot start a
            // character; each costs one byte and gives one replacement.
            text.append(kReplacementCharacter);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool complete = true;
        for (std::size_t k = 0; k < needed; ++k, ++j) {
            const auto byte = j < n ? static_cast<unsigned char>(bytes[j]) : 0;
            if (j >= n || byte < lower || byte > upper) {
                complete = false;
                break;
            }
            // The narrowed bounds hold for the first continuation byte only; later ones may be
            // anything from 0x80 to 0xBF.
            lower = 0x80;
            upper = 0xBF;
        }
        if (complete) {
            text.append(bytes.substr(i, j - i));
        } else {
            // One replacement for the longest valid prefix; the offending byte starts afresh.
            text.append(kReplacementCharacter);
        }
        // j is at least i + 1, so the loop always advances. For the bytes E2 82 41, the first two
        // become one U+FFFD and 41 is then read as "A".
        i = j;
    }
    return text;
}

AssetData AssetLoader::readFile(const AssetFile& file) {
    checkFileName(file.name);
    if (file.bytes.size() > kMaxAssetBytes) {
        throw AssetImportError(file.name + " exceeds the 64 MB asset limit");
    }
    const auto kind = assetTypeForFile(file.name, file.mimeType);
    if (!kind) {
        throw AssetImportError(file.name + " is not a supported asset type");
    }
    // An empty sound or font imports like any other: one that cannot be decoded is reported where it is used.
    const bool isText = *kind == AssetType::Script || *kind == AssetType::Json;
    std::string mimeType = normalizedFileMimeType(file.mimeType);
    if (mimeType.empty()) {
        mimeType = kFallbackMimeType;
    }

    AssetData asset;
    asset.id = createId("asset");
    asset.name = file.name;
    asset.type = std::string(*kind);
    if (*kind == AssetType::Image) {
        ImageSize size;
        try {
            // The decoder's exception is rethrown as AssetImportError, so callers need to catch
            // one type for a refused file.
            size = readImageSize(file.bytes);
        } catch (const ImageDecodeError& error) {
            throw AssetImportError(error.what());
        }
        asset.width = size.width;
        asset.height = size.height;
        asset.spriteImport = defaultSpriteImportSettings();
    }
    // The data URL must be built before the next statement moves mimeType away.
    asset.src = makeDataUrl(mimeType, file.bytes);
    asset.mimeType = std::move(mimeType);
    asset.size = static_cast<double>(file.bytes.size());
    if (isText) {
        // src keeps the exact bytes, while this text has lost a byte order mark and has malformed
        // sequences replaced, so the two can differ.
        asset.sourceText = decodeUtf8Text(file.bytes);
    }
    return asset;
}

std::vector<AssetData> AssetLoader::importFiles(std::span<const AssetFile> files) {
    std::vector<AssetData> assets;
    assets.reserve(files.size());
    for (const AssetFile& file : files) {
        assets.push_back(readFile(file));
    }
    return assets;
}

} // namespace zantu
