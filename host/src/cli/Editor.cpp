#include "cli/Editor.h"

#include "lib/app/runDesktop.h"

#include <cstdlib>
#include <iostream>

namespace zantu::cli {

bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

int runEditor(int argc, char** argv) {
    if (!hasDisplay()) {
        std::cout << "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set), so the editor window cannot open.\n"
                  << "Zantu also works headlessly: run `zantu --help` for the command-line tools.\n";
        return 0;
    }
    return host::runDesktop(argc, argv);
}

} // namespace zantu::cli
