#include "lib/build/linuxBundle.h"

#include "lib/files/assetFiles.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>

#include <array>
#include <map>
#include <stdexcept>
#include <system_error>

namespace zantu::host {
namespace fs = std::filesystem;

namespace {

QString qtPath(const fs::path& path) {
    return QString::fromStdString(path.string());
}

/// Runs a tool to its end and returns its standard output; throws with its error output when it fails.
std::string runTool(const QString& program, const QStringList& arguments,
                    const std::optional<QProcessEnvironment>& environment = std::nullopt) {
    QProcess process;
    if (environment) {
        process.setProcessEnvironment(*environment);
    }
    process.start(program, arguments);
    process.closeWriteChannel();
    if (!process.waitForStarted(-1)) {
        throw std::runtime_error("Could not run " + program.toStdString() + ": " + process.errorString().toStdString());
    }
    process.waitForFinished(-1);
    const QByteArray output = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString error = QString::fromUtf8(process.readAllStandardError()).trimmed();
        throw std::runtime_error(program.toStdString() + " " + arguments.join(' ').toStdString() +
                                 " failed: " + (error.isEmpty() ? process.errorString() : error).toStdString());
    }
    return output.toStdString();
}

QString requireTool(const char* name, const char* why) {
    const QString found = QStandardPaths::findExecutable(QString::fromUtf8(name));
    if (found.isEmpty()) {
        throw std::runtime_error(std::string("The Linux build needs the program ") + name + " " + why +
                                 ", and it is not installed. Install the " + name + " package and build again.");
    }
    return found;
}

void setRunPath(const QString& patchelf, const fs::path& file, const char* runPath) {
    runTool(patchelf, {QStringLiteral("--set-rpath"), QString::fromUtf8(runPath), qtPath(file)});
}

/// The libraries an ELF file names as needed, in its own order.
std::vector<std::string> neededLibraries(const QString& patchelf, const fs::path& file) {
    std::vector<std::string> names;
    const std::string output = runTool(patchelf, {QStringLiteral("--print-needed"), qtPath(file)});
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos) {
            end = output.size();
        }
        if (end > start) {
            names.push_back(output.substr(start, end - start));
        }
        start = end + 1;
    }
    return names;
}

void copyWritable(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::create_directories(to.parent_path(), error);
    if (!error) {
        // The copy follows links: a library's file lands under the name the loader asks for.
        fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    }
    if (!error) {
        fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, error);
    }
    if (error) {
        throw std::runtime_error("Could not copy " + from.string() + " to " + to.string() + ": " + error.message());
    }
}

/// The base name of a library file without its version: "libxcb-icccm.so.4" gives "libxcb-icccm".
std::string_view stem(std::string_view name) {
    const std::size_t so = name.find(".so");
    return so == std::string_view::npos ? name : name.substr(0, so);
}

// The plugins Qt loads at run time to open windows and GL surfaces on X11.
constexpr std::array<const char*, 4> kQtPlugins = {
    "platforms/libqxcb.so",
    "xcbglintegrations/libqxcb-glx-integration.so",
    "xcbglintegrations/libqxcb-egl-integration.so",
    "platforminputcontexts/libcomposeplatforminputcontextplugin.so",
};

} // namespace

std::vector<LinkedLibrary> parseLddOutput(std::string_view output) {
    std::vector<LinkedLibrary> libraries;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string_view::npos) {
            end = output.size();
        }
        std::string_view line = output.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            line.remove_prefix(1);
        }
        if (line.empty() || line.find(".so") == std::string_view::npos) {
            continue; // "statically linked" and other remarks
        }
        LinkedLibrary library;
        const std::size_t arrow = line.find(" => ");
        std::string_view target;
        if (arrow == std::string_view::npos) {
            const std::size_t space = line.find(" (");
            library.name = std::string(line.substr(0, space));
            if (!library.name.empty() && library.name.front() == '/') {
                library.path = fs::path(library.name);
                library.name = fs::path(library.name).filename().string();
            }
        } else {
            library.name = std::string(line.substr(0, arrow));
            target = line.substr(arrow + 4);
            if (target.starts_with("not found")) {
                library.notFound = true;
            } else {
                const std::size_t space = target.find(" (");
                const std::string_view file = target.substr(0, space);
                if (!file.empty()) {
                    library.path = fs::path(std::string(file));
                }
            }
        }
        libraries.push_back(std::move(library));
    }
    return libraries;
}

std::vector<LinkedLibrary> listLinkedLibraries(const fs::path& file, const std::optional<std::string>& libraryPath) {
    std::optional<QProcessEnvironment> environment;
    if (libraryPath) {
        environment = QProcessEnvironment::systemEnvironment();
        environment->insert(QStringLiteral("LD_LIBRARY_PATH"), QString::fromStdString(*libraryPath));
    }
    const QString ldd = requireTool("ldd", "to find the libraries the game needs");
    return parseLddOutput(runTool(ldd, {qtPath(file)}, environment));
}

std::vector<std::string> listNeededLibraries(const fs::path& file) {
    return neededLibraries(requireTool("patchelf", "to read which libraries the game needs"), file);
}

bool isSystemLibrary(std::string_view name) {
    if (name.starts_with("ld-linux") || name.starts_with("linux-vdso") || name.starts_with("linux-gate")) {
        return true;
    }
    const std::string_view base = stem(name);
    // The xcb utility libraries come from their own packages that many desktops lack; the game ships them.
    static constexpr std::array<std::string_view, 7> xcbUtilities = {
        "libxcb-icccm", "libxcb-image",  "libxcb-keysyms", "libxcb-render-util",
        "libxcb-util",  "libxcb-cursor", "libxcb-ewmh"};
    for (const std::string_view utility : xcbUtilities) {
        if (base == utility) {
            return false;
        }
    }
    static constexpr std::array<std::string_view, 37> exact = {
        // C library, loader and C++ runtime
        "libc", "libm", "libdl", "libpthread", "librt", "libresolv", "libutil", "libanl", "libnsl", "libmvec",
        "libcrypt", "libstdc++", "libgcc_s", "libatomic",
        // graphics
        "libGL", "libGLX", "libGLdispatch", "libOpenGL", "libEGL", "libGLESv1_CM", "libGLESv2", "libgbm", "libvulkan",
        "libglapi",
        // sound
        "libasound", "libpulse", "libpulse-simple", "libjack", "libpipewire-0.3",
        // window system core
        "libxcb", "libxshmfence", "libxkbcommon", "libxkbcommon-x11",
        // desktop session: these must match the running system's services and configuration
        "libfontconfig", "libdbus-1", "libudev", "libsystemd"};
    for (const std::string_view system : exact) {
        if (base == system) {
            return true;
        }
    }
    // X11 client libraries, the xcb extension libraries of libxcb itself, Wayland, and the kernel's DRM.
    // PulseAudio's private library is versioned with the system's client library.
    return base.starts_with("libX") || base.starts_with("libxcb-") || base.starts_with("libwayland-") ||
           base.starts_with("libdrm") || base.starts_with("libpulsecommon");
}

BundleReport bundleLinuxLibraries(const fs::path& original, const fs::path& program, const fs::path& folder,
                                  const std::optional<fs::path>& qtPluginFolder) {
    const QString patchelf = requireTool("patchelf", "to make the game load its libraries from its own folder");
    BundleReport report;
    // Where the loader finds each library for this program, and for each plugin.
    std::map<std::string, LinkedLibrary> located;
    const auto locate = [&located](const fs::path& file) {
        for (LinkedLibrary& library : listLinkedLibraries(file)) {
            located.emplace(library.name, std::move(library));
        }
    };
    // Name to file of every library to ship: what the program and its plugins need, then what those need in
    // turn. A system library's own dependencies come with it from the system, so the walk stops there.
    std::map<std::string, fs::path> needed;
    const auto collect = [&](const fs::path& file) {
        std::vector<std::pair<std::string, fs::path>> pending; // name, the file that needs it
        for (std::string& name : neededLibraries(patchelf, file)) {
            pending.emplace_back(std::move(name), file);
        }
        while (!pending.empty()) {
            auto [name, user] = std::move(pending.back());
            pending.pop_back();
            if (isSystemLibrary(name) || needed.contains(name)) {
                continue;
            }
            const auto found = located.find(name);
            if (found == located.end() || found->second.notFound || !found->second.path) {
                throw std::runtime_error("The program needs the library " + name + " (for " + user.filename().string() +
                                         "), which this machine does not have.");
            }
            const fs::path source = *found->second.path;
            needed.emplace(name, source);
            for (std::string& next : neededLibraries(patchelf, source)) {
                pending.emplace_back(std::move(next), source);
            }
        }
    };
    locate(original);
    collect(original);

    std::vector<std::pair<fs::path, fs::path>> plugins; // source, copy
    const bool usesQtGui = needed.contains("libQt6Gui.so.6");
    if (usesQtGui && qtPluginFolder) {
        for (const char* relative : kQtPlugins) {
            const fs::path source = *qtPluginFolder / relative;
            std::error_code error;
            if (fs::is_regular_file(source, error)) {
                locate(source);
                collect(source);
                plugins.emplace_back(source, folder / "plugins" / relative);
                report.plugins.emplace_back(relative);
            }
        }
    }

    for (const auto& [name, source] : needed) {
        const fs::path copy = folder / "lib" / name;
        copyWritable(source, copy);
        setRunPath(patchelf, copy, "$ORIGIN");
        report.libraries.push_back(name);
    }
    for (const auto& [source, copy] : plugins) {
        copyWritable(source, copy);
        setRunPath(patchelf, copy, "$ORIGIN/../../lib");
    }
    if (!plugins.empty()) {
        // Qt reads qt.conf beside the program; without it, it would look for plugins where this machine keeps them.
        writeFileInPlace(folder / "qt.conf", "[Paths]\nPrefix = .\nPlugins = plugins\n");
    }
    setRunPath(patchelf, program, "$ORIGIN/lib");
    return report;
}

void requireLinuxBuildTools() {
    requireTool("ldd", "to find the libraries the game needs");
    requireTool("patchelf", "to make the game load its libraries from its own folder");
    requireTool("tar", "to pack the game into an archive");
}

void stripDebugInfo(const fs::path& program) {
    const QString strip = QStandardPaths::findExecutable(QStringLiteral("strip"));
    if (strip.isEmpty()) {
        return;
    }
    try {
        runTool(strip, {QStringLiteral("--strip-debug"), qtPath(program)});
    } catch (const std::exception&) {
        // Debug sections only cost space; a program strip cannot handle still runs.
    }
}

void writeTarGz(const fs::path& folder, const fs::path& archive, const std::string& entryName) {
    const QString tar = requireTool("tar", "to pack the game into an archive");
    const fs::path partial = archive.parent_path() / ("." + archive.filename().string() + ".partial");
    const std::string folderName = folder.filename().string();
    QStringList arguments{QStringLiteral("-czf"), qtPath(partial), QStringLiteral("-C"), qtPath(folder.parent_path())};
    if (!entryName.empty() && entryName != folderName) {
        // Entries are named as the folder will be called, not as it is called while it is made. Only the first
        // path part is renamed (every entry starts with it); link targets stay as they are.
        std::string pattern;
        for (const char c : folderName) {
            if (std::string_view(".[]*^$\\,").find(c) != std::string_view::npos) {
                pattern += '\\';
            }
            pattern += c;
        }
        arguments << QString::fromStdString("--transform=s,^" + pattern + "," + entryName + ",S");
    }
    arguments << QStringLiteral("--") << QString::fromStdString(folderName);
    std::error_code error;
    fs::remove(partial, error);
    try {
        runTool(tar, arguments);
    } catch (...) {
        fs::remove(partial, error);
        throw;
    }
    fs::rename(partial, archive, error);
    if (error) {
        // The system's reason, taken before the clean-up below can overwrite it.
        const std::string reason = error.message();
        fs::remove(partial, error);
        throw std::runtime_error("Could not write " + archive.string() + ": " + reason);
    }
}

} // namespace zantu::host
