#include "engine/assets/projectFonts.h"

#include "engine/assets/assetKinds.h"

#include <array>
#include <string_view>

namespace zantu {

std::string projectFontFamily(const AssetData& fontAsset) {
    std::string family = "ZantuFont_";
    family.reserve(family.size() + fontAsset.id.size());
    // Ids are matched as JavaScript strings were: one "_" per UTF-16 unit, so a character outside the Basic
    // Multilingual Plane (a four-byte UTF-8 sequence) becomes "__" and any other non-ASCII character "_".
    const std::string& id = fontAsset.id;
    for (std::size_t i = 0; i < id.size(); ++i) {
        const auto c = static_cast<unsigned char>(id[i]);
        const bool kept =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (kept) {
            family.push_back(static_cast<char>(c));
            continue;
        }
        std::size_t length = 1;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
        }
        std::size_t continuation = 1;
        while (continuation < length && i + continuation < id.size() &&
               (static_cast<unsigned char>(id[i + continuation]) & 0xC0) == 0x80) {
            ++continuation;
        }
        if (continuation == length) {
            i += length - 1;
            family.append(length == 4 ? "__" : "_");
        } else {
            family.push_back('_'); // a broken sequence: one replacement character
        }
    }
    return family;
}

std::string projectFontLabel(const AssetData& fontAsset) {
    constexpr std::array<std::string_view, 4> kExtensions = {".otf", ".ttf", ".woff", ".woff2"};
    for (const std::string_view extension : kExtensions) {
        if (endsWithIgnoringCase(fontAsset.name, extension)) {
            return fontAsset.name.substr(0, fontAsset.name.size() - extension.size());
        }
    }
    return fontAsset.name;
}

} // namespace zantu
