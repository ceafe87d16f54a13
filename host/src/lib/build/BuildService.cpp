#include "lib/build/BuildService.h"

#include "lib/build/buildNames.h"
#include "lib/build/linuxBundle.h"
#include "lib/commands/HostCommands.h"
#include "lib/files/messages.h"
#include "shared/utils/runtimeViewport.h"

#include <QLibraryInfo>

#include <array>
#include <limits>
#include <stdexcept>
#include <system_error>

namespace zantu::host {
namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& message) {
    throw std::runtime_error(message);
}

void createFolders(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        fail("Could not create the folder " + folder.string() + ": " + error.message());
    }
}

bool isTrue(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

std::string displayName(const Json& asset) {
    return textField(asset, "name").value_or("asset");
}

bool isScript(const Json& asset) {
    const auto type = asset.find("type");
    return type != asset.end() && type->is_string() && *type == "script";
}

/// Names a folder entry of the build already uses; a program of the same name would collide with it.
bool isReservedEntryName(const std::string& name) {
    static constexpr std::array<std::string_view, 4> reserved = {"game", "lib", "plugins", "qt.conf"};
    for (const std::string_view entry : reserved) {
        if (name == entry) {
            return true;
        }
    }
    return false;
}

bool isMarked(const fs::path& folder) {
    std::error_code ignored;
    return fs::is_regular_file(fs::symlink_status(folder / buildMessages::kMarkerFile, ignored));
}

/// Removes a build folder of ours with its marker last, so a removal that stops part-way leaves a folder the next
/// build still recognises as its own and can finish removing.
void removeBuildFolder(const fs::path& folder) {
    std::error_code error;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->path().filename() != buildMessages::kMarkerFile) {
            entries.push_back(it->path());
        }
    }
    for (const fs::path& entry : entries) {
        if (!error) {
            fs::remove_all(entry, error);
        }
    }
    if (!error) {
        fs::remove_all(folder, error);
    }
    if (error) {
        fail("Could not remove the previous build " + folder.string() + ": " + error.message());
    }
}

/// Removes what a build that stopped part-way left beside the output: folders only when they carry the marker.
void removeLeftover(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (!fs::exists(status)) {
        return;
    }
    if (fs::is_directory(status)) {
        if (!isMarked(path)) {
            fail("Refusing to overwrite an unmanaged directory: " + path.string());
        }
        removeBuildFolder(path);
        return;
    }
    fs::remove(path, error);
    if (error) {
        fail("Could not remove " + path.string() + " left by an earlier build: " + error.message());
    }
}

/// The longest build slug: the folder, archive and staging names made from it stay well inside a file name's
/// 255 bytes.
constexpr std::size_t kMaxSlugLength = 200;

} // namespace

BuildEnvironment BuildEnvironment::forCurrentProcess() {
    BuildEnvironment environment;
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        environment.program = self;
    }
    const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath);
    if (!plugins.isEmpty()) {
        environment.qtPluginFolder = fs::path(plugins.toStdString());
    }
    environment.variable = processEnvironment();
    return environment;
}

void checkProjectBuildable(const Json& project) {
    const auto assets = project.find("assets");
    if (assets == project.end() || !assets->is_array()) {
        return; // the export reports a missing asset list
    }
    for (const Json& asset : *assets) {
        if (!asset.is_object()) {
            continue; // the export reports it as invalid metadata
        }
        const std::string name = displayName(asset);
        if (isTrue(asset, "missing")) {
            fail("Cannot build while asset source files are missing: " + name);
        }
        if (!isScript(asset)) {
            continue;
        }
        if (isTrue(asset, "sourceChanged")) {
            fail("Cannot build script changed outside the editor: " + name + ". Reimport and save the project first.");
        }
        const auto compiled = textField(asset, "compiledSource");
        const auto diagnostics = asset.find("diagnostics");
        const bool clean = diagnostics == asset.end() || (diagnostics->is_array() && diagnostics->empty());
        if (!compiled || compiled->empty() || !clean) {
            fail("Cannot build while script has errors: " + name);
        }
    }
}

ExportedProject exportProject(const Json& project, const fs::path& gameFolder) {
    checkProjectBuildable(project);
    ExportedProject exported{project, 0};
    Json& assets = exported.project["assets"];
    if (!assets.is_array()) {
        fail(messages::kAssetsMissing);
    }
    const fs::path assetFolder = gameFolder / "assets" / "game";
    createFolders(assetFolder);
    for (Json& asset : assets) {
        const bool script = asset.is_object() && isScript(asset);
        const std::optional<std::string> content = script ? std::nullopt : contentForWriting(asset);
        if (!asset.is_object()) {
            fail(messages::kInvalidAssetMetadata);
        }
        for (const char* key : {"sourcePath", "sourceModifiedAt", "sourceChanged", "missing"}) {
            asset.erase(key);
        }
        if (script) {
            // The game runs the compiled code; the source and its diagnostics stay with the editor.
            asset["src"] = "";
            for (const char* key : {"sourceText", "sourceMap", "diagnostics"}) {
                asset.erase(key);
            }
        } else if (content) {
            const std::string fileName = assetFileName(asset);
            writeFileInPlace(assetFolder / fileName, *content);
            asset["src"] = "./assets/game/" + fileName;
        } else if (const auto src = textField(asset, "src"); src && !src->empty() && !src->starts_with("data:")) {
            // The game only loads files inside its own folder; a build whose game would refuse to start is no build.
            fail("Cannot build while asset content is not in the project: " + displayName(asset) + " (" + *src + ")");
        }
    }
    exported.assetCount = assets.size();
    return exported;
}

BuildService::BuildService(HostPaths paths, ProjectCheck check, BuildEnvironment environment)
    : m_paths(std::move(paths)), m_check(std::move(check)), m_environment(std::move(environment)) {
    if (!m_environment.variable) {
        m_environment.variable = processEnvironment();
    }
}

void BuildService::registerCommands(HostCommands& commands) const {
    commands.setHandler("build_project",
                        [service = *this](Json arguments) { return service.build(std::move(arguments["request"])); });
}

Json BuildService::build(Json request) const {
    const Json* options = nullptr;
    if (request.is_object()) {
        const auto found = request.find("options");
        if (found != request.end() && found->is_object()) {
            options = &*found;
        }
    }
    const Json target = options != nullptr ? options->value("target", Json()) : Json();
    // Refused before anything is written: a Linux program in a folder named for another system is a broken build.
    if (target == "macos") {
        fail(buildMessages::kMacosRefused);
    }
    if (target == "windows") {
        fail(buildMessages::kWindowsRefused);
    }
    if (options != nullptr && (options->contains("width") || options->contains("height"))) {
        // A size no window or texture can have would only fail in the player's hands, with a huge allocation.
        const Json width = options->value("width", Json());
        const Json height = options->value("height", Json());
        const auto side = [](const Json& value) {
            return value.is_number() ? value.get<double>() : std::numeric_limits<double>::quiet_NaN();
        };
        if (const auto problem = viewportSizeProblem(side(width), side(height))) {
            fail(*problem);
        }
    }
    if (target == "linux") {
        return buildLinux(std::move(request));
    }
    return runBuilderSidecar(request, m_paths.requireLocalData(), m_paths.resources,
                             findScriptRuntime(m_environment.variable));
}

std::size_t BuildService::assembleLinuxGame(const Json& project, const Json& options, const fs::path& folder,
                                            const std::string& programName) const {
    const fs::path gameFolder = folder / "game";
    createFolders(gameFolder);
    const ExportedProject exported = exportProject(project, gameFolder);
    writeFileInPlace(gameFolder / "project.json", writeJson(exported.project));
    Json config = options;
    config.erase("outputDirectory");
    config["portable"] = true;
    writeFileInPlace(gameFolder / "build-config.json", writeJson(config));

    const fs::path program = folder / programName;
    std::error_code error;
    fs::copy_file(m_environment.program, program, error);
    if (error) {
        fail("Could not copy the program " + m_environment.program.string() + " to " + program.string() + ": " +
             error.message());
    }
    fs::permissions(program,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                        fs::perms::others_exec,
                    error);
    stripDebugInfo(program);
    bundleLinuxLibraries(m_environment.program, program, folder, m_environment.qtPluginFolder);
    return exported.assetCount;
}

Json BuildService::buildLinux(Json request) const {
    if (!request.contains("project")) {
        fail(buildMessages::kProjectMissing);
    }
    const Json& project = request["project"];
    m_check(project);
    Json& options = request["options"];
    const auto outputText = textField(options, "outputDirectory");
    if (!outputText || isBlankText(*outputText)) {
        fail(buildMessages::kChooseOutput);
    }
    // Before anything is written: a build that cannot finish must not replace the previous one with a half-made
    // folder.
    checkProjectBuildable(project);
    requireLinuxBuildTools();
    if (m_environment.program.empty()) {
        fail("The running program's executable could not be determined, so it cannot be copied into the build.");
    }

    const std::string gameName = buildGameName(options, project);
    const std::string slug = buildSlug(gameName);
    if (slug.size() > kMaxSlugLength) {
        fail("The game name is too long for a file name: use at most " + std::to_string(kMaxSlugLength) +
             " letters and digits.");
    }

    const fs::path output(*outputText);
    std::error_code error;
    if (!fs::exists(output, error)) {
        createFolders(output);
    } else if (!fs::is_directory(output, error)) {
        fail("Build output path is not a directory: " + *outputText);
    }

    const fs::path folder = output / (slug + "-linux");
    const fs::path archive = output / (slug + "-linux.tar.gz");
    if (fs::is_directory(fs::symlink_status(archive, error))) {
        fail("Refusing to overwrite an unmanaged directory: " + archive.string());
    }
    if (fs::exists(fs::symlink_status(folder, error)) && !isMarked(folder)) {
        fail("Refusing to overwrite an unmanaged directory: " + folder.string());
    }

    // The new game and its archive are made beside the previous build under hidden names; the previous build is
    // moved aside only once both are complete, and put back when the new one cannot take its place. So a failed
    // build leaves the last good folder and archive as they were, and never a folder and an archive of different
    // builds. What an interrupted build left under these names is ours (folders carry the marker) and goes first.
    const fs::path staging = output / ("." + slug + "-linux.partial");
    const fs::path previous = output / ("." + slug + "-linux.previous");
    const fs::path newArchive = output / ("." + slug + "-linux.tar.gz.new");
    for (const fs::path& leftover : {staging, previous, newArchive}) {
        removeLeftover(leftover);
    }
    std::string programName = executableBaseName(gameName);
    if (isReservedEntryName(programName)) {
        programName += "-game";
    }
    const auto discardNew = [&] {
        std::error_code ignored;
        fs::remove_all(staging, ignored);
        fs::remove(newArchive, ignored);
    };
    std::size_t assetCount = 0;
    try {
        createFolders(staging);
        writeFileInPlace(staging / buildMessages::kMarkerFile, buildMessages::kMarkerText);
        assetCount = assembleLinuxGame(project, options, staging, programName);
        writeTarGz(staging, newArchive, folder.filename().string());
    } catch (...) {
        discardNew();
        throw;
    }

    const bool hadPrevious = fs::exists(fs::symlink_status(folder, error));
    if (hadPrevious) {
        fs::rename(folder, previous, error);
        if (error) {
            discardNew();
            fail("Could not move the previous build " + folder.string() + " aside: " + error.message());
        }
    }
    const auto restorePrevious = [&](const std::string& message) {
        std::error_code ignored;
        if (hadPrevious) {
            fs::rename(previous, folder, ignored);
        }
        discardNew();
        fail(message);
    };
    fs::rename(staging, folder, error);
    if (error) {
        restorePrevious("Could not move the new build to " + folder.string() + ": " + error.message());
    }
    fs::rename(newArchive, archive, error);
    if (error) {
        const std::string message = "Could not write " + archive.string() + ": " + error.message();
        std::error_code ignored;
        fs::rename(folder, staging, ignored);
        restorePrevious(message);
    }
    if (hadPrevious) {
        // The new build is complete and in place; a previous one that cannot be removed now still carries its
        // marker, and the next build removes it.
        try {
            removeBuildFolder(previous);
        } catch (const std::exception&) {
        }
    }
    const fs::path program = folder / programName;

    return Json{{"target", "linux"},
                {"outputPath", folder.string()},
                {"includedAssetCount", assetCount},
                {"artifactPaths", Json::array({program.string(), archive.string()})}};
}

} // namespace zantu::host
