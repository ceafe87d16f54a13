/*
 * Turns the arguments of a build command into a JSON request, hands it to the build service and
 * prints what the service returns. Parsing ends before the project is opened, and yields either
 * filled-in arguments or the text of a complaint. The project is loaded before the options are put
 * together, because its settings supply a width or height the user left out.
 */
#include "cli/BuildCommand.h"

#include "cli/ProjectCommands.h"
#include "lib/build/BuildService.h"
#include "shared/types/project.h"

#include <QCoreApplication>

#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <variant>

namespace zantu::cli {

namespace {

constexpr std::string_view kUsage = "Usage: zantu build FILE --target T --out DIR [--app-name N] "
                                    "[--width W --height H] [--fullscreen]";

struct BuildArguments {
    std::string file;
    std::string target;
    std::string out;
    std::string appName;
    std::optional<int> width;
    std::optional<int> height;
    bool fullscreen = false;
};

// Walks the arguments once, so options may stand before or after the file. A repeated option
// overwrites the earlier value, and the first problem met ends the parse.
std::variant<BuildArguments, std::string> parseArguments(const std::vector<std::string>& args) {
    BuildArguments parsed;
    bool haveFile = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--fullscreen") {
            parsed.fullscreen = true;
            continue;
        }
        if (arg == "--target" || arg == "--out" || arg == "--app-name" || arg == "--width" || arg == "--height") {
            if (i + 1 >= args.size()) {
                return arg + " needs a value.";
            }
            // Takes the next argument as the value whatever it looks like: `--out --fullscreen`
            // names a folder "--fullscreen" and leaves the flag unset. `arg` still refers to the
            // option's name after `i` moves on.
            const std::string& value = args[++i];
            if (arg == "--target") {
                parsed.target = value;
            } else if (arg == "--out") {
                parsed.out = value;
            } else if (arg == "--app-name") {
                parsed.appName = value;
            } else {
                int number = 0;
                if (!parseWholeNumber(value, number) || number < 1) {
                    return arg + " takes a whole number of pixels, not " + value + ".";
                }
                (arg == "--width" ? parsed.width : parsed.height) = number;
            }
            continue;
        }
        if (arg.starts_with("--") || haveFile) {
            return "Unexpected argument " + arg + ".";
        }
        parsed.file = arg;
        haveFile = true;
    }
    if (!haveFile) {
        return "Name the project file to build.";
    }
    // Just the presence of a target is checked here; the name itself goes into the request as
    // typed.
    if (parsed.target.empty()) {
        return "Name the target with --target (web, windows, macos, linux or android).";
    }
    if (parsed.out.empty()) {
        return "Name the output folder with --out.";
    }
    return parsed;
}

/// The build options the build window would send, with the command line's choices.
Json buildOptions(const BuildArguments& arguments, const ProjectData& project) {
    // The path is made absolute against the current directory. Width and height fall back
    // separately: `--width 800` for a 1280 by 720 project asks for 800 by 720.
    return Json{{"target", arguments.target},
                {"outputDirectory", std::filesystem::absolute(arguments.out).string()},
                {"width", arguments.width.value_or(static_cast<int>(project.settings.width))},
                {"height", arguments.height.value_or(static_cast<int>(project.settings.height))},
                {"fullscreen", arguments.fullscreen},
                {"resizable", true},
                {"appName", arguments.appName},
                {"orientation", "auto"},
                {"iconAssetId", nullptr}};
}

} // namespace

int runBuildCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const auto parsed = parseArguments(args);
    if (const auto* complaint = std::get_if<std::string>(&parsed)) {
        err << *complaint << '\n' << kUsage << '\n';
        return 2;
    }
    const BuildArguments& arguments = std::get<BuildArguments>(parsed);
    // The build runs tools as child processes and asks Qt for its folders; both want an application object.
    std::unique_ptr<QCoreApplication> application;
    // QCoreApplication keeps references to argc and argv, so they must outlive it; static storage
    // ensures that.
    static int argc = 1;
    static char name[] = "zantu";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    try {
        const ProjectPtr project = openProjectToRun(arguments.file);
        Json request{{"project", writeProject(*project)}, {"options", buildOptions(arguments, *project)}};
        const host::BuildService service(host::HostPaths::forCurrentProcess());
        // The build finishes before anything is written, so one that throws leaves `out` empty.
        out << writeJson(service.build(std::move(request)));
        return 0;
    } catch (const std::exception& error) {
        const std::string text = error.what();
        // An exception with empty text still gives the user a line to read.
        err << (text.empty() ? "Build failed" : text) << '\n';
        return 1;
    }
}

} // namespace zantu::cli
