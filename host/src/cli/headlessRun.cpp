#include "cli/headlessRun.h"

#include "lib/core/HostPaths.h"
#include "runtime/save/SaveStore.h"
#include "runtime/scripting/system/ScriptSystem.h"

#include <cstdio>

namespace zantu::cli {

runtime::RuntimeSystemFactories headlessRunSystems(std::optional<std::size_t> heapLimitBytes) {
    runtime::RuntimeSystemFactories systems;
    runtime::ScriptSystemOptions scriptOptions;
    if (heapLimitBytes) {
        scriptOptions.heapLimitBytes = *heapLimitBytes;
    }
    systems.scripts = runtime::makeScriptSystemFactory(scriptOptions);
    if (const auto appData = host::HostPaths::userAppData()) {
        systems.saveBackend = runtime::fileSaveBackendFactory(*appData);
    }
    return systems;
}

std::string escapedForLog(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // UTF-8 encodes the C1 controls U+0080 to U+009F as C2 80 to C2 9F.
        const bool c1 = c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (c >= 0x20 && c != 0x7F && !c1) {
            out += static_cast<char>(c);
            continue;
        }
        char escape[8];
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c1) {
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(text[++i]));
            out += escape;
        } else {
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            out += escape;
        }
    }
    return out;
}

runtime::RuntimeLog HeadlessLogPrinter::sink() {
    return [this](runtime::RuntimeLogLevel level, const std::string& message,
                  const std::optional<runtime::ScriptSourceLocation>& source) {
        m_out << runtime::logLevelName(level) << ' ' << escapedForLog(message) << '\n';
        // Script errors say where they happened, on a line of their own so the message lines stay as logged.
        if (source && level == runtime::RuntimeLogLevel::Error && !source->file.empty()) {
            m_out << "    at " << escapedForLog(source->file);
            if (source->line > 0) {
                m_out << ':' << source->line << ':' << source->column;
            }
            if (source->method) {
                m_out << " (" << escapedForLog(*source->method) << ')';
            }
            m_out << '\n';
        }
        if (level == runtime::RuntimeLogLevel::Error) {
            m_errorReported = true;
            // What led up to a failure is on the screen even if the process ends abruptly next.
            m_out.flush();
        }
    };
}

} // namespace zantu::cli
