/*
 * Converts between raw bytes and base64 text, and builds and reads data URLs on top of that
 * conversion. Encoding and decoding share one alphabet: the decode table is derived from it at
 * compile time, so the two directions cannot disagree. A data URL is split at its first comma, and
 * the payload goes to either the base64 or the percent decoder. Malformed input ends in a
 * Base64Error, never in a partial result.
 */
#include "shared/utils/base64.h"

#include "shared/utils/text.h"

#include <array>
#include <cstdint>

namespace zantu {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::int8_t kInvalid = -1;

// Inverts the alphabet: the entry at a character's byte value is its 6-bit index ('A' gives 0, '/'
// gives 63). The entries of all other bytes, '=' included, stay kInvalid.
constexpr std::array<std::int8_t, 256> makeDecodeTable() {
    std::array<std::int8_t, 256> table{};
    for (auto& entry : table) {
        entry = kInvalid;
    }
    for (int i = 0; i < 64; ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    }
    return table;
}

constexpr std::array<std::int8_t, 256> kDecodeTable = makeDecodeTable();

// Names a character in an error message without echoing control characters or broken UTF-8.
std::string describeSymbol(unsigned char c) {
    if (c >= 0x21 && c < 0x7F) {
        return std::string("'") + static_cast<char>(c) + "'";
    }
    return "byte " + std::to_string(static_cast<int>(c));
}

std::string percentDecode(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            bytes.push_back(text[i]);
            continue;
        }
        // A "%" needs two characters after it. For a text ending in "%4" the difference is 2, so
        // it is refused before the digits are read past the end.
        if (text.size() - i < 3) {
            throw Base64Error("Invalid percent-encoded data URL");
        }
        const int high = hexDigitValue(text[i + 1]);
        const int low = hexDigitValue(text[i + 2]);
        if (high < 0 || low < 0) {
            throw Base64Error("invalid digit found in string");
        }
        bytes.push_back(static_cast<char>(high * 16 + low));
        // Skips the two digits; the loop's own increment passes the "%".
        i += 2;
    }
    return bytes;
}

} // namespace

std::string encodeBase64(std::string_view bytes) {
    std::string text;
    // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Without the casts to unsigned char, a byte from 0x80 up would be sign-extended where
        // char is signed and would overwrite the higher bits of the word.
        const std::uint32_t word = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                                   static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                                   static_cast<unsigned char>(bytes[i + 2]);
        text.push_back(kAlphabet[(word >> 18) & 63]);
        text.push_back(kAlphabet[(word >> 12) & 63]);
        text.push_back(kAlphabet[(word >> 6) & 63]);
        text.push_back(kAlphabet[word & 63]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // One or two bytes remain and sit at the top of the 24-bit word, with zeros below. The
        // single byte "M" (0x4D) gives the indexes 19 and 16, hence "TQ==".
        std::uint32_t word = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (rest == 2) {
            word |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        }
        text.push_back(kAlphabet[(word >> 18) & 63]);
        text.push_back(kAlphabet[(word >> 12) & 63]);
        text.push_back(rest == 2 ? kAlphabet[(word >> 6) & 63] : '=');
        text.push_back('=');
    }
    return text;
}

std::string decodeBase64(std::string_view text) {
    if (text.size() % 4 != 0) {
        throw Base64Error("Invalid base64 length " + std::to_string(text.size()) + ": not a multiple of 4");
    }
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') {
        // The length is a nonzero multiple of four here, so the second-last character exists. At
        // most two "=" count as padding; an earlier one reaches the loop and is refused there.
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    }
    const std::size_t symbols = text.size() - padding;
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    std::uint32_t word = 0;
    int bits = 0;
    for (std::size_t i = 0; i < symbols; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::int8_t value = kDecodeTable[c];
        if (value == kInvalid) {
            if (c == '=') {
                throw Base64Error("Invalid base64 padding at offset " + std::to_string(i));
            }
            throw Base64Error("Invalid base64 symbol " + describeSymbol(c) + " at offset " + std::to_string(i));
        }
        // The word is never cleared: used bits drift out at the top, and only the lowest `bits`
        // ones are still unread. For "TQ==" the second symbol brings `bits` to 12, so 0x4D is
        // written and four zero bits are left over.
        word = (word << 6) | static_cast<std::uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<char>((word >> bits) & 0xFF));
        }
    }
    // The leftover bits of a padded group must be zero; otherwise two texts would decode to the same bytes.
    if (bits > 0 && (word & ((1u << bits) - 1)) != 0) {
        const std::size_t last = symbols - 1;
        throw Base64Error("Invalid base64 last symbol " + describeSymbol(static_cast<unsigned char>(text[last])) +
                          " at offset " + std::to_string(last));
    }
    return bytes;
}

std::string makeDataUrl(std::string_view mimeType, std::string_view bytes) {
    std::string url = "data:";
    url.append(mimeType);
    url.append(";base64,");
    url.append(encodeBase64(bytes));
    return url;
}

DataUrl parseDataUrl(std::string_view url) {
    constexpr std::string_view kScheme = "data:";
    constexpr std::string_view kBase64Marker = ";base64";
    if (url.substr(0, kScheme.size()) != kScheme) {
        throw Base64Error("Invalid asset data URL");
    }
    const std::size_t comma = url.find(',');
    if (comma == std::string_view::npos) {
        throw Base64Error("Invalid asset data URL");
    }
    std::string_view header = url.substr(kScheme.size(), comma - kScheme.size());
    const std::string_view payload = url.substr(comma + 1);
    DataUrl result;
    const bool base64 =
        header.size() >= kBase64Marker.size() && header.substr(header.size() - kBase64Marker.size()) == kBase64Marker;
    if (base64) {
        header.remove_suffix(kBase64Marker.size());
        result.bytes = decodeBase64(payload);
    } else {
        result.bytes = percentDecode(payload);
    }
    // Parameters are dropped: "text/plain;charset=utf-8" gives "text/plain". Without a semicolon,
    // find returns npos and substr keeps the whole header, which may be empty.
    result.mimeType = std::string(header.substr(0, header.find(';')));
    return result;
}

} // namespace zantu
