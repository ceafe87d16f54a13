#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zantu::cli {

/// One `zantu` subcommand: its name, a one-line usage, a summary for --help, and the handler that
/// receives the arguments after the name and returns the process exit status.
struct Subcommand {
    std::string_view name;
    std::string_view usage;
    std::string_view summary;
    std::function<int(std::span<const std::string>)> run;
};

/// Every subcommand of the program, in the order --help lists them.
const std::vector<Subcommand>& subcommands();

/// Runs the program for a command line: a subcommand, --version, --help, or the editor.
int run(int argc, char** argv);

} // namespace zantu::cli
