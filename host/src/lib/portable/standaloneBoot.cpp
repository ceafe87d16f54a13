/*
 * Starts the program as a portable game when a `game` folder with its files sits beside the
 * executable. runPortableGame makes the QApplication and turns an exception into an error line and
 * status 1. Inside it, play builds the host, sets it up, fetches the game through a host command,
 * shapes and shows the window from that record, and boots the game before entering the event loop.
 */
#include "lib/portable/standaloneBoot.h"

#include "lib/app/Host.h"
#include "lib/app/runDesktop.h"
#include "lib/portable/PortableGameWindow.h"
#include "lib/portable/portableGame.h"

#include <QApplication>

#include <exception>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

namespace zantu::host {
namespace fs = std::filesystem;

fs::path executableFolder(const char* argv0) {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (!error && !self.empty()) {
        return self.parent_path();
    }
    const fs::path given = argv0 != nullptr ? fs::path(argv0) : fs::path();
    // A relative argv0 is resolved against the current directory: "bin/zantu" started in /opt
    // gives /opt/bin.
    return fs::absolute(given, error).parent_path();
}

bool bootsPortableGame(const fs::path& folder) {
    return isPortableGameFolder(folder / "game");
}

HostOptions portableHostOptions(HostPaths paths) {
    HostOptions options;
    options.paths = std::move(paths);
    // Taken by value into the loader, so the check stays usable after these options are gone.
    const ProjectCheck check = options.projectCheck;
    options.loadPortableGame = [check](const HostPaths& folders) {
        return loadPortableGame(folders.portableGame, check);
    };
    return options;
}

namespace {

int play(const std::vector<std::string>& arguments) {
    Host host(portableHostOptions(HostPaths::forCurrentProcess()));
    // Declared after the host so it goes first: the game stops while the host still stands.
    PortableGameWindow window;
    host.windows().add(kMainWindowLabel, &window);
    host.setup(arguments);
    const CommandResult game = host.commands().invoke("get_portable_game", Json::object());
    // A null value counts as a failure too; the fixed sentence is thrown when the result carries
    // no error text.
    if (!game.ok() || game.value.is_null()) {
        throw std::runtime_error(game.error.value_or("The portable game could not be loaded."));
    }
    window.configure(portableWindowOptions(game.value));
    window.show();
    window.boot(game.value);
    return QApplication::exec();
}

} // namespace

int runPortableGame(int argc, char** argv) {
    // Copied before QApplication exists, because Qt removes the arguments it recognises from argv
    // and lowers argc.
    const std::vector<std::string> arguments(argv, argv + argc);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(kProductName));
    QApplication::setApplicationVersion(QString::fromUtf8(kProductVersion));
    // Unwinding destroys play's window and host before the handler prints.
    try {
        return play(arguments);
    } catch (const std::exception& error) {
        std::cerr << kStartupFailurePrefix << error.what() << '\n';
        return 1;
    }
}

} // namespace zantu::host
