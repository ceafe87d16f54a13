#pragma once

// What `zantu play --headless` and `zantu render --frames` share: the runtime systems of a headless run and the
// way its messages are printed.

#include "runtime/core/RuntimeSystems.h"

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace zantu::cli {

/// The systems a headless run plays with: the runtime's own, the script system (with a heap limit when given)
/// and the game's saves in the app data folder, one file per project, as in the editor.
runtime::RuntimeSystemFactories headlessRunSystems(std::optional<std::size_t> heapLimitBytes = std::nullopt);

/// A log text on one line: control characters (which could end the line, move the cursor or fake another
/// message) are written as escapes.
std::string escapedForLog(std::string_view text);

/// Prints runtime messages as `LEVEL message`, a script error's location on a line of its own below it, and
/// remembers whether an error was reported. Must outlive the log made by `sink`.
class HeadlessLogPrinter {
public:
    explicit HeadlessLogPrinter(std::ostream& out) : m_out(out) {}

    /// The runtime log that prints here.
    runtime::RuntimeLog sink();
    /// Whether an error-level message was printed.
    bool errorReported() const { return m_errorReported; }

private:
    std::ostream& m_out;
    bool m_errorReported = false;
};

} // namespace zantu::cli
