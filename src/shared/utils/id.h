#pragma once

#include <string>
#include <string_view>

namespace zantu {

/// A fresh id: the prefix, an underscore and a random version-4 UUID in lower case ("entity_3f2a...").
std::string createId(std::string_view prefix);

/// A random version-4 UUID: 36 lower-case characters with hyphens.
std::string randomUuid();

} // namespace zantu
