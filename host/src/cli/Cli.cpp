/*
 * Chooses what the program does from its first argument. One table of subcommands feeds both the
 * help text and the dispatch, so an entry added there shows up in both. Subcommands, version and
 * help end in a check that their output was really written, which can turn a success into a
 * failure. When nothing matches, the editor starts with the untouched command line and its status
 * is returned directly.
 */
#include "cli/Cli.h"

#include "cli/BuildCommand.h"
#include "cli/CompileCommand.h"
#include "cli/Editor.h"
#include "cli/McpCommand.h"
#include "cli/PlayCommand.h"
#include "cli/ProjectCommands.h"
#include "cli/RenderCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace zantu::cli {

namespace {

constexpr std::string_view kVersionLine = "Zantu 0.5.0";

/// Ends a command's output: what it printed must have reached standard output (a full disk, a closed pipe or
/// /dev/full lose it), else the command fails with a message whatever it returned.
int finishStandardOutput(int status) {
    // By default std::cout writes through the C stream, so it is flushed first and the fflush
    // below hands everything to the system.
    std::cout.flush();
    // A write that failed earlier left its reason in errno; a failing flush now gives its own.
    const bool failedBefore = std::ferror(stdout) != 0 || !std::cout.good();
    // Saved before errno is cleared, since it may hold the only trace of an earlier failed write.
    const int earlier = errno;
    // Cleared so that a non-zero value after fflush can only come from that call.
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    if (!flushed || failedBefore) {
        const int error = !flushed && errno != 0 ? errno : earlier;
        std::cerr << "Could not write to standard output: " << (error != 0 ? std::strerror(error) : "write failed")
                  << '\n';
        // A command's own failure status is kept: 3 stays 3, while 0 becomes 1.
        return status == 0 ? 1 : status;
    }
    return status;
}

void printHelp(std::ostream& out) {
    out << kVersionLine << ": a desktop editor and engine for 2D games.\n\n"
        << "Usage:\n"
        << "  zantu [FILE.zantu]        open the editor (with that project)\n"
        << "  zantu --no-desktop        open the editor without the desktop host\n"
        << "  zantu --version           print the version\n"
        << "  zantu --help              print this help\n";
    for (const auto& command : subcommands()) {
        std::string line = "  zantu " + std::string(command.usage);
        // Summaries start at column 28, in line with the fixed lines above. "  zantu check FILE"
        // has 18 characters and gets 10 spaces; a usage that reaches 28 puts its summary on the
        // next line, indented by the same width. The strict comparison leaves at least one space
        // between the two.
        if (line.size() < 28) {
            line.resize(28, ' ');
        } else {
            line += "\n" + std::string(28, ' ');
        }
        out << line << command.summary << '\n';
    }
}

} // namespace

const std::vector<Subcommand>& subcommands() {
    // Built on the first call and shared afterwards, so the returned reference stays valid. The
    // string views point at literals. Handlers that take a vector get a copy of the span's
    // arguments.
    static const std::vector<Subcommand> all = {
        {"check", "check FILE", "check that a project file opens; print a summary or the first error",
         [](std::span<const std::string> args) { return runCheck(args, std::cout, std::cerr); }},
        {"normalize", "normalize FILE", "print a project file as the editor holds it after opening",
         [](std::span<const std::string> args) { return runNormalize(args, std::cout, std::cerr); }},
        {"play",
         "play --headless FILE [--frames N] [--scene ID] [--dump OUT.json] [--input EVENTS.json] [--heap-limit MB]",
         "play a project without a window at fixed 1/60 s frames, printing the runtime's messages; exits 3 when an "
         "error was reported (a script threw, ran out of time or memory)",
         [](std::span<const std::string> args) {
             return runPlayCommand(std::vector<std::string>(args.begin(), args.end()), std::cout, std::cerr);
         }},
        {"compile", "compile FILE", "compile every script of a project; print each one's diagnostics or ok",
         [](std::span<const std::string> args) {
             return runCompileCommand(std::vector<std::string>(args.begin(), args.end()), std::cout, std::cerr);
         }},
        {"render", "render FILE --out OUT.png [--frames N] [--size WxH]",
         "draw a project's active scene as the game sees it into a PNG, without a window; with --frames the whole "
         "game (scripts, physics, animation, UI) plays that many frames first",
         [](std::span<const std::string> args) {
             return runRenderCommand(std::vector<std::string>(args.begin(), args.end()), std::cout, std::cerr);
         }},
        {"build", "build FILE --target T --out DIR [--app-name N] [--width W --height H] [--fullscreen]",
         "build a project into a game folder (linux builds a portable game); print the build result as JSON",
         [](std::span<const std::string> args) {
             return runBuildCommand(std::vector<std::string>(args.begin(), args.end()), std::cout, std::cerr);
         }},
        {"mcp", "mcp --project FILE",
         "serve a project file to an AI assistant over the Model Context Protocol (standard input and output)",
         [](std::span<const std::string> args) {
             // No output stream is passed, because runMcpCommand takes over standard output for
             // the protocol itself.
             return runMcpCommand(std::vector<std::string>(args.begin(), args.end()), std::cerr);
         }},
        {"new", "new TEMPLATE PATH", "create a project (empty, platformer, topdown) at PATH",
         [](std::span<const std::string> args) { return runNew(args, std::cout, std::cerr); }},
    };
    return all;
}

int run(int argc, char** argv) {
    // Skips the program's own name, so the first element is the first word the user typed.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty()) {
        const std::string& first = args.front();
        if (first == "--version" || first == "-v") {
            std::cout << kVersionLine << '\n';
            return finishStandardOutput(0);
        }
        if (first == "--help" || first == "-h") {
            printHelp(std::cout);
            return finishStandardOutput(0);
        }
        for (const auto& command : subcommands()) {
            if (first == command.name) {
                // The handler sees just what follows the name: `check a.zantu` passes one
                // argument. The span points into `args`, which lives until the handler returns.
                return finishStandardOutput(command.run(std::span<const std::string>(args).subspan(1)));
            }
        }
        // Catches a mistyped option before it reaches the editor. A lone "-" and `--no-desktop`
        // pass, as does a project path. Later arguments are not looked at here.
        if (first.size() > 1 && first[0] == '-' && first != "--no-desktop") {
            std::cerr << "Unknown option " << first << ". Run zantu --help for the list of commands.\n";
            return 2;
        }
    }
    return runEditor(argc, argv);
}

} // namespace zantu::cli
