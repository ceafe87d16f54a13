#include "shared/types/assets.h"

#include "shared/types/record_io.h"

namespace zantu {

ZANTU_DEFINE_RECORD(AssetData, "AssetData", field("id", &AssetData::id))
ZANTU_DEFINE_RECORD(AssetFolder, "AssetFolder", field("id", &AssetFolder::id))

} // namespace zantu
