#include "cli/PlayCommand.h"

#include "cli/ProjectCommands.h"

#include "engine/project/ProjectStorage.h"
#include "runtime/core/headlessPlay.h"
#include "runtime/scripting/system/ScriptSystem.h"
#include "shared/utils/file.h"
#include "shared/utils/json.h"

#include <exception>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <variant>

namespace zantu::cli {

namespace {

constexpr std::string_view kUsage =
    "Usage: zantu play --headless FILE [--frames N] [--scene ID] [--dump OUT.json] [--input EVENTS.json]";

struct PlayArguments {
    std::string file;
    int frames = 600;
    std::optional<std::string> sceneId;
    std::optional<std::string> dumpPath;
    std::optional<std::string> inputPath;
};

/// Reads the command line; returns the complaint to print for a bad one.
std::variant<PlayArguments, std::string> parseArguments(const std::vector<std::string>& args) {
    PlayArguments parsed;
    bool headless = false;
    bool haveFile = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                return std::nullopt;
            }
            return args[++i];
        };
        if (arg == "--headless") {
            headless = true;
        } else if (arg == "--frames" || arg == "--scene" || arg == "--dump" || arg == "--input") {
            const auto given = value();
            if (!given) {
                return arg + " needs a value.";
            }
            if (arg == "--frames") {
                int frames = 0;
                if (!parseWholeNumber(*given, frames) || frames < 0) {
                    return "--frames needs a whole number of frames, not " + *given + ".";
                }
                parsed.frames = frames;
            } else if (arg == "--scene") {
                parsed.sceneId = *given;
            } else if (arg == "--input") {
                parsed.inputPath = *given;
            } else {
                parsed.dumpPath = *given;
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            return "Unknown option " + arg + ".";
        } else if (!haveFile) {
            parsed.file = arg;
            haveFile = true;
        } else {
            return "Only one project file can be played, not " + arg + " as well.";
        }
    }
    if (!headless) {
        return std::string("Playing in a window is done from the editor; add --headless to play here.");
    }
    if (!haveFile) {
        return std::string("Which project file? Give its path.");
    }
    return parsed;
}

} // namespace

int runPlayCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    auto parsed = parseArguments(args);
    if (const auto* complaint = std::get_if<std::string>(&parsed)) {
        err << *complaint << '\n' << kUsage << '\n';
        return 2;
    }
    const PlayArguments& play = std::get<PlayArguments>(parsed);
    try {
        if (play.dumpPath) {
            refuseToOverwriteInput(*play.dumpPath, play.file);
            if (play.inputPath) {
                refuseToOverwriteInput(*play.dumpPath, *play.inputPath);
            }
        }
        std::optional<std::vector<ScriptedInputEvent>> events;
        if (play.inputPath) {
            // Read before the project, so a bad event file is refused before anything runs.
            try {
                events = parseInputScript(readFile(*play.inputPath));
            } catch (const std::exception& error) {
                throw std::runtime_error(*play.inputPath + ": " + error.what());
            }
        }
        const ProjectPtr project = openProjectToRun(play.file);
        // A headless game's surface is its logical viewport: pointer positions in the file are game pixels.
        std::optional<ScriptedInput> input;
        if (events) {
            input.emplace(std::move(*events), Vector2{project->settings.width, project->settings.height});
        }
        runtime::HeadlessPlayOptions options;
        options.frames = play.frames;
        options.sceneId = play.sceneId;
        options.input = input ? &*input : nullptr;
        options.systems.scripts = runtime::makeScriptSystemFactory();
        const auto log = [&out](runtime::RuntimeLogLevel level, const std::string& message,
                                const std::optional<runtime::ScriptSourceLocation>& source) {
            out << runtime::logLevelName(level) << ' ' << message << '\n';
            // Script errors say where they happened, on a line of their own so the message lines stay as logged.
            if (source && level == runtime::RuntimeLogLevel::Error && !source->file.empty()) {
                out << "    at " << source->file;
                if (source->line > 0) {
                    out << ':' << source->line << ':' << source->column;
                }
                if (source->method) {
                    out << " (" << *source->method << ')';
                }
                out << '\n';
            }
        };
        const ScenePtr scene = runtime::playHeadless(*project, options, log);
        if (play.dumpPath) {
            writeFileAtomically(*play.dumpPath, writeJson(toJson(*scene)));
        }
        out.flush();
        return 0;
    } catch (const std::exception& error) {
        out.flush();
        err << error.what() << '\n';
        return 1;
    }
}

int runPlayCommand(const std::vector<std::string>& args) {
    return runPlayCommand(args, std::cout, std::cerr);
}

} // namespace zantu::cli
