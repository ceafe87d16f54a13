/*
 * Builds the data address of a script byte by byte, so a multi-byte UTF-8 character becomes
 * several escapes.
 */
#include "engine/assets/scriptDataUrl.h"

namespace zantu {

std::string scriptDataUrl(std::string_view source) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "data:text/typescript;charset=utf-8,";
    url.reserve(url.size() + source.size() * 3 / 2);
    for (const char c : source) {
        const auto byte = static_cast<unsigned char>(c);
        // What encodeURIComponent leaves as it is.
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') ||
                           std::string_view("-_.!~*'()").find(c) != std::string_view::npos;
        if (plain) {
            url.push_back(c);
        } else {
            // The high four bits come first, then the low four: "é" is the bytes C3 A9 and becomes
            // "%C3%A9".
            url.push_back('%');
            url.push_back(kHex[byte >> 4]);
            url.push_back(kHex[byte & 0x0f]);
        }
    }
    return url;
}

} // namespace zantu
