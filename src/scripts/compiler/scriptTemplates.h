#pragma once

#include <span>
#include <string>
#include <string_view>

namespace zantu::scripts {

/// A starting point for a new script, shown in the Create TypeScript Script dialog.
struct ScriptTemplate {
    std::string_view id;
    std::string_view name;
    /// One of scriptTemplateCategories().
    std::string_view category;
    std::string_view description;
    /// The name the dialog proposes when the template is chosen.
    std::string_view defaultName;

    /// The template's source for a script class of that name: a module that imports what it uses from
    /// "@engine/runtime" and default-exports the class, which extends Script.
    std::string generate(std::string_view className) const;
};

/// Every template, in the order of the creation dialog.
std::span<const ScriptTemplate> scriptTemplates();

/// The template categories in display order: "Basic", "Player", "Camera", "Gameplay", "Enemy", "Utility".
std::span<const std::string_view> scriptTemplateCategories();

/// The template with that id, or `empty-script` for an unknown id.
const ScriptTemplate& scriptTemplate(std::string_view id);

/// A new script made from a typed name and a template: its file name, class name and source.
struct NewScript {
    std::string fileName;
    std::string className;
    /// The template actually used (`empty-script` when the requested id is unknown).
    std::string templateId;
    std::string sourceText;
};

/// Names a new script from what the user typed and generates its source from the template.
NewScript newScript(std::string_view typedName, std::string_view templateId);

} // namespace zantu::scripts
