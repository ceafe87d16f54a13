#include "cli/McpCommand.h"

#include "cli/RenderCommand.h"
#include "lib/mcp/McpTools.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <streambuf>
#include <sys/stat.h>
#include <unistd.h>

namespace zantu::cli {

namespace {

constexpr std::string_view kUsage = "Usage: zantu mcp --project FILE";

/// An output stream buffer over a C stream: the protocol's own copy of standard output.
class FileStreamBuffer : public std::streambuf {
public:
    explicit FileStreamBuffer(std::FILE* file) : m_file(file) {}

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::not_eof(c);
        }
        return std::fputc(c, m_file) == EOF ? traits_type::eof() : c;
    }
    std::streamsize xsputn(const char* data, std::streamsize count) override {
        return static_cast<std::streamsize>(std::fwrite(data, 1, static_cast<std::size_t>(count), m_file));
    }
    int sync() override { return std::fflush(m_file) == 0 ? 0 : -1; }

private:
    std::FILE* m_file;
};

} // namespace

int serveMcp(const std::string& projectFile, std::istream& in, std::ostream& out, std::ostream& err) {
    mcp::McpWorkspace workspace(projectFile, [&err](const ProjectData& project, const SceneData& scene,
                                                    std::optional<std::pair<int, int>> size) {
        return renderScenePng(project, scene, size, err);
    });
    mcp::McpServer server = mcp::makeProjectServer(workspace);
    err << "Zantu MCP server for " << workspace.file().path().string() << " (" << server.tools().size() << " tools, "
        << server.resources().size() << " resources)\n";
    if (!server.serve(in, out)) {
        // Said on standard error, the one channel left: a client (or its log) should see why the server stopped.
        err << "The client closed the server's standard output, so no answer can reach it; stopping.\n";
        return 1;
    }
    return 0;
}

int runMcpCommand(const std::vector<std::string>& args, std::ostream& err) {
    std::string projectFile;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--project" && i + 1 < args.size() && projectFile.empty()) {
            projectFile = args[++i];
        } else {
            err << (args[i] == "--project" ? "--project needs the path of a project file."
                                           : "Unknown argument " + args[i] + ".")
                << '\n'
                << kUsage << '\n';
            return 2;
        }
    }
    if (projectFile.empty()) {
        err << "Which project? Give --project FILE.\n" << kUsage << '\n';
        return 2;
    }
    // Standard output belongs to the protocol: keep a private copy of it for the messages and send everything else
    // the program (or a library in it) prints to standard error.
    std::cout.flush();
    std::fflush(stdout);
    const int protocolFd = ::dup(STDOUT_FILENO);
    std::FILE* protocolFile = protocolFd >= 0 ? ::fdopen(protocolFd, "w") : nullptr;
    if (!protocolFile || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        err << "Cannot set up standard output for the protocol.\n";
        return 1;
    }
    // A client that goes away ends the server through a failed write, not a signal.
    std::signal(SIGPIPE, SIG_IGN);
    // Files the server creates (the temporary file of every atomic write) are the user's alone.
    ::umask(077);
    FileStreamBuffer buffer(protocolFile);
    std::ostream protocol(&buffer);
    const int status = serveMcp(projectFile, std::cin, protocol, err);
    std::fclose(protocolFile);
    return status;
}

} // namespace zantu::cli
