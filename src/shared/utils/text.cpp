/*
 * Decodes UTF-8 one character at a time and trims names on that basis. trimText steps through the
 * text with nextCodePoint, tests each result with isWhiteSpace and keeps the bytes from the first
 * to the last character that is not a space. Joining and hexadecimal digits are separate helpers
 * that share no state with it.
 */
#include "shared/utils/text.h"

namespace zantu {

// `i` must be below text.size(), because the lead byte is read unchecked. It moves by at least
// one, so loops over it end.
char32_t nextCodePoint(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    char32_t value = lead;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    }
    if (length == 1 || i + length > text.size()) {
        ++i;
        return lead;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto byte = static_cast<unsigned char>(text[i + k]);
        if ((byte & 0xC0) != 0x80) {
            ++i;
            return lead;
        }
        // Each following byte adds six bits: 0xC3 0xA9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        value = (value << 6) | (byte & 0x3F);
    }
    i += length;
    return value;
}

bool isWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

std::string trimText(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = 0; // one past the last character that is not a space
    std::size_t i = 0;
    bool seenContent = false;
    while (i < text.size()) {
        const std::size_t start = i;
        const char32_t c = nextCodePoint(text, i);
        if (!isWhiteSpace(c)) {
            if (!seenContent) {
                begin = start;
                seenContent = true;
            }
            // `i` is already past the character, so inner spaces are kept once more content
            // follows.
            end = i;
        }
    }
    return seenContent ? std::string(text.substr(begin, end - begin)) : std::string();
}

std::string joinText(std::span<const std::string> parts, std::string_view separator) {
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            joined.append(separator);
        }
        joined.append(parts[i]);
    }
    return joined;
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace zantu
