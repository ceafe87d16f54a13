/*
 * Cuts the text into paragraphs in one pass, then, unless the mode is `Pre`, collapses the blanks
 * of each one. Both steps compare single ASCII characters only, so multi-byte UTF-8 sequences pass
 * through unbroken.
 */
#include "renderer/text/whiteSpace.h"

namespace zantu::gfx {

namespace {

bool isBlank(char ch) {
    return ch == ' ' || ch == '\t';
}

std::string collapse(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    bool pendingSpace = false;
    for (char ch : line) {
        if (isBlank(ch)) {
            // A blank is only remembered and gets written before the next visible character, so
            // leading and trailing blanks vanish: "  a  b " becomes "a b".
            pendingSpace = !out.empty();
            continue;
        }
        if (pendingSpace) {
            out.push_back(' ');
            pendingSpace = false;
        }
        out.push_back(ch);
    }
    return out;
}

} // namespace

std::vector<std::string> splitParagraphs(std::string_view text, WhiteSpace mode) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '\r' || ch == '\n') {
            if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            if (mode == WhiteSpace::Normal) {
                lines.back().push_back(' ');
            } else {
                // A break at the very end leaves an empty last paragraph: "a\n" gives "a" and "".
                lines.emplace_back();
            }
            continue;
        }
        lines.back().push_back(ch == '\t' ? ' ' : ch);
    }
    if (mode != WhiteSpace::Pre) {
        for (std::string& line : lines) {
            line = collapse(line);
        }
    }
    return lines;
}

} // namespace zantu::gfx
