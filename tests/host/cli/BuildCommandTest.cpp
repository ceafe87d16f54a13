/*
 * Calls the build command in-process and checks its exit status and error text. Status 2 means the
 * command line itself was wrong and comes with the usage; status 1 means the arguments were
 * understood but the build could not be done. The tests stay on refusals, so no game is built.
 */
#include "cli/BuildCommand.h"
#include "cli/ProjectCommands.h"

#include "cliTestSupport.h"

#include "../testSupport.h"

#include <gtest/gtest.h>

namespace zantu::cli {
namespace {

TEST(BuildCommand, BadCommandLinesPrintWhatIsWrongAndTheUsage) {
    // Several rows lack more than one thing, which fixes the order of complaints: with no
    // arguments at all, the project file is asked for first.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "Name the project file to build."},
        {{"game.zantu", "--out", "x"}, "Name the target with --target"},
        {{"game.zantu", "--target", "linux"}, "Name the output folder with --out."},
        {{"game.zantu", "--target"}, "--target needs a value."},
        {{"game.zantu", "--target", "linux", "--out", "x", "--width", "12.5"},
         "--width takes a whole number of pixels, not 12.5."},
        {{"a.zantu", "b.zantu"}, "Unexpected argument b.zantu."},
    };
    for (const auto& [args, complaint] : cases) {
        const Output output = call(runBuildCommand, args);
        EXPECT_EQ(output.status, 2);
        // The usage text follows the complaint, so only the start is compared.
        EXPECT_TRUE(output.err.starts_with(complaint)) << output.err;
        EXPECT_NE(output.err.find("Usage: zantu build FILE --target T --out DIR"), std::string::npos);
    }
}

TEST(BuildCommand, AFailedBuildPrintsItsReasonAndExitsWithOne) {
    host::test::TempFolder folder;
    // A valid project is needed here, or the load would fail before the target is looked at.
    ASSERT_EQ(call(runNew, {"empty", (folder / "game.zantu").string()}).status, 0);
    // Both messages depend on the tests running on neither Windows nor macOS.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"windows", "Portable Windows builds must be created on Windows\n"},
        {"macos", "Portable macOS builds must be created on macOS\n"},
    };
    for (const auto& [target, message] : cases) {
        const Output output = call(runBuildCommand, {(folder / "game.zantu").string(), "--target", target, "--out",
                                                     (folder / "out").string()});
        EXPECT_EQ(output.status, 1);
        EXPECT_EQ(output.err, message);
        EXPECT_TRUE(output.out.empty());
    }
    // A size of 1000000000 is a whole number, so it passes the argument check that stopped 12.5
    // above. The refusal comes from the build, hence status 1 and not 2.
    const Output huge = call(runBuildCommand, {(folder / "game.zantu").string(), "--target", "linux", "--out",
                                               (folder / "huge").string(), "--width", "1000000000", "--height",
                                               "1000000000"});
    EXPECT_EQ(huge.status, 1);
    EXPECT_NE(huge.err.find("16384"), std::string::npos) << huge.err;
    // A refused size must leave no output folder behind.
    EXPECT_FALSE(std::filesystem::exists(folder / "huge"));
    const Output missing =
        call(runBuildCommand, {(folder / "none.zantu").string(), "--target", "linux", "--out", "out"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("none.zantu"), std::string::npos) << missing.err;
}

} // namespace
} // namespace zantu::cli
