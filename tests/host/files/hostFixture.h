#pragma once

#include "lib/app/Host.h"

#include "../testSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace zantu::host::test {

/// A Host over temporary folders: `projects` for project files, `appData` for the per-user files.
class HostFixture : public ::testing::Test {
protected:
    HostFixture() {
        HostOptions options;
        options.paths.appData = appData.path();
        options.paths.localData = appData.path();
        options.paths.resources = appData.path();
        options.paths.portableGame = appData / "game";
        host = std::make_unique<Host>(std::move(options));
    }

    /// Calls a command that must succeed and returns its result.
    Json ok(const std::string& name, Json arguments = Json::object()) {
        const CommandResult result = host->commands().invoke(name, std::move(arguments));
        EXPECT_TRUE(result.ok()) << name << ": " << result.error.value_or("");
        return result.value;
    }

    /// Calls a command that must fail and returns its error text.
    std::string error(const std::string& name, Json arguments = Json::object()) {
        const CommandResult result = host->commands().invoke(name, std::move(arguments));
        EXPECT_FALSE(result.ok()) << name << " unexpectedly answered " << result.value.dump();
        return result.error.value_or("");
    }

    /// Saves a project and returns the file result.
    Json save(const std::filesystem::path& path, const Json& project) {
        return ok("save_project_file", {{"projectPath", path.string()}, {"project", project}});
    }

    /// Opens a project file and returns the file result.
    Json open(const std::filesystem::path& path) { return ok("open_project_file", {{"projectPath", path.string()}}); }

    TempFolder projects;
    TempFolder appData;
    std::unique_ptr<Host> host;
};

} // namespace zantu::host::test
