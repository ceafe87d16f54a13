#pragma once

#include "shared/types/record.h"
#include "shared/types/scene.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zantu {

/// A saved entity tree that can be placed into scenes: a snapshot of a root entity and its descendants.
/// Instances are independent copies that only remember where they came from (`EntityData::prefab`).
struct PrefabData : RecordBase {
    double schemaVersion = 1;
    std::string id;
    std::string name;
    /// The root of the stored tree; its `parentId` is null.
    std::string rootEntityId;
    /// The root and all its descendants, in the order they had in their scene, keeping their ids.
    std::vector<EntityPtr> entities;

    /// The stored entity with this id, or null.
    const EntityData* findEntity(std::string_view entityId) const;
};
ZANTU_DECLARE_RECORD(PrefabData);
using PrefabPtr = std::shared_ptr<const PrefabData>;

} // namespace zantu
