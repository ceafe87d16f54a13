/*
 * Derives the per-user data folder from Qt's standard locations and the program's folders from
 * where the executable lies. A folder that cannot be found stays an empty optional, and the
 * require methods turn that gap into an exception only when a command needs the folder.
 */
#include "lib/core/HostPaths.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <stdexcept>

namespace zantu::host {
namespace {

std::optional<std::filesystem::path> dataFolder() {
    // On Linux the roaming and the local application-data folders are the same XDG data home.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) {
        return std::nullopt;
    }
    // A base of /home/me/.local/share gives /home/me/.local/share/com.zantu.editor; the folder is
    // named here, not created.
    return std::filesystem::path(base.toStdString()) / kAppIdentifier;
}

} // namespace

HostPaths HostPaths::forCurrentProcess() {
    HostPaths paths;
    paths.appData = dataFolder();
    paths.localData = dataFolder();
    const std::filesystem::path executableFolder = QCoreApplication::applicationDirPath().toStdString();
    if (!executableFolder.empty()) {
        paths.resources = executableFolder;
    }
    // This field is a plain path, set whether or not such a folder exists.
    paths.portableGame = executableFolder / "game";
    return paths;
}

std::optional<std::filesystem::path> HostPaths::userAppData() {
    return dataFolder();
}

const std::filesystem::path& HostPaths::requireAppData() const {
    if (!appData) {
        throw std::runtime_error("The app data folder could not be determined: no home or data folder is known.");
    }
    return *appData;
}

const std::filesystem::path& HostPaths::requireLocalData() const {
    if (!localData) {
        throw std::runtime_error("The local data folder could not be determined: no home or data folder is known.");
    }
    return *localData;
}

} // namespace zantu::host
