/*
 * Hands a build to an outside script and waits for its answer, passing data through two JSON files
 * rather than through pipes. findScriptRuntime picks the program that runs the script, and
 * runBuilderSidecar checks the script, writes the request, starts the process, reads the result
 * and deletes both files. Failures travel as exceptions whose text is meant for the user. The call
 * blocks its thread for as long as the builder runs, so it does not belong on the UI thread.
 */
#include "lib/build/builderSidecar.h"

#include "lib/files/assetFiles.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace zantu::host {
namespace fs = std::filesystem;

namespace {

bool isValidUtf8(const std::string& text) {
    try {
        checkUtf8(text);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

/// The first folder of the PATH list holding a file of this name.
std::optional<std::string> findOnPath(const EnvironmentLookup& variable, const std::string& name) {
    const auto path = variable("PATH");
    if (!path) {
        return std::nullopt;
    }
    std::size_t start = 0;
    while (start <= path->size()) {
        std::size_t end = path->find(':', start);
        if (end == std::string::npos) {
            end = path->size();
        }
        // An empty entry is skipped, not read as the current folder: "/usr/bin::/bin" tries
        // /usr/bin, then /bin. At the last entry `end` is the list's size, so `start` moves past
        // it and the loop ends.
        const std::string folder = path->substr(start, end - start);
        start = end + 1;
        if (folder.empty()) {
            continue;
        }
        const fs::path candidate = fs::path(folder) / name;
        std::error_code error;
        if (fs::is_regular_file(candidate, error)) {
            return candidate.string();
        }
    }
    return std::nullopt;
}

// A failed deletion is ignored so that it cannot replace the error the caller is about to throw.
void removeQuietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

std::string qtText(const QString& text) {
    return text.toStdString();
}

} // namespace

EnvironmentLookup processEnvironment() {
    return [](const std::string& name) -> std::optional<std::string> {
        // A variable set to nothing gives an empty text rather than no value, which is why the
        // HOME lookup also tests for empty.
        const char* value = std::getenv(name.c_str());
        return value == nullptr ? std::nullopt : std::optional<std::string>(value);
    };
}

std::string findScriptRuntime(const EnvironmentLookup& variable) {
    // A path that fails the UTF-8 check counts as unset, and the search goes on to the next place.
    if (const auto bun = variable("ZANTU_BUN_PATH"); bun && isValidUtf8(*bun)) {
        return *bun;
    }
    if (const auto home = variable("HOME"); home && !home->empty()) {
        const fs::path installed = fs::path(*home) / ".bun" / "bin" / "bun";
        std::error_code error;
        if (fs::is_regular_file(installed, error)) {
            return installed.string();
        }
    }
    if (auto bun = findOnPath(variable, "bun")) {
        return *bun;
    }
    if (const auto node = variable("ZANTU_NODE_PATH"); node && isValidUtf8(*node)) {
        return *node;
    }
    if (auto node = findOnPath(variable, "node")) {
        return *node;
    }
    // With nothing found, the bare command is left to fail at the start of the process, where
    // runtimeStartFailure tells the user what to install.
    return "bun";
}

std::string runtimeStartFailure(const std::string& reason) {
    return "Could not start the Zantu build service. Install Bun (https://bun.sh) or Node.js, or set "
           "ZANTU_BUN_PATH / ZANTU_NODE_PATH to your runtime executable: " +
           reason;
}

Json runBuilderSidecar(const Json& request, const fs::path& localData, const std::optional<fs::path>& resources,
                       const std::string& runtime) {
    if (!resources) {
        throw std::runtime_error("The program's resource folder could not be determined, so its builder script "
                                 "cannot be found.");
    }
    const fs::path script = *resources / kBuilderScript;
    std::error_code error;
    if (!fs::is_regular_file(script, error)) {
        // Checked before anything is written: without the script there is nothing to run.
        const Json target =
            request.is_object() ? request.value("options", Json::object()).value("target", Json()) : Json();
        // A target of "windows" reads as "windows builds"; a request without a text target gets
        // the general wording.
        const std::string named = target.is_string() ? target.get<std::string>() + " builds" : "this build target";
        throw std::runtime_error("No builder script is installed for " + named + ": " + script.string() +
                                 " is missing. Zantu builds Linux games itself; for other targets put a builder "
                                 "script at that path. It is started as: runtime script request-file result-file "
                                 "runtime-template-folder.");
    }

    const fs::path folder = localData / "builder";
    // A folder that already exists is not an error here, so later builds reuse it.
    fs::create_directories(folder, error);
    if (error) {
        throw std::runtime_error("Could not create the folder " + folder.string() + ": " + error.message());
    }
    auto stamp =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // Builds started within the same nanosecond still get files of their own.
    while (fs::exists(folder / ("request-" + std::to_string(stamp) + ".json"), error)) {
        ++stamp;
    }
    const fs::path requestFile = folder / ("request-" + std::to_string(stamp) + ".json");
    // The result shares the request's number, so the two files of one build can be matched.
    const fs::path resultFile = folder / ("result-" + std::to_string(stamp) + ".json");
    writeFileInPlace(requestFile, writeCompactJson(request));

    QProcess process;
    // Standard input stays empty; the builder inherits the host's environment and working folder.
    process.setInputChannelMode(QProcess::ManagedInputChannel);
    // Arguments go as a list without a shell, so spaces in paths need no quoting. Their order is
    // the script's contract: request, result, template folder.
    process.start(QString::fromStdString(runtime),
                  {QString::fromStdString(script.string()), QString::fromStdString(requestFile.string()),
                   QString::fromStdString(resultFile.string()),
                   QString::fromStdString((*resources / kRuntimeTemplateFolder).string())});
    if (!process.waitForStarted(-1)) {
        // The request holds the whole project; it is of no use to anyone once the build has failed.
        removeQuietly(requestFile);
        throw std::runtime_error(runtimeStartFailure(qtText(process.errorString())));
    }
    // Closing the channel gives a builder that reads its standard input an end of file instead of
    // a wait without end.
    process.closeWriteChannel();
    // There is no time limit. QProcess goes on buffering the builder's output during the wait, so
    // a talkative builder does not stall on a full pipe.
    process.waitForFinished(-1);
    const QByteArray errorOutput = process.readAllStandardError();
    removeQuietly(requestFile);

    // A crash counts as a failure too, as the exit code means something only after a normal exit.
    // A builder that fails without a word gives an exception with an empty text.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        removeQuietly(resultFile);
        throw std::runtime_error(qtText(QString::fromUtf8(errorOutput).trimmed()));
    }
    std::string text;
    try {
        text = readAssetFile(resultFile);
    } catch (...) {
        removeQuietly(resultFile);
        throw;
    }
    // Deleted before parsing, so malformed JSON, which makes parseJson throw, leaves no file
    // behind.
    removeQuietly(resultFile);
    return parseJson(text);
}

} // namespace zantu::host
