#pragma once

#include "scripts/compiler/ScriptCompiler.h"

#include <string>

namespace zantu::scripts::testing {

/// One compiler for the whole test program: loading TypeScript takes most of a second.
ScriptCompiler& sharedCompiler();

/// Compiles a script named "scripts/{name}" with the shared compiler.
ScriptCompileResult compile(const std::string& name, const std::string& source);

/// The text of a file under tests/scripts/data.
std::string testData(const std::string& name);

} // namespace zantu::scripts::testing
