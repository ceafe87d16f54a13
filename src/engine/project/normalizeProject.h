#pragma once

#include "shared/types/project.h"
#include "shared/utils/json.h"

#include <stdexcept>

namespace zantu {

/// A stored or received project document that cannot be used; the message is the user-facing text.
class ProjectError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A value that is not shaped like a project document at all. Callers word it for where the value came
/// from (a file, the local workspace), so it carries no text of its own.
class ProjectShapeError : public ProjectError {
public:
    ProjectShapeError() : ProjectError("not a project document") {}
};

/// The shape every project document has before it is completed: an object whose `schemaVersion` is 1,
/// whose `id`, `name` and `activeSceneId` are strings and whose `scenes` and `assets` are arrays.
bool hasProjectShape(const Json& value);

/// Completes and repairs a document that has the project shape, then checks every scene. Repairs are made
/// wherever one is defined (folders, references, layers, the collision matrix, the mixer, clamped numbers,
/// clips, controllers, animator references); the document is refused only for an empty name, no scenes, a
/// resolution below 320 × 180, duplicate scene, asset or folder ids, a missing active scene and a scene
/// that fails validation. Throws ProjectError (SceneError for a scene) with the first failure.
///
/// Running it on its own output changes nothing.
ProjectPtr normalizeProject(Json project);

} // namespace zantu
