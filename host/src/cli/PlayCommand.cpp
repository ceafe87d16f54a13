/*
 * Plays a project without a window and reports how it went through its output and exit status.
 * Arguments are parsed first, then the dump path is checked, the input events are read and the
 * project is opened, so mistakes show up before any frame runs. The log printer passes on the
 * runtime's messages and remembers whether one was an error, which decides the status at the end.
 * The final scene can be dumped as JSON.
 */
#include "cli/PlayCommand.h"

#include "cli/ProjectCommands.h"
#include "cli/headlessRun.h"

#include "engine/project/ProjectStorage.h"
#include "runtime/core/headlessPlay.h"
#include "shared/utils/file.h"
#include "shared/utils/json.h"

#include <exception>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <variant>

namespace zantu::cli {

namespace {

constexpr std::string_view kUsage = "Usage: zantu play --headless FILE [--frames N] [--scene ID] [--dump OUT.json] "
                                    "[--input EVENTS.json] [--heap-limit MB]";

/// The game ran to its end but reported an error (a script threw, ran out of time or memory): continuous
/// integration can tell this from a game that could not run (1) and a bad command line (2).
constexpr int kExitErrorsReported = 3;
/// The largest script heap limit accepted, in MB (1 TB).
constexpr int kMaxHeapLimitMb = 1 << 20;

// The default of 600 frames is 10 seconds of play at 60 frames a second. An empty optional means
// the option was not given; for the heap limit that differs from 0, which asks for no limit.
struct PlayArguments {
    std::string file;
    int frames = 600;
    std::optional<std::string> sceneId;
    std::optional<std::string> dumpPath;
    std::optional<std::string> inputPath;
    std::optional<std::size_t> heapLimitBytes;
};

/// Reads the command line; returns the complaint to print for a bad one.
std::variant<PlayArguments, std::string> parseArguments(const std::vector<std::string>& args) {
    PlayArguments parsed;
    bool headless = false;
    bool haveFile = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Moves `i` on to the value, so the loop does not read it again as an argument. Call it
        // once per option; at the end of the list it returns nothing and leaves `i` alone.
        const auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                return std::nullopt;
            }
            return args[++i];
        };
        if (arg == "--headless") {
            headless = true;
        } else if (arg == "--frames" || arg == "--scene" || arg == "--dump" || arg == "--input" ||
                   arg == "--heap-limit") {
            const auto given = value();
            if (!given) {
                return arg + " needs a value.";
            }
            if (arg == "--frames") {
                int frames = 0;
                // Zero frames is accepted; negative numbers are not.
                if (!parseWholeNumber(*given, frames) || frames < 0) {
                    return "--frames needs a whole number of frames, not " + *given + ".";
                }
                parsed.frames = frames;
            } else if (arg == "--heap-limit") {
                int megabytes = 0;
                if (!parseWholeNumber(*given, megabytes) || megabytes < 0 || megabytes > kMaxHeapLimitMb) {
                    return "--heap-limit needs a size in MB from 0 (no limit) to " + std::to_string(kMaxHeapLimitMb) +
                           ", not " + *given + ".";
                }
                // Widened before multiplying, because 4096 MB is already 4,294,967,296 bytes, more
                // than a 32-bit int holds.
                parsed.heapLimitBytes = static_cast<std::size_t>(megabytes) * 1024 * 1024;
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
    // Checked after the loop, so `--headless` may stand anywhere. With no arguments at all, this
    // complaint comes before the one about the missing file.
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
        // Done before anything is read or played, so a dump path that would replace the project or
        // the event file is refused while both are still intact.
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
                // Puts the path in front, so the user can tell a bad event file from a bad
                // project.
                throw std::runtime_error(*play.inputPath + ": " + error.what());
            }
        }
        const ProjectPtr project = openProjectToRun(play.file);
        // A headless game's surface is its logical viewport: pointer positions in the file are game pixels.
        std::optional<ScriptedInput> input;
        // An event file with no events still creates an input; without `--input` the pointer below
        // stays null.
        if (events) {
            input.emplace(std::move(*events), Vector2{project->settings.width, project->settings.height});
        }
        runtime::HeadlessPlayOptions options;
        options.frames = play.frames;
        options.sceneId = play.sceneId;
        // A plain pointer into `input`, which therefore has to outlive the playHeadless call.
        options.input = input ? &*input : nullptr;
        options.systems = headlessRunSystems(play.heapLimitBytes);
        HeadlessLogPrinter log(out);
        const ScenePtr scene = runtime::playHeadless(*project, options, log.sink());
        // The scene is dumped even when scripts reported errors, since the status is chosen
        // afterwards. If writing fails, the exception gives status 1 instead of 3.
        if (play.dumpPath) {
            writeFileAtomically(*play.dumpPath, writeJson(toJson(*scene)));
        }
        out.flush();
        // Asked only after the run, when the printer has seen all its messages.
        return log.errorReported() ? kExitErrorsReported : 0;
    } catch (const std::exception& error) {
        // Sends out what the game printed so far ahead of the error text.
        out.flush();
        err << error.what() << '\n';
        return 1;
    }
}

int runPlayCommand(const std::vector<std::string>& args) {
    return runPlayCommand(args, std::cout, std::cerr);
}

} // namespace zantu::cli
