#pragma once

#include "shared/types/project.h"

#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace zantu::cli {

/// Reads and loads a project file the way the editor does when it opens one (read, file check, asset
/// hydration, then loading with its repairs and checks). Throws with the user-facing text.
ProjectPtr openProjectFile(const std::string& path);

/// Opens a project file to play it: `openProjectFile`, then every script asset that has source text is compiled
/// again, so the code that runs is always the code a user can read (stored compiled code may be stale or come from
/// someone else). Scripts with compiled code and no source, as in a portable game, run as stored.
ProjectPtr openProjectToRun(const std::string& path);

/// Reads a whole number from a command-line value that holds nothing else (no spaces, units or fractions);
/// false when the text is anything else.
bool parseWholeNumber(std::string_view text, int& value);

/// Throws when an output path names the same file as an input (the project being played or drawn, an event
/// file): writing the output would replace it.
void refuseToOverwriteInput(const std::string& outputPath, const std::string& inputPath);

/// `zantu check FILE`: opens a project file the way the editor does (read, file check, asset hydration,
/// then loading with its repairs and checks). Prints `ok` and a summary line, or the first error as the
/// editor words it on `err`. Returns the exit status.
int runCheck(std::span<const std::string> args, std::ostream& out, std::ostream& err);

/// `zantu normalize FILE`: prints the document as the editor holds it after opening the file.
int runNormalize(std::span<const std::string> args, std::ostream& out, std::ostream& err);

/// `zantu new TEMPLATE PATH`: writes a new project made from a template (`empty`, `platformer`,
/// `topdown`) to PATH (`.zantu` is added when PATH has no extension) with the project file service.
int runNew(std::span<const std::string> args, std::ostream& out, std::ostream& err);

} // namespace zantu::cli
