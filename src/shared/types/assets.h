#pragma once

#include "shared/types/record.h"

#include <memory>
#include <string>

namespace zantu {

/// One asset of the project (an image, a sound, a font, a script, ...). Its content travels inline as a
/// data URL in `src` while the project is open.
struct AssetData : RecordBase {
    std::string id;
};
ZANTU_DECLARE_RECORD(AssetData);
using AssetPtr = std::shared_ptr<const AssetData>;

/// A virtual folder of the asset browser.
struct AssetFolder : RecordBase {
    std::string id;
};
ZANTU_DECLARE_RECORD(AssetFolder);
using AssetFolderPtr = std::shared_ptr<const AssetFolder>;

} // namespace zantu
