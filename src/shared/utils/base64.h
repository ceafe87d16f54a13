#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace zantu {

/// A malformed base64 text or data URL. The message describes the fault (which character, where).
class Base64Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Encodes bytes as standard base64 (the `+` and `/` alphabet) with `=` padding and no line breaks.
std::string encodeBase64(std::string_view bytes);

/// Decodes standard base64 with padding. Strict: the length must be a multiple of four, padding may only
/// end the text, and the bits after the last byte must be zero, so every byte string has exactly one
/// accepted encoding. Throws Base64Error describing the first fault.
std::string decodeBase64(std::string_view text);

/// The parts of a data URL: its media type (empty when the URL names none) and the content bytes.
struct DataUrl {
    std::string mimeType;
    std::string bytes;
};

/// Builds "data:{mimeType};base64,{bytes in base64}", the form every asset's `src` takes while a project is open.
std::string makeDataUrl(std::string_view mimeType, std::string_view bytes);

/// Reads a data URL. The part after the first comma is base64 when the part before it ends in ";base64",
/// otherwise percent-encoded text ("%" and two hexadecimal digits give one byte; every other character
/// stands for itself). Throws Base64Error with "Invalid asset data URL" when the text is not a data URL or
/// has no comma, "Invalid percent-encoded data URL" for a "%" cut short, "invalid digit found in string"
/// for a "%" followed by two characters that are not hexadecimal digits, or the base64 decoder's message.
DataUrl parseDataUrl(std::string_view url);

} // namespace zantu
