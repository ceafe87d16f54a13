// The base64 codec and data URLs live in src/shared/utils; they are tested here beside their main user, the
// asset importer.

#include "shared/utils/base64.h"

#include <gtest/gtest.h>

#include <random>

namespace zantu {
namespace {

// One row pairs raw bytes with their text and is checked in both directions, so the text must be
// the exact form the encoder writes, padding included.
struct Base64Case {
    std::string bytes;
    std::string text;
};

TEST(Base64, EncodesTheStandardTestVectors) {
    // The vectors of RFC 4648, section 10, and bytes that use the last two symbols of the alphabet.
    const Base64Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xFB\xFF\xBF", 3), "+/+/"},
        {std::string("\0\0\0", 3), "AAAA"},
    };
    // For "f", byte 0x66, the first six bits are 25, 'Z'. The last two, filled up with four zero
    // bits, make 32, 'g', and "==" completes the group of four.
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(encodeBase64(bytes), text);
        EXPECT_EQ(decodeBase64(text), bytes) << text;
    }
}

TEST(Base64, RoundTripsEveryByteValueAndLength) {
    // The fixed seed repeats the same bytes on each run, so a failing length can be reproduced.
    // Lengths 0 to 299 cover the three remainders modulo 3, and so groups with no, one and two
    // padding signs.
    std::mt19937 random(7);
    for (std::size_t length = 0; length < 300; ++length) {
        std::string bytes(length, '\0');
        for (char& byte : bytes) {
            byte = static_cast<char>(random() & 0xFF);
        }
        ASSERT_EQ(decodeBase64(encodeBase64(bytes)), bytes) << "length " << length;
    }
}

TEST(Base64, RefusesMalformedTextWithADescription) {
    // Length is judged before symbols: "Zm9v\n" is reported for its 5 characters, not for the line
    // break. In "Zh==", 'h' is 33, binary 100001, and its four low bits belong to no byte, so they
    // must be zero.
    const std::pair<std::string, std::string> cases[] = {
        {"Zm9", "Invalid base64 length 3: not a multiple of 4"},
        {"Zm9v\n", "Invalid base64 length 5: not a multiple of 4"},
        {"Zm-v", "Invalid base64 symbol '-' at offset 2"},
        {"Zm 9", "Invalid base64 symbol byte 32 at offset 2"},
        {"Z=9v", "Invalid base64 padding at offset 1"},
        {"====", "Invalid base64 padding at offset 0"},
        {"Zg=a", "Invalid base64 padding at offset 2"},
        // "Zh==" decodes to the same byte as "Zg==" unless the unused bits must be zero.
        {"Zh==", "Invalid base64 last symbol 'h' at offset 1"},
        {"Zm9=", "Invalid base64 last symbol '9' at offset 2"},
    };
    for (const auto& [text, message] : cases) {
        try {
            decodeBase64(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const Base64Error& error) {
            EXPECT_EQ(error.what(), message) << text;
        }
    }
}

TEST(DataUrl, WritesAndReadsTheAssetForm) {
    // The explicit length keeps the zero byte, where a plain C string would end. Ten bytes leave
    // one over after three groups of three, so the text ends in "==".
    const std::string bytes("\x89PNG\r\n\x1a\n\0\xFF", 10);
    const std::string url = makeDataUrl("image/png", bytes);
    EXPECT_EQ(url, "data:image/png;base64,iVBORw0KGgoA/w==");
    const DataUrl parsed = parseDataUrl(url);
    EXPECT_EQ(parsed.mimeType, "image/png");
    EXPECT_EQ(parsed.bytes, bytes);
}

TEST(DataUrl, ReadsPercentEncodedContent) {
    // Only the first comma separates header from content, so the last one stays in the bytes. '+'
    // is not read as a space, and hex digits may be of either case.
    const DataUrl parsed = parseDataUrl("data:text/plain;charset=utf-8,a%20b+c%2Cd%e2%82%AC,");
    EXPECT_EQ(parsed.mimeType, "text/plain");
    EXPECT_EQ(parsed.bytes, "a b+c,d\xE2\x82\xAC,");
    EXPECT_EQ(parseDataUrl("data:,").bytes, "");
    // An absent type is reported as empty, not replaced by a default.
    EXPECT_EQ(parseDataUrl("data:,").mimeType, "");
}

TEST(DataUrl, RefusesBrokenUrlsWithTheHostsMessages) {
    // Faults in the base64 part keep the decoder's own message, and percent-encoding faults arrive
    // as the same exception type.
    const std::pair<std::string, std::string> cases[] = {
        {"data:image/png;base64", "Invalid asset data URL"},
        {"image/png;base64,AAAA", "Invalid asset data URL"},
        {"data:text/plain,100%", "Invalid percent-encoded data URL"},
        {"data:text/plain,%4", "Invalid percent-encoded data URL"},
        {"data:text/plain,%zz", "invalid digit found in string"},
        {"data:image/png;base64,AAA", "Invalid base64 length 3: not a multiple of 4"},
    };
    for (const auto& [url, message] : cases) {
        try {
            parseDataUrl(url);
            ADD_FAILURE() << "accepted " << url;
        } catch (const Base64Error& error) {
            EXPECT_EQ(error.what(), message) << url;
        }
    }
}

} // namespace
} // namespace zantu
