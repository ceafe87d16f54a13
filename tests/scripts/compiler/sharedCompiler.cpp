/*
 * Gives the script tests one lazily created compiler, a shortcut for compiling through it, and
 * access to their data files.
 */
#include "sharedCompiler.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zantu::scripts::testing {

ScriptCompiler& sharedCompiler() {
    static ScriptCompiler compiler;
    return compiler;
}

ScriptCompileResult compile(const std::string& name, const std::string& source) {
    return sharedCompiler().compileScriptAssetNow({"asset_" + name, "scripts/" + name, source});
}

std::string testData(const std::string& name) {
    // Binary mode keeps line endings exactly as stored.
    std::ifstream in(std::string(ZANTU_SCRIPTS_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    // Throwing stops a test from running on empty text.
    if (!in) {
        throw std::runtime_error("missing test data " + name);
    }
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace zantu::scripts::testing
