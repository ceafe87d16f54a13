#pragma once

// Runs a command-line subcommand in-process and keeps what it printed.

#include <sstream>
#include <string>
#include <vector>

namespace zantu::cli {

struct Output {
    int status;
    std::string out;
    std::string err;
};

/// Runs a subcommand's entry point (`runRenderCommand`, `runCompileCommand`, ...) with these arguments.
template <class Arguments>
Output call(int (*command)(Arguments, std::ostream&, std::ostream&), const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = command(args, out, err);
    return {status, out.str(), err.str()};
}

} // namespace zantu::cli
