#pragma once

#include "shared/types/project.h"

#include <string>
#include <string_view>
#include <vector>

namespace zantu {

/// A choice of the New Project dialog.
struct ProjectTemplateDefinition {
    std::string id;
    std::string name;
    std::string description;
    std::vector<std::string> features;
};

/// The templates the New Project dialog offers, in order.
extern const std::vector<ProjectTemplateDefinition> PROJECT_TEMPLATES;

/// A project with one scene holding a camera.
ProjectPtr createEmptyProject();
/// The platformer: a player with physics, a controller script and animations, ground and a follow camera.
ProjectPtr createStarterProject();
/// The top-down arena: a player in four walls with a bounded follow camera.
ProjectPtr createTopDownProject();
/// `empty` and `topdown` make those templates; every other id makes the platformer.
ProjectPtr createProjectFromTemplate(std::string_view templateId);

} // namespace zantu
