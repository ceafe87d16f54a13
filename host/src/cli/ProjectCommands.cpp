/*
 * Runs the `check`, `normalize` and `new` commands and holds the file-opening and argument helpers
 * that other commands borrow. A project is opened by reading the document through a short-lived
 * file service and then parsing it with ProjectStorage; `new` goes the other way, building a
 * project and saving it through the same kind of service. The commands check their argument count
 * before anything else and do their work inside a try block, so an exception becomes a line on
 * `err`. Status 2 stands for a bad command line, 1 for work that failed.
 */
#include "cli/ProjectCommands.h"

#include "editor/launcher/projectTemplates.h"

#include "engine/project/ProjectStorage.h"
#include "engine/project/createProject.h"
#include "lib/commands/HostEvents.h"
#include "lib/core/DesktopState.h"
#include "lib/files/ProjectFileService.h"
#include "scripts/compiler/ScriptCompiler.h"
#include "scripts/compiler/scriptAssets.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <numeric>
#include <stdexcept>
#include <system_error>

namespace zantu::cli {

namespace fs = std::filesystem;

namespace {

/// The project file service on its own: no windows, no recent list, nothing remembered.
struct FileService {
    // Members are built in the order they are declared, so `state` and `events` must stay above
    // `service`, which is constructed from them.
    host::DesktopState state;
    host::HostEvents events;
    host::ProjectFileService service{state, events, host::HostPaths{}};
};

} // namespace

// A leading minus is accepted and a leading plus is not, so callers test the range themselves. A
// number too big for an int comes back as an error.
bool parseWholeNumber(std::string_view text, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that does not fit: for "12px" it reports no error
    // and stores 12, and only the end test turns the text down. `value` therefore counts only when
    // the result is true.
    return error == std::errc() && end == text.data() + text.size();
}

ProjectPtr openProjectFile(const std::string& path) {
    FileService files;
    // A relative path is resolved against the current working directory before the service sees
    // it.
    return ProjectStorage::parseDocument(files.service.readProjectFile(fs::absolute(path)));
}

ProjectPtr openProjectToRun(const std::string& path) {
    const ProjectPtr project = openProjectFile(path);
    // One asset with source is enough to need the compiler. A project without assets gives false
    // and is returned as loaded.
    const bool anySource = std::any_of(project->assets.begin(), project->assets.end(),
                                       [](const AssetPtr& asset) { return scripts::hasScriptSource(*asset); });
    if (!anySource) {
        return project; // no compiler to start
    }
    scripts::ScriptCompiler compiler;
    return scripts::compileProjectScripts(compiler, project, scripts::ScriptRecompile::EveryScriptWithSource);
}

void refuseToOverwriteInput(const std::string& outputPath, const std::string& inputPath) {
    // The error_code overload does not throw when a path cannot be looked up, so an output file
    // that does not exist yet passes.
    std::error_code error;
    // Links and other spellings of the same path count: the file system says whether they are one file.
    if (fs::equivalent(outputPath, inputPath, error) && !error) {
        throw std::runtime_error("The output " + outputPath + " is the input file " + inputPath +
                                 "; writing it would replace the input. Choose another output path.");
    }
}

namespace {

/// Whether a name holds a line break or another control character: a file named so cannot be listed, typed or
/// quoted safely.
bool hasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would count as below
        // 0x20. After the cast "é" (C3 A9) is allowed.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

// Prints the usage line itself, so a command only has to return 2 on false.
bool expectArguments(std::span<const std::string> args, std::size_t count, const char* usage, std::ostream& err) {
    if (args.size() == count) {
        return true;
    }
    err << "Usage: zantu " << usage << '\n';
    return false;
}

} // namespace

int runCheck(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    if (!expectArguments(args, 1, "check FILE", err)) {
        return 2;
    }
    try {
        const ProjectPtr project = openProjectFile(args[0]);
        // The running sum takes the type of the start value, so a plain 0 would add up in int.
        const std::size_t entities =
            std::accumulate(project->scenes.begin(), project->scenes.end(), std::size_t{0},
                            [](std::size_t sum, const ScenePtr& scene) { return sum + scene->entities.size(); });
        // Only exactly 1 takes the singular: one scene, three entities and no assets print as "1
        // scene, 3 entities, 0 assets".
        const auto count = [](std::size_t n, const char* one, const char* many) {
            return std::to_string(n) + " " + (n == 1 ? one : many);
        };
        out << "ok\n"
            << project->name << ": " << count(project->scenes.size(), "scene", "scenes") << ", "
            << count(entities, "entity", "entities") << ", " << count(project->assets.size(), "asset", "assets")
            << '\n';
        return 0;
    } catch (const std::exception& error) {
        err << error.what() << '\n';
        return 1;
    }
}

int runNormalize(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    if (!expectArguments(args, 1, "normalize FILE", err)) {
        return 2;
    }
    try {
        // The whole document is built before the first byte goes to `out`, so a file that fails to
        // open prints nothing there. The input file is left as it is.
        out << writeJson(writeProject(*openProjectFile(args[0])));
        return 0;
    } catch (const std::exception& error) {
        err << error.what() << '\n';
        return 1;
    }
}

int runNew(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    if (!expectArguments(args, 2, "new TEMPLATE PATH", err)) {
        return 2;
    }
    const std::string& templateId = args[0];
    const bool known = std::any_of(PROJECT_TEMPLATES.begin(), PROJECT_TEMPLATES.end(),
                                   [&](const ProjectTemplateDefinition& entry) { return entry.id == templateId; });
    if (!known) {
        // The ids are spelled out by hand here, so a change to PROJECT_TEMPLATES needs a change to
        // this text too.
        err << "Unknown template " << templateId << ". Choose one of: empty, platformer, topdown.\n";
        return 2;
    }
    try {
        if (args[1].empty()) {
            err << "Give the path of the new project file.\n";
            return 2;
        }
        if (hasControlCharacter(args[1])) {
            err << "A project path cannot contain line breaks or other control characters.\n";
            return 2;
        }
        fs::path path = fs::absolute(args[1]);
        // What the path names now, before an extension is added: "/dev/null" must not become "/dev/null.zantu".
        std::error_code statusError;
        const fs::file_status given = fs::status(path, statusError);
        // fs::status follows links, so a link to a folder counts as a folder. A missing path goes
        // on, and so does a regular file, which is left to the check made once the final name is
        // known.
        if (fs::exists(given) && !fs::is_regular_file(given)) {
            if (fs::is_directory(given)) {
                err << path.string() << " is a folder; give the path of a new project file, such as "
                    << (path / "game.zantu").string() << ".\n";
            } else {
                err << path.string() << " is not a regular file (a device, pipe or socket); give the path of a new "
                    << "project file.\n";
            }
            return 1;
        }
        // "game" becomes "game.zantu", while "game.json" keeps its own extension.
        if (!path.has_extension()) {
            path += ".zantu";
        }
        // symlink_status looks at the link itself, so a link whose target is missing also counts
        // as an existing file.
        if (fs::exists(fs::symlink_status(path))) {
            // Creating a project never replaces someone's work.
            err << "A file already exists at " << path.string() << '\n';
            return 1;
        }
        // The path is absolute by now, so even a bare file name has a parent folder to create.
        fs::create_directories(path.parent_path());
        // The same project the template chooser makes, starter scripts compiled.
        scripts::ScriptCompiler compiler;
        const ProjectPtr project =
            editor::createTemplateProject(templateId, [&compiler](const scripts::ScriptCompileInput& input) {
                return compiler.compileScriptAssetNow(input);
            });
        FileService files;
        const Json saved = files.service.save(path.string(), writeProject(*project));
        // Reports the path the service answered with, or the requested one when the answer has
        // none.
        out << "Created " << saved.value("path", path.string()) << '\n';
        return 0;
    } catch (const std::exception& error) {
        err << error.what() << '\n';
        return 1;
    }
}

} // namespace zantu::cli
