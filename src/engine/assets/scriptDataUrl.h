#pragma once

#include <string>
#include <string_view>

namespace zantu {

/// The "data:" address a script asset stores its source under: "data:text/typescript;charset=utf-8," and the
/// source percent-encoded as encodeURIComponent does.
std::string scriptDataUrl(std::string_view source);

} // namespace zantu
