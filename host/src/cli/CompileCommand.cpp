/*
 * Compiles the script assets of one project and prints an outcome for each. All compilations are
 * requested first and their futures collected; the results are then awaited in the same order, so
 * the report follows the project's asset order whichever script finishes first. Scripts without
 * source text are set aside and listed at the end. Diagnostics go to `out`, while a bad command
 * line or an exception is told on `err`.
 */
#include "cli/CompileCommand.h"

#include "cli/ProjectCommands.h"

#include "scripts/compiler/ScriptCompiler.h"
#include "scripts/compiler/scriptAssets.h"

#include <exception>
#include <future>
#include <string_view>
#include <utility>

namespace zantu::cli {

namespace {

constexpr std::string_view kUsage = "Usage: zantu compile FILE";

/// Writes a message whose later lines (a flattened chain of reasons) are indented under the first.
void writeMessage(std::ostream& out, std::string_view message) {
    std::size_t start = 0;
    // Prints one line per pass: "a\nb" gives "a" and then "b" indented by four spaces. An empty
    // message still prints a line break.
    while (true) {
        const std::size_t end = message.find('\n', start);
        out << message.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start) << '\n';
        if (end == std::string_view::npos) {
            return;
        }
        out << "    ";
        start = end + 1;
    }
}

/// Prints one script's outcome; returns whether it compiled cleanly.
bool report(std::ostream& out, const scripts::ScriptCompileResult& result) {
    // Both conditions count: a script with compiled code but any diagnostic is not clean.
    if (result.diagnostics.empty() && result.compiledSource) {
        out << result.name << ": ok\n";
        return true;
    }
    // Without structured details there is no position to show, so the plain messages are printed
    // instead.
    if (result.compilerFailed || result.diagnosticDetails.empty()) {
        for (const auto& message : result.diagnostics) {
            out << result.name << ": error: ";
            writeMessage(out, message);
        }
        // Makes sure that a failure with no message at all still prints a line.
        if (result.diagnostics.empty()) {
            out << result.name << ": error: TypeScript compilation failed\n";
        }
        return false;
    }
    for (const auto& diagnostic : result.diagnosticDetails) {
        out << (diagnostic.file.empty() ? result.name : diagnostic.file);
        // A diagnostic without a positive line number is printed without a position.
        if (diagnostic.line > 0) {
            out << ':' << diagnostic.line << ':' << diagnostic.column;
        }
        out << ": " << diagnostic.category << ": ";
        writeMessage(out, diagnostic.message);
    }
    return false;
}

} // namespace

int runCompileCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Anything longer than "-" that starts with a dash is refused as an option.
    if (args.size() != 1 || (args[0].size() > 1 && args[0][0] == '-')) {
        err << (args.empty() ? "Which project file? Give its path." : "zantu compile takes one project file.") << '\n'
            << kUsage << '\n';
        return 2;
    }
    try {
        const ProjectPtr project = openProjectFile(args[0]);
        // Declared before the futures, so it is destroyed after them, also when an exception
        // leaves the block.
        scripts::ScriptCompiler compiler;
        std::vector<std::future<scripts::ScriptCompileResult>> pending;
        // These plain pointers stay valid because `project` holds the assets until the block ends.
        std::vector<const AssetData*> withoutSource;
        for (const auto& asset : project->assets) {
            if (asset->type != "script") {
                continue;
            }
            if (!scripts::hasScriptSource(*asset)) {
                withoutSource.push_back(asset.get());
                continue;
            }
            pending.push_back(compiler.compileScriptAsset({asset->id, asset->name, asset->sourceText->str()}));
        }
        bool clean = true;
        for (auto& result : pending) {
            // report() stands first so that it runs for every result; the other way round, &&
            // would skip the scripts after the first failure.
            clean = report(out, result.get()) && clean;
        }
        for (const AssetData* asset : withoutSource) {
            out << asset->name << ": no source text; its stored compiled code is kept\n";
        }
        if (pending.empty() && withoutSource.empty()) {
            out << "No scripts to compile.\n";
        }
        out.flush();
        // Scripts without source do not affect the status.
        return clean ? 0 : 1;
    } catch (const std::exception& error) {
        out.flush();
        err << error.what() << '\n';
        return 1;
    }
}

} // namespace zantu::cli
