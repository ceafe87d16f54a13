/*
 * Tests how projects are made from the launcher's templates and how the starter scripts get into
 * them. Creation takes the compiler as a function, so most tests pass a fake one that answers at
 * once and can fail for a chosen file, while one test runs the real compiler over the same
 * scripts. The results are checked on the finished project: its last two assets, the components of
 * the named entities and the exact error texts.
 */
#include "editor/launcher/projectTemplates.h"

#include "engine/project/createProject.h"
#include "scripts/compiler/ScriptCompiler.h"
#include "shared/types/components/camera.h"
#include "shared/types/components/script.h"
#include "shared/utils/base64.h"

#include <gtest/gtest.h>

namespace zantu::editor {
namespace {

/// A compiler that compiles everything to an empty module, or reports a diagnostic for one file.
StarterScriptCompiler fakeCompiler(std::string failing = {}) {
    // The file name is captured by value, because the returned function lives on after this call.
    return [failing](const scripts::ScriptCompileInput& input) {
        scripts::ScriptCompileResult result;
        result.assetId = input.assetId;
        result.name = input.name;
        // In this case compiledSource stays unset and only the diagnostics tell what happened.
        if (input.name == failing) {
            result.diagnostics = {"Cannot find name 'x'.", "';' expected."};
        } else {
            result.compiledSource = "module.exports = {};";
        }
        return result;
    };
}

// Looks in the first scene only and returns the first match, or null. The pointer belongs to the
// project, which must stay alive while it is used.
const EntityData* named(const ProjectData& project, std::string_view name) {
    for (const auto& entity : project.scenes.front()->entities) {
        if (entity->name == name) {
            return entity.get();
        }
    }
    return nullptr;
}

// Keeps the order of the components and skips other types. The pointers are borrowed from the
// entity.
std::vector<const ScriptComponent*> scriptsOf(const EntityData& entity) {
    std::vector<const ScriptComponent*> scripts;
    for (const auto& component : entity.components) {
        if (const auto* script = componentAs<ScriptComponent>(component.get())) {
            scripts.push_back(script);
        }
    }
    return scripts;
}

TEST(TemplateProjects, StarterScriptsReplaceTheBuiltInControllers) {
    const ProjectPtr project = createTemplateProject("topdown", fakeCompiler());
    EXPECT_EQ(project->name, "Top-Down Game");
    // Must hold before the next line, where subtracting 2 from a smaller unsigned size would wrap
    // around.
    ASSERT_GE(project->assets.size(), 2u);
    // The scripts are appended after the template's other assets, the controller first and the
    // camera script last.
    const AssetData& controller = *project->assets[project->assets.size() - 2];
    const AssetData& follow = *project->assets.back();
    EXPECT_EQ(controller.name, "TopDownController.ts");
    EXPECT_EQ(follow.name, "CameraFollow.ts");
    EXPECT_TRUE(controller.id.starts_with("asset_script_"));
    EXPECT_EQ(controller.mimeType, "text/typescript");
    EXPECT_EQ(controller.compiledSource->str(), "module.exports = {};");
    // The data address holds the same source the asset carries.
    EXPECT_EQ(parseDataUrl(controller.src.str()).bytes, controller.sourceText->str());

    const EntityData* player = named(*project, "Player");
    const EntityData* camera = named(*project, "Main Camera");
    ASSERT_NE(player, nullptr);
    ASSERT_NE(camera, nullptr);
    // Exactly one script each, so a second one left on the player or the camera would be noticed.
    ASSERT_EQ(scriptsOf(*player).size(), 1u);
    EXPECT_EQ(scriptsOf(*player)[0]->scriptAssetId, controller.id);
    ASSERT_EQ(scriptsOf(*camera).size(), 1u);
    const auto& properties = scriptsOf(*camera)[0]->properties;
    // The script refers to the player by id, not by name.
    EXPECT_EQ(properties.at("target"), player->id);
    EXPECT_EQ(properties.at("smoothness"), 9);
    EXPECT_EQ(properties.at("useBounds"), true);
    EXPECT_EQ(properties.at("boundsMin"), Json({{"x", -250}, {"y", -120}}));
    ASSERT_NE(camera->component<Camera2DComponent>(), nullptr);
    // Following is now the script's job, so the camera component must have no target of its own.
    EXPECT_FALSE(camera->component<Camera2DComponent>()->followTargetId.has_value());
}

TEST(TemplateProjects, FailuresNameTheirCause) {
    try {
        createTemplateProject("platformer", fakeCompiler("CameraFollow.ts"));
        // Reached only when nothing was thrown, so a missing exception cannot pass unnoticed.
        FAIL() << "expected a compile failure";
    } catch (const std::runtime_error& error) {
        // The file name leads the message and the two diagnostics follow, joined by a line break.
        EXPECT_STREQ(error.what(),
                     "CameraFollow.ts starter script failed to compile: Cannot find name 'x'.\n';' expected.");
    }
    // A template whose first scene lacks a starter entity stops with the entity's name.
    try {
        addStarterScripts(*createEmptyProject(), "platformer", fakeCompiler());
        FAIL() << "expected a missing entity";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Starter project entity Player was not found");
    }
    // The empty template has no scripts to add.
    EXPECT_EQ(createTemplateProject("empty", fakeCompiler("anything"))->name, createEmptyProject()->name);
}

TEST(TemplateProjects, RealStarterScriptsCompileCleanly) {
    scripts::ScriptCompiler compiler;
    // The lambda holds the compiler by reference, so the compiler is declared first and outlives
    // it.
    const auto compile = [&compiler](const scripts::ScriptCompileInput& input) {
        return compiler.compileScriptAssetNow(input);
    };
    for (const char* id : {"platformer", "topdown"}) {
        const ProjectPtr project = createTemplateProject(id, compile);
        const AssetData& follow = *project->assets.back();
        EXPECT_TRUE(follow.compiledSource.has_value()) << id;
        // Checked with an assertion, because the next line reads through the optional.
        ASSERT_TRUE(follow.scriptProperties.has_value()) << id;
        EXPECT_FALSE(follow.scriptProperties->empty()) << id;
    }
}

TEST(TemplateProjects, ScriptDataUrlsEncodeLikeUriComponents) {
    // The space becomes %20, the slash %2F and the line break %0A, while quotes and parentheses
    // stay as they are. The é is encoded as its two UTF-8 bytes, %C3%A9.
    EXPECT_EQ(scriptDataUrl("a b/c\n'x'(é)"), "data:text/typescript;charset=utf-8,a%20b%2Fc%0A'x'(%C3%A9)");
}

} // namespace
} // namespace zantu::editor
