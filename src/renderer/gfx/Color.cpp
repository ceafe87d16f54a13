/*
 * Turns hex colour text into a straight colour: the length is checked first, then each character
 * becomes a digit value, and digits are combined into bytes.
 */
#include "renderer/gfx/Color.h"

#include "shared/utils/text.h"

namespace zantu::gfx {

std::optional<Color> parseHexColor(std::string_view text) {
    if (text.empty() || text.front() != '#') {
        return std::nullopt;
    }
    text.remove_prefix(1);
    int digits[8] = {};
    if (text.size() != 3 && text.size() != 6 && text.size() != 8) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        digits[i] = hexDigitValue(text[i]);
        if (digits[i] < 0) {
            return std::nullopt;
        }
    }
    if (text.size() == 3) {
        // Times 17 repeats the digit, as d · 16 + d: "f" is 15 and gives 255, "8" gives 136, the
        // same as "88".
        return Color::fromBytes(digits[0] * 17, digits[1] * 17, digits[2] * 17);
    }
    const auto byteAt = [&](int i) { return digits[2 * i] * 16 + digits[2 * i + 1]; };
    return Color::fromBytes(byteAt(0), byteAt(1), byteAt(2), text.size() == 8 ? byteAt(3) : 255);
}

} // namespace zantu::gfx
