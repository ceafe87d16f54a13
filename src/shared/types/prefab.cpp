#include "shared/types/prefab.h"

#include "shared/types/record_io.h"

namespace zantu {

ZANTU_DEFINE_RECORD(PrefabData, "PrefabData", field("id", &PrefabData::id))

} // namespace zantu
