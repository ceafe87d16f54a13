/*
 * Builds the tool and resource tables of the project server and the workspace they work on.
 * makeProjectServer hands both tables and the instructions text to an McpServer; the project
 * document's reader keeps a reference to the workspace, so the workspace must outlive the server.
 * The workspace hooks script compilation into the loading of the project file, and starts its
 * compiler when that or a caller first needs it. The rest are stateless helpers that build
 * schemas, format answers and list problems in settings and layers.
 */
#include "lib/mcp/McpTools.h"

#include "lib/core/HostPaths.h"
#include "runtime/resources/ResourcePack.h"
#include "scripts/compiler/ScriptCompiler.h"
#include "scripts/compiler/scriptAssets.h"
#include "shared/types/scene.h"
#include "shared/utils/json.h"
#include "shared/utils/runtimeViewport.h"
#include "zantu_scripts_resources.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace zantu::mcp {

namespace {

constexpr std::string_view kDeclarationPrefix = "engine/";
constexpr std::string_view kInstructions =
    "Zantu edits a 2D game project. Read get_project_summary and get_scene_tree first; entities are named by id. "
    "Every change is written to the project file at once and, with MCP Live on, appears in the open editor. "
    "Scripts are TypeScript modules that import from \"@engine/runtime\" (see the zantu://api resources) and "
    "default-export a class extending Script; create_script and update_script answer with the compiler's "
    "diagnostics. Check your work with play_scene (headless frames with scripted input) and render_scene (a PNG).";

} // namespace

McpWorkspace::McpWorkspace(std::filesystem::path projectFile, ScenePngRenderer renderer)
    : m_file(std::move(projectFile)), m_renderer(std::move(renderer)) {
    // A script file changed outside (by hand, or by a save that stopped before the project file) is taken as its
    // file now says and compiled, so the code that runs is the code the assistant reads.
    m_file.setLoadedProjectPreparer([this](const ProjectPtr& project) {
        // An asset without a sourceChanged value counts as unchanged. One changed script is enough
        // to send the whole project through the compiler; with none, the project is returned as it
        // came and no compiler is started.
        const bool changed = std::any_of(project->assets.begin(), project->assets.end(), [](const AssetPtr& asset) {
            return asset->type == "script" && asset->sourceChanged.value_or(false);
        });
        return changed ? scripts::compileProjectScripts(compiler(), project, scripts::ScriptRecompile::ChangedOrUncompiled)
                       : project;
    });
}

// Defined here, where ScriptCompiler is a complete type: the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
McpWorkspace::~McpWorkspace() = default;

// The null test takes no lock, so calls must not overlap; the server's single worker for tool
// calls and resource reads keeps to that.
scripts::ScriptCompiler& McpWorkspace::compiler() {
    if (!m_compiler) {
        m_compiler = std::make_unique<scripts::ScriptCompiler>();
    }
    return *m_compiler;
}

// Because additionalProperties is false, a misspelled argument is refused instead of being
// silently ignored. The required key is left out when no names are given.
Json objectSchema(Json properties, std::vector<std::string> required) {
    Json schema = {{"type", "object"}, {"properties", std::move(properties)}, {"additionalProperties", false}};
    if (!required.empty()) {
        schema["required"] = std::move(required);
    }
    return schema;
}

Json property(std::string_view type, std::string_view description) {
    return {{"type", type}, {"description", description}};
}

// Bytes that are not valid UTF-8 become replacement characters; with the default handler dump
// would throw and the whole answer would be lost. Other non-ASCII text is kept unescaped.
std::string jsonText(const Json& value) {
    return value.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string numberText(double value) {
    // The bound keeps the cast well inside long long: 640.0 gives "640", while 1e15 falls through
    // to %g and gives "1e+15". NaN and infinity fail isfinite and also go to %g, which keeps six
    // significant digits, so 1234.5678 reads "1234.57".
    if (std::isfinite(value) && std::floor(value) == value && std::abs(value) < 1e15) {
        return std::to_string(static_cast<long long>(value));
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

std::vector<std::string> settingsProblems(const ProjectSettings& settings) {
    std::vector<std::string> problems;
    if (const auto problem = viewportSizeProblem(settings.width, settings.height)) {
        problems.push_back(*problem);
    }
    const std::string& colour = settings.backgroundColor;
    // Counts the characters after the '#', so "#171c19" gives 6. The empty case is handled apart
    // because size() - 1 would wrap round to a huge value.
    const std::size_t digits = colour.empty() ? 0 : colour.size() - 1;
    // The emptiness test must come first, since front() and begin() + 1 need at least one
    // character. The digits are taken as unsigned char because isxdigit is undefined for negative
    // values.
    const bool hexColour = !colour.empty() && colour.front() == '#' && (digits == 3 || digits == 6 || digits == 8) &&
                           std::all_of(colour.begin() + 1, colour.end(),
                                       [](unsigned char c) { return std::isxdigit(c) != 0; });
    if (!hexColour) {
        problems.push_back("The background colour must be written like \"#171c19\" (#rgb, #rrggbb or #rrggbbaa), "
                           "not \"" + colour + "\".");
    }
    // NaN compares false with everything, so the <= 0 test alone would let it through.
    if (!std::isfinite(settings.gridSize) || settings.gridSize <= 0) {
        problems.push_back("The grid size must be a number of pixels above 0, not " + numberText(settings.gridSize) +
                           ".");
    }
    return problems;
}

std::vector<std::string> layerProblems(const ProjectData& project) {
    // "Default" stands in only when the project has no layer list at all. With a list of "Back"
    // and "Front", an entity without a layer still counts as being on "Default" and is reported.
    const std::vector<std::string> layers = project.settings.layers.value_or(std::vector<std::string>{"Default"});
    std::vector<std::string> problems;
    for (const auto& scene : project.scenes) {
        for (const auto& entity : scene->entities) {
            const std::string layer = entity->layer.value_or("Default");
            if (std::find(layers.begin(), layers.end(), layer) == layers.end()) {
                problems.push_back("Entity " + entity->name + " (" + entity->id + ") in scene " + scene->name +
                                   " is on layer " + layer + ", which the project does not define.");
            }
        }
    }
    return problems;
}

// The order of the joined list is scene, asset, then play tools, and tools/list shows it. Moving
// the elements avoids copying each schema and handler.
std::vector<McpTool> projectTools(McpWorkspace& workspace) {
    std::vector<McpTool> tools = sceneTools(workspace);
    auto assets = assetTools(workspace);
    auto play = playTools(workspace);
    tools.insert(tools.end(), std::make_move_iterator(assets.begin()), std::make_move_iterator(assets.end()));
    tools.insert(tools.end(), std::make_move_iterator(play.begin()), std::make_move_iterator(play.end()));
    return tools;
}

std::vector<McpResource> projectResources(McpWorkspace& workspace) {
    std::vector<McpResource> resources;
    // Nothing is loaded while the table is built; each read loads the project file anew, so the
    // answer follows the file's current state.
    resources.push_back({"zantu://project", "project", "Project document",
                         "The whole project document as the editor holds it (JSON).", "application/json",
                         [&workspace] { return writeJson(writeProject(*workspace.file().load())); }});
    for (const auto& entry : resources::scriptResources().all()) {
        const std::string_view name = entry.name;
        if (!name.starts_with(kDeclarationPrefix) || !name.ends_with(".d.ts")) {
            continue;
        }
        const std::string relative(name.substr(kDeclarationPrefix.size()));
        // The reader holds a pointer to the pack's entry, not a copy, so the entry must stay in
        // place as long as the resource. Decompression happens on each read.
        const resources::ResourceEntry* found = &entry;
        resources.push_back({"zantu://api/" + relative, relative, "Scripting API: " + relative,
                             "TypeScript declarations scripts compile against (module \"@engine/runtime\").",
                             "text/plain", [found] { return resources::decompress(*found); }});
    }
    return resources;
}

// Building the real tables keeps the counts in step with what the server offers. The tables refer
// to the local workspace, so only their sizes may leave this function.
McpServerTables projectServerTables() {
    McpWorkspace workspace({}, {}); // the tables only: nothing is read
    return {projectTools(workspace).size(), projectResources(workspace).size()};
}

McpServer makeProjectServer(McpWorkspace& workspace) {
    return McpServer("zantu", host::kProductVersion, std::string(kInstructions), projectTools(workspace),
                     projectResources(workspace));
}

} // namespace zantu::mcp
