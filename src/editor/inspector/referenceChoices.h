#pragma once

#include "editor/inspector/InspectorFields.h"

#include <string>
#include <string_view>
#include <vector>

namespace zantu::editor {

/// What a reference picker lists: its choices (read from the store when the list opens) and the label of
/// one id (read on every refresh, so it must stay cheap).
struct ReferenceSource {
    ReferencePicker::Choices choices;
    ReferencePicker::LabelOf labelOf;
};

/// Entities of the active scene other than `excludedId`, by name in scene order; with `requiredComponent`, only
/// those carrying a component of that type (and the excluded one is then offered too).
ReferenceSource entityReferences(EditorStore& store, std::string excludedId, std::string requiredComponent = {});
/// The project's prefabs by name.
ReferenceSource prefabReferences(EditorStore& store);
/// The project's assets of the given types by name; an empty list takes every asset that is not a script.
ReferenceSource assetReferences(EditorStore& store, std::vector<std::string_view> types);

/// The picker of a script property of a reference kind (`entity`, `prefab`, `texture`, `audio`, `asset`), or
/// an empty source for any other kind.
ReferenceSource scriptReferenceSource(EditorStore& store, std::string_view kind, const std::string& entityId);

} // namespace zantu::editor
