#pragma once

#include "renderer/text/TextStyle.h"

#include <string>
#include <string_view>
#include <vector>

namespace zantu::gfx {

/// Splits text into the paragraphs that start on a new line and applies the white-space rule to each:
/// `PreLine` collapses runs of spaces and tabs into one space and drops them at the start and end of each
/// line while keeping line breaks; `Normal` also turns line breaks into spaces (one paragraph); `Pre` keeps
/// everything, tabs as single spaces. "\r\n" and "\r" count as line breaks. Always at least one paragraph.
std::vector<std::string> splitParagraphs(std::string_view text, WhiteSpace mode);

} // namespace zantu::gfx
