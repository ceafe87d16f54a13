/*
 * Converts text between UTF-8 on the C++ side and the engine's UTF-16 strings. Going in, JsString
 * first checks the text: well-formed input without NUL bytes goes to the engine's UTF-8 reader,
 * anything else is decoded here into UTF-16 units. Coming out, toUtf8 joins surrogate pairs and
 * encodes code point by code point, and valueToUtf8 runs the engine's string conversion before it.
 * Bad input in either direction becomes U+FFFD instead of failing.
 */
#include "runtime/scripting/jsc/JscPrivate.h"

#include <cstdint>
#include <vector>

namespace zantu::js {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

/// Decodes one UTF-8 sequence at `pos`, advancing it; malformed input yields U+FFFD, skips one byte and sets
/// `malformed`.
char32_t decodeUtf8(std::string_view text, std::size_t& pos, bool& malformed) {
    // The cast matters where char is signed: a byte such as 0xE2 would otherwise be negative and
    // pass the ASCII test below.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    int length = 0;
    char32_t code = 0;
    // The smallest code point that needs this length. It exposes overlong forms: C0 80 decodes to
    // 0, which is below 0x80.
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, minimum = 0x10000;
    } else {
        ++pos;
        malformed = true;
        return kReplacement;
    }
    // A sequence cut off by the end of the text is caught before its missing bytes are read. Only
    // the lead is skipped, so a trailing E2 82 yields two replacements.
    if (pos + length > text.size()) {
        ++pos;
        malformed = true;
        return kReplacement;
    }
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            malformed = true;
            return kReplacement;
        }
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        code = (code << 6) | (next & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        ++pos;
        malformed = true;
        return kReplacement;
    }
    pos += length;
    return code;
}

/// True for well-formed UTF-8 without NUL bytes: text the engine's own UTF-8 reader takes as it is (and keeps in
/// one byte per character when it is ASCII, which matters for the 9 MB compiler source).
bool isPlainUtf8(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[pos]);
        if (lead == 0) {
            return false;
        }
        if (lead < 0x80) {
            ++pos;
            continue;
        }
        // The flag is needed because a correctly encoded U+FFFD in the text decodes to the same
        // code point as a malformed sequence.
        bool malformed = false;
        decodeUtf8(text, pos, malformed);
        if (malformed) {
            return false;
        }
    }
    return true;
}

// Expects a code point up to 0x10FFFF that is no surrogate; toUtf8 sees to both. U+00E9 becomes C3
// A9.
void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

JsString::JsString(std::string_view utf8) {
    if (isPlainUtf8(utf8)) {
        // A string_view need not end in NUL, and the engine's reader stops at the first one, hence
        // the copy here and the slower path for text containing NUL.
        const std::string terminated(utf8);
        m_string = JSStringCreateWithUTF8CString(terminated.c_str());
        return;
    }
    std::vector<JSChar> units;
    // Enough for any input: four bytes give at most two units, and a malformed byte gives one.
    units.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        bool malformed = false;
        const char32_t code = decodeUtf8(utf8, pos, malformed);
        if (code >= 0x10000) {
            // U+1F600 leaves the offset 0xF600, which splits into D83D and DE00.
            const char32_t offset = code - 0x10000;
            units.push_back(static_cast<JSChar>(0xD800 + (offset >> 10)));
            units.push_back(static_cast<JSChar>(0xDC00 + (offset & 0x3FF)));
        } else {
            units.push_back(static_cast<JSChar>(code));
        }
    }
    m_string = JSStringCreateWithCharacters(units.data(), units.size());
}

JsString::~JsString() {
    if (m_string) {
        JSStringRelease(m_string);
    }
}

std::string toUtf8(JSStringRef string) {
    const std::size_t length = JSStringGetLength(string);
    const JSChar* units = JSStringGetCharactersPtr(string);
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        const char32_t unit = units[i];
        // The bound on i + 1 keeps a high surrogate at the very end from reading past the string;
        // it then falls through to the replacement branch.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

// Converting an object can run script, so JsValue::toString opens an EntryScope before calling
// this.
std::string valueToUtf8(JSContextRef ctx, JSValueRef value) {
    JSValueRef exception = nullptr;
    JSStringRef string = JSValueToStringCopy(ctx, value, &exception);
    if (!string) {
        return {};
    }
    const JsString owned(string);
    return toUtf8(owned.get());
}

} // namespace zantu::js
