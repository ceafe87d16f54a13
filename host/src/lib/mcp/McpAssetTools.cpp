// Tools for assets and scripts. Files become assets through the engine's importer, scripts are compiled the
// moment they are written, and their diagnostics come back with line and column.

#include "lib/mcp/McpTools.h"

#include "engine/assets/AssetLoader.h"
#include "engine/assets/assetCommands.h"
#include "engine/assets/assetKinds.h"
#include "scripts/compiler/ScriptCompiler.h"
#include "scripts/compiler/scriptAssets.h"
#include "scripts/compiler/scriptTemplates.h"
#include "shared/types/assets.h"
#include "shared/utils/base64.h"
#include "shared/utils/file.h"
#include "shared/utils/json.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace zantu::mcp {

namespace fs = std::filesystem;

namespace {

/// The importer's own limit, checked before the file is read into memory.
constexpr std::uintmax_t kMaxAssetBytes = 64u * 1024u * 1024u;

std::string diagnosticsText(const scripts::ScriptCompileResult& result) {
    if (result.diagnostics.empty() && result.compiledSource) {
        return result.name + " compiled without errors.";
    }
    std::string text = result.name + " has problems:\n";
    // Without details, or when the compiler itself failed, only the plain messages are shown, with
    // no file or position.
    if (result.compilerFailed || result.diagnosticDetails.empty()) {
        for (const auto& message : result.diagnostics) {
            text += "error: " + message + "\n";
        }
        if (result.diagnostics.empty()) {
            text += "error: TypeScript compilation failed\n";
        }
        return text;
    }
    for (const auto& diagnostic : result.diagnosticDetails) {
        text += (diagnostic.file.empty() ? result.name : diagnostic.file);
        // A line of 0 or less means no position, so only the file name is given.
        if (diagnostic.line > 0) {
            text += ":" + std::to_string(diagnostic.line) + ":" + std::to_string(diagnostic.column);
        }
        text += ": " + diagnostic.category + " TS" + std::to_string(diagnostic.code) + ": " + diagnostic.message + "\n";
    }
    return text;
}

/// Compiles a script asset and keeps the full result for the answer.
struct ScriptCompiling {
    scripts::ScriptCompiler& compiler;
    // Stays empty until a script is compiled, which is how import_asset can tell whether to report
    // diagnostics. A later compile replaces it.
    std::optional<scripts::ScriptCompileResult> last;

    // Works as the importer's script callback and is also called directly by updateScript(). A
    // missing source text is compiled as an empty string.
    AssetData operator()(AssetData asset) {
        last = compiler.compileScriptAssetNow({asset.id, asset.name, asset.sourceText ? asset.sourceText->str() : ""});
        return *scripts::withCompileResult(asset, *last);
    }
};

// The result points into project, so the caller must keep its ProjectPtr for as long as it uses
// the asset. An unknown id ends the call with an error that names list_assets.
const AssetData& requireAsset(const ProjectData& project, const std::string& assetId) {
    const AssetData* asset = findAsset(project, assetId);
    if (!asset) {
        throw McpToolError("There is no asset " + assetId + ". list_assets lists them with their ids.");
    }
    return *asset;
}

// Returns a copy of the project in which the asset with the same id is replaced in its place, so
// the list order stays. The given project is not changed, and an id that is not in it gives a
// plain copy.
ProjectPtr withAsset(const ProjectData& project, AssetPtr asset) {
    auto copy = std::make_shared<ProjectData>(project);
    for (auto& entry : copy->assets) {
        if (entry->id == asset->id) {
            entry = std::move(asset);
            // Required after the move: asset is empty now, and another comparison would read its
            // id through a null pointer.
            break;
        }
    }
    return copy;
}

/// The project of an asset command, or the command's error as the tool's error.
ProjectPtr requireEdit(const AssetEdit& edit) {
    // Only the level error stops the edit; messages of other levels are dropped and the project is
    // used.
    if (edit.console && edit.console->level == "error") {
        throw McpToolError(edit.console->message);
    }
    return edit.project;
}

/// The asset folder a call names, or the root when it names none. An unknown id is refused: the importer would
/// quietly put the asset at the root instead.
std::optional<std::string> requireFolder(const ProjectData& project, const Json& arguments) {
    if (!arguments.contains("folderId")) {
        return std::nullopt;
    }
    const std::string id = arguments["folderId"].get<std::string>();
    std::string names;
    // A project without a folder list is treated as having no folders, so any id is refused.
    for (const auto& folder : project.assetFolders.value_or(std::vector<AssetFolderPtr>{})) {
        if (folder->id == id) {
            return id;
        }
        // Collected for the error text only, for example "Art (f1), Sounds (f2)", so the caller
        // can correct the id at once.
        names += (names.empty() ? "" : ", ") + folder->name + " (" + folder->id + ")";
    }
    throw McpToolError("There is no asset folder " + id + ". Leave folderId out for the root" +
                       (names.empty() ? std::string(".") : ", or use one of: " + names + "."));
}

/// Refuses a script source the project could not hold: above the importer's limit it could never be opened again.
void requireSourceSize(const std::string& source) {
    // A source of exactly 64 MB still passes; sizes are counted in bytes, not characters.
    if (source.size() > kMaxAssetBytes) {
        throw McpToolError("The source is " + std::to_string(source.size() / 1'048'576) +
                           " MB, above the 64 MB asset limit. Nothing was written.");
    }
}

// Builds one list line without a line break, such as "- hero.png (a1) image 32x48 in folder f1".
// The size appears only when both width and height are known.
std::string assetLine(const AssetData& asset) {
    std::string line = "- " + asset.name + " (" + asset.id + ") " + asset.type;
    if (asset.width && asset.height) {
        line += " " + numberText(*asset.width) + "x" + numberText(*asset.height);
    }
    if (asset.folderId) {
        line += " in folder " + *asset.folderId;
    }
    if (asset.type == "script") {
        // Problems win over compiled code: a script with 2 diagnostics reads ", 2 problem(s)" even
        // if it also has compiled source.
        const std::size_t problems = asset.diagnostics ? asset.diagnostics->size() : 0;
        line += problems == 0 ? (asset.compiledSource ? ", compiled" : ", not compiled")
                              : ", " + std::to_string(problems) + " problem(s)";
    }
    return line;
}

McpTool listAssets(McpWorkspace& workspace) {
    McpTool tool{"list_assets",
                 "List assets",
                 "Lists the project's assets with id, name, type (image, sprite-frame, audio, font, script, json, "
                 "animation, ...), size and folder; scripts say whether they compile.",
                 objectSchema({{"type", property("string", "Only assets of this type.")}}),
                 {},
                 true};
    tool.call = [&workspace](const Json& arguments) {
        const ProjectPtr project = workspace.file().load();
        // An empty type has the same effect as none: every asset is listed.
        const std::string only = arguments.value("type", std::string());
        std::string text;
        std::size_t count = 0;
        for (const auto& asset : project->assets) {
            if (only.empty() || asset->type == only) {
                text += assetLine(*asset) + "\n";
                ++count;
            }
        }
        return McpToolResult::text(std::to_string(count) + (count == 1 ? " asset" : " assets") +
                                   (count == 0 ? "." : ":\n" + text));
    };
    return tool;
}

// Checks path, kind and size before the file is read into memory, then loads the project, imports
// and commits. The refusals throw before commit() is called, so they write nothing to the project
// file.
McpTool importAsset(McpWorkspace& workspace) {
    McpTool tool{"import_asset", "Import asset",
                 "Imports a file (image, audio, font, script, JSON, texture atlas) from an absolute path into the "
                 "project, as the asset browser does. Answers with the new asset ids.",
                 objectSchema({{"path", property("string", "Absolute path of the file to import.")},
                               {"folderId", property("string", "Id of the asset folder; the root when left out.")}},
                              {"path"})};
    tool.call = [&workspace](const Json& arguments) {
        const fs::path path(arguments["path"].get<std::string>());
        // A relative path would depend on this process's working directory, which the caller may
        // not know.
        if (!path.is_absolute()) {
            throw McpToolError("Give the file's absolute path, not " + path.string() + ".");
        }
        std::error_code error;
        if (!fs::is_regular_file(path, error)) {
            throw McpToolError("There is no file at " + path.string() + ".");
        }
        if (fs::file_size(path, error) > kMaxAssetBytes) {
            throw McpToolError(path.filename().string() + " exceeds the 64 MB asset limit");
        }
        // Only the last part of the path is passed to the importer as the name, and the MIME type
        // comes from that name, not from the content.
        const std::string name = path.filename().string();
        const AssetFile file{name, std::string(mimeTypeForFileName(name)), readFile(path)};
        const ProjectPtr project = workspace.file().load();
        const std::optional<std::string> folderId = requireFolder(*project, arguments);
        ScriptCompiling compiling{workspace.compiler(), std::nullopt};
        // The lambda refers to compiling instead of passing it by value, so the result in last is
        // still there after the import and not lost in a copy.
        const AssetImportResult imported = importAssets(project, std::span(&file, 1), folderId,
                                                        [&compiling](AssetData asset) { return compiling(asset); });
        workspace.file().commit(requireEdit(imported));
        std::string text = "Imported " + name + ":\n";
        for (const auto& asset : imported.assets) {
            text += assetLine(*asset) + "\n";
        }
        // Set only if the importer ran the callback, so an import without a compiled script adds
        // no diagnostics.
        if (compiling.last) {
            text += diagnosticsText(*compiling.last);
        }
        return McpToolResult::text(text);
    };
    return tool;
}

McpTool deleteAssetTool(McpWorkspace& workspace) {
    McpTool tool{"delete_asset", "Delete asset",
                 "Deletes an asset and clears every reference to it (sprites, colliders, audio sources, tilemaps, "
                 "scripts, animations); the sprite frames of a deleted image go with it.",
                 objectSchema({{"assetId", property("string", "Id of the asset.")}}, {"assetId"})};
    tool.call = [&workspace](const Json& arguments) {
        const ProjectPtr project = workspace.file().load();
        const AssetData& asset = requireAsset(*project, arguments["assetId"]);
        const std::string name = asset.name;
        // requireEdit() is evaluated before commit(), so a refused deletion is reported and
        // nothing is written.
        workspace.file().commit(requireEdit(deleteAsset(project, asset.id)));
        return McpToolResult::text("Deleted " + name + " (" + arguments["assetId"].get<std::string>() + ").");
    };
    return tool;
}

// Goes through the importer with an in-memory file, so a new script takes the same path as an
// imported one, including the compile callback.
McpTool createScript(McpWorkspace& workspace) {
    Json templates = Json::array();
    for (const auto& entry : scripts::scriptTemplates()) {
        templates.push_back(std::string(entry.id));
    }
    McpTool tool{
        "create_script", "Create script",
        "Creates a TypeScript script asset and compiles it at once; the answer gives its id and every diagnostic with "
        "line and column. A script imports from \"@engine/runtime\" and default-exports a class extending Script with "
        "hooks such as start() and update(delta) (read the zantu://api resources). Attach it to an entity with "
        "add_component type Script, fields {scriptAssetId}.",
        objectSchema({{"name", property("string", "The script's name, such as Player (\".ts\" is added).")},
                      {"source", property("string", "The TypeScript source; a template's source when left out.")},
                      {"template",
                       {{"type", "string"},
                        {"enum", std::move(templates)},
                        {"description", "The template to start from when no source is given."}}},
                      {"folderId", property("string", "Id of the asset folder; the root when left out.")}},
                     {"name"})};
    tool.call = [&workspace](const Json& arguments) {
        // newScript() supplies the file name and the starting source; a source argument then
        // replaces that text, whichever template was chosen.
        scripts::NewScript script = scripts::newScript(arguments["name"].get<std::string>(),
                                                       arguments.value("template", std::string("basic-script")));
        if (arguments.contains("source")) {
            script.sourceText = arguments["source"].get<std::string>();
            requireSourceSize(script.sourceText);
        }
        const ProjectPtr project = workspace.file().load();
        // The check compares the finished file name, case-sensitively, and only among scripts: an
        // image with the same name does not block it.
        const bool taken = std::any_of(project->assets.begin(), project->assets.end(), [&](const AssetPtr& asset) {
            return asset->type == "script" && asset->name == script.fileName;
        });
        if (taken) {
            throw McpToolError("A script named " + script.fileName + " exists already; change it with update_script.");
        }
        const AssetFile file{script.fileName, std::string(mimeTypeForFileName(script.fileName)), script.sourceText};
        const std::optional<std::string> folderId = requireFolder(*project, arguments);
        ScriptCompiling compiling{workspace.compiler(), std::nullopt};
        const AssetImportResult imported = importAssets(project, std::span(&file, 1), folderId,
                                                        [&compiling](AssetData asset) { return compiling(asset); });
        workspace.file().commit(requireEdit(imported));
        if (imported.assets.empty() || !compiling.last) {
            throw McpToolError("The script could not be created.");
        }
        return McpToolResult::text("Created script " + script.fileName + " with id " + imported.assets.front()->id +
                                   ".\n" + diagnosticsText(*compiling.last));
    };
    return tool;
}

// Edits a copy of the asset, compiles it and swaps it into the project. Reported compile errors do
// not stop the commit; they are listed in the answer.
McpTool updateScript(McpWorkspace& workspace) {
    McpTool tool{"update_script", "Edit script",
                 "Replaces a script's source and compiles it at once; the answer lists every diagnostic with line and "
                 "column. The source is kept even when it has errors, as in the editor.",
                 objectSchema({{"assetId", property("string", "Id of the script asset.")},
                               {"source", property("string", "The complete new TypeScript source.")}},
                              {"assetId", "source"})};
    tool.call = [&workspace](const Json& arguments) {
        const ProjectPtr project = workspace.file().load();
        const AssetData& asset = requireAsset(*project, arguments["assetId"]);
        if (asset.type != "script") {
            throw McpToolError(asset.name + " is a " + asset.type + " asset, not a script.");
        }
        const std::string source = arguments["source"].get<std::string>();
        requireSourceSize(source);
        AssetData edited = asset;
        // sourceText, src and size describe the same content and are set together; a change to one
        // alone would leave the asset contradicting itself.
        edited.sourceText = SharedText(source);
        edited.src = SharedText(makeDataUrl(asset.mimeType.empty() ? "text/plain" : asset.mimeType, source));
        // Counted in bytes of the source, not in the length of the data URL.
        edited.size = static_cast<double>(source.size());
        ScriptCompiling compiling{workspace.compiler(), std::nullopt};
        AssetData compiled = compiling(std::move(edited));
        // Builds on the project loaded above; asset still points into that older project, which
        // the local pointer keeps alive for the answer below.
        workspace.file().commit(withAsset(*project, std::make_shared<const AssetData>(std::move(compiled))));
        // last is certain to be set here, since compiling was called directly above, without a
        // condition.
        return McpToolResult::text("Saved " + asset.name + ".\n" + diagnosticsText(*compiling.last));
    };
    return tool;
}

McpTool getScript(McpWorkspace& workspace) {
    McpTool tool{"get_script",
                 "Read script",
                 "Gives a script's TypeScript source and its stored diagnostics.",
                 objectSchema({{"assetId", property("string", "Id of the script asset.")}}, {"assetId"}),
                 {},
                 true};
    // Reads only: the diagnostics are those stored with the asset, and nothing is compiled again.
    tool.call = [&workspace](const Json& arguments) {
        const ProjectPtr project = workspace.file().load();
        const AssetData& asset = requireAsset(*project, arguments["assetId"]);
        if (asset.type != "script") {
            throw McpToolError(asset.name + " is a " + asset.type + " asset, not a script.");
        }
        std::string text =
            asset.name + ":\n" + (asset.sourceText ? asset.sourceText->str() : "(no source text)") + "\n";
        if (asset.diagnostics && !asset.diagnostics->empty()) {
            text += "\nDiagnostics:\n";
            for (const auto& message : *asset.diagnostics) {
                text += "- " + message + "\n";
            }
        }
        return McpToolResult::text(text);
    };
    return tool;
}

} // namespace

// Each tool keeps a reference to workspace in its call, so workspace must outlive the returned
// tools.
std::vector<McpTool> assetTools(McpWorkspace& workspace) {
    return {listAssets(workspace),   importAsset(workspace),  deleteAssetTool(workspace),
            createScript(workspace), updateScript(workspace), getScript(workspace)};
}

} // namespace zantu::mcp
