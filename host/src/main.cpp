#include "cli/Cli.h"

int main(int argc, char** argv) {
    return zantu::cli::run(argc, argv);
}
