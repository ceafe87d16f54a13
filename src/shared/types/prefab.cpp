/*
 * Lists the stored fields of a prefab and finds one of its entities by a linear search.
 */
#include "shared/types/prefab.h"

#include "shared/types/record_io.h"

#include <algorithm>

namespace zantu {

ZANTU_DEFINE_RECORD(PrefabData, "PrefabData",
                    field("schemaVersion", &PrefabData::schemaVersion),
                    field("id", &PrefabData::id),
                    field("name", &PrefabData::name),
                    field("rootEntityId", &PrefabData::rootEntityId),
                    field("entities", &PrefabData::entities))

const EntityData* PrefabData::findEntity(std::string_view entityId) const {
    // Null entries are skipped before their id is read, and the first match wins. The prefab keeps
    // ownership of the entity returned.
    const auto found = std::find_if(entities.begin(), entities.end(),
                                    [&](const EntityPtr& entity) { return entity && entity->id == entityId; });
    return found == entities.end() ? nullptr : found->get();
}

} // namespace zantu
