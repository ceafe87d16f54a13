#pragma once

#include "lib/mcp/McpProjectFile.h"
#include "lib/mcp/McpServer.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zantu {
struct SceneData;
namespace scripts {
class ScriptCompiler;
}
} // namespace zantu

namespace zantu::mcp {

/// Draws a scene of a project offscreen at a size in pixels (the game's viewport when none is given) and returns
/// the PNG bytes; throws when it cannot.
using ScenePngRenderer = std::function<std::vector<std::uint8_t>(const ProjectData& project, const SceneData& scene,
                                                                 std::optional<std::pair<int, int>> size)>;

/// What the tools of one server share: the project file, a script compiler started on first use, and the
/// offscreen renderer the command line hands in (the renderer lives above this library).
class McpWorkspace {
public:
    McpWorkspace(std::filesystem::path projectFile, ScenePngRenderer renderer);
    ~McpWorkspace();
    McpWorkspace(const McpWorkspace&) = delete;
    McpWorkspace& operator=(const McpWorkspace&) = delete;

    /// The project file the tools read and write.
    McpProjectFile& file() { return m_file; }
    /// The script compiler; the first call starts it.
    scripts::ScriptCompiler& compiler();
    /// Draws scenes for the render tool; empty when drawing is not available.
    const ScenePngRenderer& renderer() const { return m_renderer; }
    /// How long one call may play a game before it stops and answers with the frames played so far: short
    /// enough that the answer comes before a client gives up waiting.
    std::chrono::milliseconds playTimeLimit() const { return m_playTimeLimit; }
    void setPlayTimeLimit(std::chrono::milliseconds limit) { m_playTimeLimit = limit; }

private:
    McpProjectFile m_file;
    ScenePngRenderer m_renderer;
    std::unique_ptr<scripts::ScriptCompiler> m_compiler;
    std::chrono::milliseconds m_playTimeLimit{30'000};
};

/// Reading the project and editing scenes: summary, scene trees, entities, components and prefabs.
std::vector<McpTool> sceneTools(McpWorkspace& workspace);
/// Assets and scripts: list, import, delete, create and edit scripts (compiled at once).
std::vector<McpTool> assetTools(McpWorkspace& workspace);
/// Checking, playing and drawing the project.
std::vector<McpTool> playTools(McpWorkspace& workspace);

/// Every tool of the server, in the order tools/list gives them.
std::vector<McpTool> projectTools(McpWorkspace& workspace);
/// The server's resources: the project document and the scripting API declarations scripts compile against.
std::vector<McpResource> projectResources(McpWorkspace& workspace);

/// How many tools and resources the server offers (for the editor's setup dialog).
struct McpServerTables {
    std::size_t tools = 0;
    std::size_t resources = 0;
};
McpServerTables projectServerTables();

/// The server for a project file: its tools, resources and instructions.
McpServer makeProjectServer(McpWorkspace& workspace);

// Small helpers the tool files share.

/// An object schema with the given properties; `required` names the ones that must be given.
Json objectSchema(Json properties, std::vector<std::string> required = {});
/// A property schema of a JSON type with a description.
Json property(std::string_view type, std::string_view description);
/// A JSON value as indented text for a tool's answer.
std::string jsonText(const Json& value);
/// A number as a person writes it: whole numbers without a fraction.
std::string numberText(double value);

/// What the editor would not accept in project settings, one sentence each: a resolution outside what a window
/// and a texture can be, an unreadable background colour, a grid size that is not above 0.
std::vector<std::string> settingsProblems(const ProjectSettings& settings);
/// Entities on a layer the project's settings do not define, one sentence each.
std::vector<std::string> layerProblems(const ProjectData& project);

} // namespace zantu::mcp
