#include "cli/Cli.h"
#include "lib/portable/standaloneBoot.h"

int main(int argc, char** argv) {
    // A copy of the program placed beside a packaged game is that game's player, not the editor.
    if (zantu::host::bootsPortableGame(zantu::host::executableFolder(argc > 0 ? argv[0] : nullptr))) {
        return zantu::host::runPortableGame(argc, argv);
    }
    return zantu::cli::run(argc, argv);
}
