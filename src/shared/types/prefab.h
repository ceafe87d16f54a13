#pragma once

#include "shared/types/record.h"

#include <memory>
#include <string>

namespace zantu {

/// A saved entity tree that can be placed into scenes.
struct PrefabData : RecordBase {
    std::string id;
};
ZANTU_DECLARE_RECORD(PrefabData);
using PrefabPtr = std::shared_ptr<const PrefabData>;

} // namespace zantu
