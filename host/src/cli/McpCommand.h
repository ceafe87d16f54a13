#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace zantu::cli {

/// `zantu mcp --project FILE`: the Model Context Protocol server of a project file over standard input and output.
/// Nothing but protocol messages reaches standard output (anything else the program prints goes to standard
/// error). Returns 0 when the client closes the input, 2 for a bad command line.
int runMcpCommand(const std::vector<std::string>& args, std::ostream& err);

/// The server of a project file over the given streams; `runMcpCommand` without the standard streams' set-up.
int serveMcp(const std::string& projectFile, std::istream& in, std::ostream& out, std::ostream& err);

} // namespace zantu::cli
