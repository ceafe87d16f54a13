/*
 * Reads the JSON of a texture atlas into sprite frames for one image, with JavaScript's rules for
 * key order and number conversion. parseTextureAtlas walks `frames`, which may be an array or an
 * object, and hands each entry to readEntry; an entry that can't be read is dropped without
 * failing the others. Coordinates go through finiteNumber, toNumber and stringToNumber, so a
 * quoted "32" counts as 32. The pointers that member and memberOr return lead into the parsed tree
 * and are valid only while it lives.
 */
#include "engine/assets/textureAtlas.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace zantu {
namespace {

// Atlas frames are listed in the text's key order, which the sorted document JSON would lose.
using OrderedJson = nlohmann::ordered_json;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool isJsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The power of ten of a decimal literal's leading digit, roughly: positive for numbers of at least 1. Only
// used to tell overflow (Infinity in JavaScript) from underflow (0) when a literal is out of range.
long long decimalMagnitude(std::string_view literal) {
    // Without an exponent, `e` is npos and the substr below takes the whole literal.
    const std::size_t e = literal.find_first_of("eE");
    const std::string_view mantissa = literal.substr(0, e);
    long long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = literal.substr(e + 1);
        const bool negative = !digits.empty() && digits.front() == '-';
        if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
            digits.remove_prefix(1);
        }
        for (const char c : digits) {
            // Capped at a thousand million, so that a very long exponent can't overflow the
            // integer.
            exponent = std::min<long long>(exponent * 10 + (c - '0'), 1'000'000'000);
        }
        exponent = negative ? -exponent : exponent;
    }
    const std::size_t dot = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos) {
        // The mantissa is zero. Returning at once also avoids adding an exponent to the smallest
        // integer, which could overflow.
        return std::numeric_limits<long long>::min();
    }
    // Digits before the point count up, zeros after it count down. "12.5e3" gives 2 + 3 = 5;
    // "0.001" gives -2; "1e-400" gives 1 - 400 = -399, which the caller reads as underflow.
    const long long position =
        first < dot ? static_cast<long long>(dot - first) : -static_cast<long long>(first - dot - 1);
    return position + exponent;
}

// JavaScript's string-to-number conversion: surrounding white space ignored, the empty text is 0, decimal
// literals with optional sign and exponent, unsigned 0x/0o/0b literals, and (signed) Infinity.
double stringToNumber(std::string_view text) {
    while (!text.empty() && isJsWhiteSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isJsWhiteSpace(text.back())) {
        text.remove_suffix(1);
    }
    if (text.empty()) {
        return 0;
    }
    // A bare "0x" is too short for this branch and fails the decimal grammar below. A signed
    // "-0x10" fails there too, as in JavaScript, because its first character is the sign.
    if (text.size() > 2 && text[0] == '0') {
        int base = 0;
        switch (text[1]) {
        case 'x':
        case 'X':
            base = 16;
            break;
        case 'o':
        case 'O':
            base = 8;
            break;
        case 'b':
        case 'B':
            base = 2;
            break;
        default:
            break;
        }
        if (base != 0) {
            double value = 0;
            for (const char c : text.substr(2)) {
                int digit = -1;
                if (c >= '0' && c <= '9') {
                    digit = c - '0';
                } else if (c >= 'a' && c <= 'f') {
                    digit = c - 'a' + 10;
                } else if (c >= 'A' && c <= 'F') {
                    digit = c - 'A' + 10;
                }
                if (digit < 0 || digit >= base) {
                    return kNaN;
                }
                // Built up digit by digit: "0x1F" goes 0, 1, 1 × 16 + 15 = 31. As a double it
                // loses precision for long literals instead of wrapping round.
                value = value * base + digit;
            }
            return value;
        }
    }
    double sign = 1;
    if (text.front() == '+' || text.front() == '-') {
        sign = text.front() == '-' ? -1 : 1;
        // The sign is removed here because from_chars refuses a leading "+". A second sign, as in
        // "+-5", then fails for want of a digit.
        text.remove_prefix(1);
    }
    if (text == "Infinity") {
        return sign * std::numeric_limits<double>::infinity();
    }
    // Check the decimal grammar first: from_chars also accepts forms JavaScript refuses ("inf", "nan").
    std::size_t i = 0;
    std::size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    // At least one digit is needed on either side of the point: "5." and ".5" pass, "." and a lone
    // sign do not.
    if (digits == 0) {
        return kNaN;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        const std::size_t exponentStart = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
        }
        if (i == exponentStart) {
            return kNaN;
        }
    }
    // The whole text must be used up, so "12px" is NaN rather than 12.
    if (i != text.size()) {
        return kNaN;
    }
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars reports both extremes with the same error, so the size of the literal
        // decides: "1e400" becomes infinity and "1e-400" becomes 0.
        return sign * (decimalMagnitude(text) > 0 ? std::numeric_limits<double>::infinity() : 0.0);
    }
    if (result.ec != std::errc()) {
        return kNaN;
    }
    return sign * value;
}

// JavaScript's Number(value) for a JSON value; `nullptr` stands for an absent key (undefined).
double toNumber(const OrderedJson* value) {
    if (value == nullptr) {
        return kNaN;
    }
    switch (value->type()) {
    case OrderedJson::value_t::null:
        return 0;
    case OrderedJson::value_t::boolean:
        return value->get<bool>() ? 1 : 0;
    case OrderedJson::value_t::number_integer:
    case OrderedJson::value_t::number_unsigned:
    case OrderedJson::value_t::number_float:
        return value->get<double>();
    case OrderedJson::value_t::string:
        return stringToNumber(value->get_ref<const std::string&>());
    case OrderedJson::value_t::array:
        // An array converts through its text: [] is "", [x] is String(x), longer arrays contain a comma.
        if (value->empty()) {
            return 0;
        }
        if (value->size() == 1) {
            const OrderedJson& element = value->front();
            // Their text would be "true", "false" or "[object Object]", none of which is a number,
            // though a bare true converts to 1.
            if (element.is_boolean() || element.is_object()) {
                return kNaN;
            }
            // Nested arrays unwrap one level per call, so [["7"]] is 7; [null] is 0, like null
            // itself.
            return toNumber(&element);
        }
        return kNaN;
    default:
        return kNaN;
    }
}

const OrderedJson* member(const OrderedJson& object, std::string_view key) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// `object.first ?? object.second`: the first key unless it is absent or null.
const OrderedJson* memberOr(const OrderedJson& object, std::string_view first, std::string_view second) {
    const OrderedJson* value = member(object, first);
    return value != nullptr && !value->is_null() ? value : member(object, second);
}

// An absent key becomes NaN and so gives no value, whereas an explicit null converts to 0 and
// counts as a number.
std::optional<double> finiteNumber(const OrderedJson* value) {
    const double number = toNumber(value);
    return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

// Whether a key is an array index, which JavaScript lists before every other key, in numeric order.
std::optional<std::uint32_t> arrayIndexKey(const std::string& key) {
    // A leading zero disqualifies a key: "01" is an ordinary key, "0" is an index. The limit of 10
    // characters also keeps the sum below from overflowing 64 bits.
    if (key.empty() || key.size() > 10 || (key.size() > 1 && key[0] == '0')) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : key) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // The largest array index in JavaScript is 4294967294, one less than the largest 32-bit
    // number.
    if (value >= 4294967295u) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// Gives a frame only when position and size are finite and the size is positive. Pivot, trimming
// and rotation are optional and never cause an entry to be refused.
std::optional<SpriteFrameData> readEntry(const OrderedJson& entry, std::string_view imageAssetId) {
    if (!entry.is_object()) {
        return std::nullopt;
    }
    const OrderedJson* frame = member(entry, "frame");
    if (frame == nullptr || !frame->is_object()) {
        return std::nullopt;
    }
    const auto x = finiteNumber(member(*frame, "x"));
    const auto y = finiteNumber(member(*frame, "y"));
    const auto width = finiteNumber(memberOr(*frame, "w", "width"));
    const auto height = finiteNumber(memberOr(*frame, "h", "height"));
    if (!x || !y || !width || !height || *width <= 0 || *height <= 0) {
        return std::nullopt;
    }
    SpriteFrameData data;
    data.sourceAssetId = std::string(imageAssetId);
    data.rect.x = *x;
    data.rect.y = *y;
    data.rect.width = *width;
    data.rect.height = *height;
    if (const OrderedJson* pivot = member(entry, "pivot"); pivot != nullptr && pivot->is_object()) {
        data.pivot.x = finiteNumber(member(*pivot, "x")).value_or(0.5);
        data.pivot.y = finiteNumber(member(*pivot, "y")).value_or(0.5);
    }
    const OrderedJson* sourceSize = member(entry, "sourceSize");
    const OrderedJson* spriteSourceSize = member(entry, "spriteSourceSize");
    if (sourceSize != nullptr && sourceSize->is_object() && spriteSourceSize != nullptr &&
        spriteSourceSize->is_object()) {
        const auto sourceWidth = finiteNumber(memberOr(*sourceSize, "w", "width"));
        const auto sourceHeight = finiteNumber(memberOr(*sourceSize, "h", "height"));
        const auto trimX = finiteNumber(member(*spriteSourceSize, "x"));
        const auto trimY = finiteNumber(member(*spriteSourceSize, "y"));
        // Trimming is applied as a whole or not at all: if one of the four numbers is missing, the
        // pivot stays as read and neither source size nor trim offset is stored.
        if (sourceWidth && sourceHeight && *sourceWidth > 0 && *sourceHeight > 0 && trimX && trimY) {
            // The pivot is given as a fraction of the untrimmed picture and is converted to a
            // fraction of the trimmed frame. With a source width of 100, a trim of 10, a frame
            // width of 50 and a pivot of 0.5, it becomes (50 - 10) / 50 = 0.8. The result may lie
            // outside 0 to 1.
            data.pivot.x = (data.pivot.x * *sourceWidth - *trimX) / *width;
            data.pivot.y = (data.pivot.y * *sourceHeight - *trimY) / *height;
            SpriteFrameSize size;
            size.width = *sourceWidth;
            size.height = *sourceHeight;
            data.sourceSize = size;
            data.trimOffset = Vector2{*trimX, *trimY};
        }
    }
    const OrderedJson* rotated = member(entry, "rotated");
    // Only a real JSON true counts; unlike the numbers above, 1 or "true" is not converted.
    data.rotated = rotated != nullptr && rotated->is_boolean() && rotated->get<bool>();
    return data;
}

std::optional<std::string> imageNameOf(const OrderedJson& root) {
    const OrderedJson* meta = member(root, "meta");
    if (meta == nullptr || !meta->is_object()) {
        return std::nullopt;
    }
    // `image` is preferred; when it is absent or not a string, `textureFileName` is tried.
    for (const char* key : {"image", "textureFileName"}) {
        if (const OrderedJson* name = member(*meta, key); name != nullptr && name->is_string()) {
            return name->get<std::string>();
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<TextureAtlas> parseTextureAtlas(std::string_view text, std::string_view imageAssetId) {
    // The last argument turns exceptions off, so that bad JSON yields a discarded value, which is
    // not an object.
    const OrderedJson root = OrderedJson::parse(text.begin(), text.end(), nullptr, false);
    if (!root.is_object()) {
        return std::nullopt; // not JSON (a discarded value) or not an object
    }
    const OrderedJson* frames = member(root, "frames");
    if (frames == nullptr) {
        return std::nullopt;
    }
    TextureAtlas atlas;
    if (frames->is_array()) {
        for (std::size_t index = 0; index < frames->size(); ++index) {
            const OrderedJson& entry = (*frames)[index];
            if (auto frame = readEntry(entry, imageAssetId)) {
                const OrderedJson* filename = member(entry, "filename");
                // The fallback name uses the position in the array, counting dropped entries too:
                // if entry 0 is unreadable, an unnamed entry 1 is still "frame_1".
                std::string name = filename != nullptr && filename->is_string() ? filename->get<std::string>()
                                                                                : "frame_" + std::to_string(index);
                atlas.frames.push_back({std::move(name), std::move(*frame)});
            }
        }
    } else if (frames->is_object()) {
        // Index keys are set apart and sorted by number, the rest keep the order of the text: "b",
        // "10", "a", "2" are listed as "2", "10", "b", "a". Storing iterators works because the
        // parsed tree isn't changed.
        std::vector<std::pair<std::uint32_t, OrderedJson::const_iterator>> indexKeys;
        std::vector<OrderedJson::const_iterator> otherKeys;
        for (auto it = frames->begin(); it != frames->end(); ++it) {
            if (const auto index = arrayIndexKey(it.key())) {
                indexKeys.emplace_back(*index, it);
            } else {
                otherKeys.push_back(it);
            }
        }
        std::sort(indexKeys.begin(), indexKeys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        const auto add = [&](OrderedJson::const_iterator it) {
            if (auto frame = readEntry(it.value(), imageAssetId)) {
                atlas.frames.push_back({it.key(), std::move(*frame)});
            }
        };
        for (const auto& [index, it] : indexKeys) {
            add(it);
        }
        for (const auto& it : otherKeys) {
            add(it);
        }
    }
    // Also reached when `frames` is neither an array nor an object, so a returned atlas has at
    // least one frame.
    if (atlas.frames.empty()) {
        return std::nullopt;
    }
    atlas.imageName = imageNameOf(root);
    return atlas;
}

// Cuts at the last slash of either kind: "art\hero/run.png" gives "run.png", and a path that ends
// in a separator gives an empty view. The result points into the caller's text and must not
// outlive it.
std::string_view lastPathSegment(std::string_view path) {
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

} // namespace zantu
