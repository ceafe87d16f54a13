/*
 * Resolves relative script imports to asset ids, and maps script names to source URLs and back
 * from stack traces. Imports and asset names go through the same normalising and lowercasing
 * before they are compared, so both sides must keep using it. The URL builder and the stack reader
 * likewise depend on each other: they share one prefix, and the reader undoes the builder's
 * percent-encoding. Nothing is kept between calls.
 */
#include "runtime/scripting/system/scriptModules.h"

#include "shared/utils/text.h"

#include <cctype>
#include <stdexcept>

namespace zantu::scripting {

namespace {

constexpr std::string_view kUrlPrefix = "zantu://scripts/";

std::string lowered(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which bytes above 127 give where char is signed.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return result;
}

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::string percentDecoded(std::string_view text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape counts only with two hex digits after it: "a%20b" becomes "a b", while the "%"
        // ending "50%" is copied unchanged.
        if (text[i] == '%' && i + 2 < text.size() && hexDigitValue(text[i + 1]) >= 0 && hexDigitValue(text[i + 2]) >= 0) {
            result += static_cast<char>(hexDigitValue(text[i + 1]) * 16 + hexDigitValue(text[i + 2]));
            i += 2;
        } else {
            result += text[i];
        }
    }
    return result;
}

} // namespace

// Works on text alone, with either slash as separator. Empty and "." segments vanish and ".."
// drops the segment before it, or does nothing at the root: "/a//b/../c.ts" gives "a/c.ts" and
// "../x" gives "x".
std::string normalizeScriptPath(std::string_view path) {
    std::vector<std::string> segments;
    std::string segment;
    auto finish = [&] {
        if (segment == "..") {
            if (!segments.empty()) {
                segments.pop_back();
            }
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        segment.clear();
    };
    for (char c : path) {
        if (c == '/' || c == '\\') {
            finish();
        } else {
            segment += c;
        }
    }
    // The last segment has no separator after it, so it is finished here.
    finish();
    return joinText(segments, "/");
}

std::string resolveScriptImport(const std::vector<AssetPtr>& assets, std::string_view fromName,
                                std::string_view specifier) {
    if (specifier.empty() || specifier.front() != '.') {
        throw std::runtime_error("Unsupported script import " + quoted(specifier) +
                                 ". Use @engine/runtime or a relative script path.");
    }
    const std::string from = normalizeScriptPath(fromName);
    const std::size_t slash = from.rfind('/');
    const std::string directory = slash == std::string::npos ? std::string() : from.substr(0, slash);
    // From "ui/Menu.ts", "../lib/Math" is joined as "ui/../lib/Math" and becomes "lib/math". An
    // importer at the root has an empty directory, and normalising drops the leading slash that
    // leaves.
    const std::string joined = lowered(normalizeScriptPath(directory + "/" + std::string(specifier)));
    const std::string candidates[] = {joined, joined + ".ts", joined + ".tsx", joined + "/index.ts"};
    // Asset order decides before candidate order: if "lib/math.tsx" is listed ahead of
    // "lib/math.ts", it wins. Names that differ only in case also go to the earlier asset.
    for (const AssetPtr& asset : assets) {
        if (!asset || asset->type != "script") {
            continue;
        }
        const std::string name = lowered(normalizeScriptPath(asset->name));
        for (const std::string& candidate : candidates) {
            if (name == candidate) {
                return asset->id;
            }
        }
    }
    throw std::runtime_error("Cannot resolve " + quoted(specifier) + " from " + std::string(fromName));
}

std::string scriptSourceUrl(std::string_view assetName) {
    // encodeURI: letters, digits and the URI's own punctuation stay; everything else is percent-encoded.
    static constexpr std::string_view kKept = "-_.!~*'();/?:@&=+$,#";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url(kUrlPrefix);
    for (unsigned char c : assetName) {
        // "%" is not among the kept characters, so a literal one becomes "%25" and decoding
        // restores the exact name.
        if (std::isalnum(c) || kKept.find(static_cast<char>(c)) != std::string_view::npos) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 0xF];
        }
    }
    return url;
}

std::optional<StackPosition> firstScriptFrame(std::string_view stack) {
    std::size_t at = 0;
    while ((at = stack.find(kUrlPrefix, at)) != std::string_view::npos) {
        std::size_t end = stack.find('\n', at);
        if (end == std::string_view::npos) {
            end = stack.size();
        }
        std::string_view frame = stack.substr(at + kUrlPrefix.size(), end - at - kUrlPrefix.size());
        // The frame ends with ":<line>:<column>"; the name itself may contain colons.
        const std::size_t columnColon = frame.rfind(':');
        // The test for 0 matters: subtracting 1 would wrap to the largest index and make the
        // search cover the whole frame again.
        const std::size_t lineColon = columnColon == std::string_view::npos || columnColon == 0
                                          ? std::string_view::npos
                                          : frame.rfind(':', columnColon - 1);
        // Moving on before any check lets a rejected frame continue the search on the next line
        // instead of finding the same prefix again.
        at = end;
        if (lineColon == std::string_view::npos) {
            continue;
        }
        const std::string_view lineText = frame.substr(lineColon + 1, columnColon - lineColon - 1);
        const std::string_view columnText = frame.substr(columnColon + 1);
        auto number = [](std::string_view text) -> std::optional<int> {
            // Nine digits at most keep the value within a 32-bit int, so the sum below cannot
            // overflow.
            if (text.empty() || text.size() > 9) {
                return std::nullopt;
            }
            int value = 0;
            for (char c : text) {
                if (c < '0' || c > '9') {
                    return std::nullopt;
                }
                value = value * 10 + (c - '0');
            }
            return value;
        };
        const auto line = number(lineText);
        const auto column = number(columnText);
        if (line && column) {
            return StackPosition{percentDecoded(frame.substr(0, lineColon)), *line, *column};
        }
    }
    return std::nullopt;
}

} // namespace zantu::scripting
