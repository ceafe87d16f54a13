/*
 * Drives the render subcommand in-process against projects built in a temporary folder, and judges
 * it by exit status, printed text and the pixels of the PNG it leaves behind. Projects come either
 * from a template through runNew or from an empty project's JSON edited in memory and written out.
 * Status 2 is expected for a bad command line, 1 for a project that cannot be opened or an output
 * that would replace it, and 0 for a finished picture. Tests about played frames render the same
 * project twice, once still and once after frames, and compare the decoded images.
 */
#include "cli/RenderCommand.h"
#include "cli/ProjectCommands.h"
#include "cliTestSupport.h"

#include "engine/project/createProject.h"
#include "renderer/image/Image.h"
#include "shared/utils/file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace zantu::cli {
namespace {

namespace fs = std::filesystem;

Output render(const std::vector<std::string>& args) {
    return call(runRenderCommand, args);
}

/// A folder of its own under the system's temporary folder, removed afterwards.
class RenderCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // The random number keeps test processes running at the same time out of each other's
        // folders.
        folder = fs::temp_directory_path() / ("zantu-render-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    /// A new project from a template; returns the project file's path.
    std::string newProject(const std::string& templateId) {
        const std::string path = (folder / templateId / "game.zantu").string();
        const Output made = call(runNew, {templateId, path});
        // A non-fatal check, because the ASSERT macros return without a value and cannot be used
        // in a function that returns a string. A failed creation is recorded and the test goes on
        // with the path.
        EXPECT_EQ(made.status, 0) << made.err;
        return path;
    }

    static gfx::Image readPng(const fs::path& path) {
        const std::string bytes = readFile(path);
        // The span only views `bytes`, so that string has to stay alive until decodeImage returns.
        return gfx::decodeImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    }

    fs::path folder;
};

TEST_F(RenderCommand, BadCommandLinesExitWithStatusTwo) {
    struct Case {
        std::vector<std::string> args;
        const char* complaint;
    };
    // The test creates none of the files named here, so each case expects a complaint about the
    // arguments and not the status 1 of a project that cannot be opened. In the size cases, "0x10"
    // reads as width 0 and height 10 and is refused as no size at all. 99999 is a number but above
    // the limit of 8192, while 99999999999 does not fit 32 bits and gets the format complaint
    // instead of the "too large" one.
    const Case cases[] = {
        {{}, "Which project file?"},
        {{"game.zantu"}, "--out OUT.png"},
        {{"game.zantu", "--out"}, "--out needs a value."},
        {{"game.zantu", "--out", "a.png", "--frames", "-3"}, "--frames needs a whole number"},
        {{"game.zantu", "--out", "a.png", "--frames", "ten"}, "--frames needs a whole number"},
        {{"game.zantu", "--out", "a.png", "--size", "640"}, "--size needs a width and height"},
        {{"game.zantu", "--out", "a.png", "--size", "0x10"}, "--size needs a width and height"},
        {{"game.zantu", "--out", "a.png", "--size", "99999x10"},
         "--size 99999x10 is too large: each side can be at most 8192 pixels."},
        {{"game.zantu", "--out", "a.png", "--size", "16384x16384"}, "--size 16384x16384 is too large"},
        {{"game.zantu", "--out", "a.png", "--size", "99999999999x10"}, "--size needs a width and height"},
        {{"game.zantu", "--out", "a.png", "--fast"}, "Unknown option --fast."},
        {{"game.zantu", "other.zantu", "--out", "a.png"}, "Only one project file"},
    };
    for (const Case& c : cases) {
        const Output result = render(c.args);
        EXPECT_EQ(result.status, 2) << c.complaint;
        // A substring search, so a complaint in the table may be just the telling part of a longer
        // message.
        EXPECT_NE(result.err.find(c.complaint), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("Usage: zantu render"), std::string::npos);
    }
}

TEST_F(RenderCommand, ThePictureNeverReplacesTheProjectItIsDrawnFrom) {
    const std::string project = newProject("empty");
    const std::string before = readFile(project);
    const fs::path link = folder / "link.png";
    fs::create_symlink(project, link);
    const std::string sameFile = (fs::path(project).parent_path() / "." / "game.zantu").string();
    // Three spellings of one file: its own path, a symbolic link with a .png name, and a path with
    // a "." step in it. Comparing the path texts would catch only the first, so the command has to
    // recognise the file itself.
    for (const std::string& out : {project, link.string(), sameFile}) {
        const Output result = render({project, "--out", out});
        EXPECT_EQ(result.status, 1) << out;
        EXPECT_NE(result.err.find("writing it would replace the input"), std::string::npos) << result.err;
    }
    // The error text alone would not show that the refusal came before any write; unchanged
    // contents do.
    EXPECT_EQ(readFile(project), before);
}

TEST_F(RenderCommand, AProjectThatCannotBeOpenedExitsWithStatusOne) {
    const fs::path broken = folder / "broken.zantu";
    writeFileAtomically(broken, "{ not json");
    const fs::path out = folder / "shot.png";
    const Output result = render({broken.string(), "--out", out.string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(result.err.empty());
    EXPECT_FALSE(fs::exists(out)) << "nothing is written for a failure";

    const Output missing = render({(folder / "nowhere.zantu").string(), "--out", out.string()});
    EXPECT_EQ(missing.status, 1);
}

TEST_F(RenderCommand, DrawsTheStarterSceneAsTheGameSeesIt) {
    const std::string project = newProject("platformer");
    const fs::path out = folder / "shot.png";
    const Output result = render({project, "--out", out.string(), "--size", "640x360"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("640x360"), std::string::npos) << result.out;
    const gfx::Image image = readPng(out);
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 360);

    int dark = 0;
    int green = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.pixel(x, y);
            EXPECT_EQ(p[3], 255) << "the background is opaque";
            // Each comparison adds 0 or 1 to its count. A pixel of (30, 30, 40) counts as dark and
            // one of (80, 200, 90) as green, while white counts as neither because its red is not
            // below 200.
            dark += p[0] < 60 && p[1] < 60 && p[2] < 60;
            green += p[1] > 150 && p[0] < 200 && p[2] < 150;
        }
    }
    const int total = image.width * image.height;
    // At 640 by 360 the total is 230400 pixels, so more than 76800 of them must be dark.
    EXPECT_GT(dark, total / 3) << "mostly the dark background";
    EXPECT_GT(green, 100) << "the green player is drawn";
    EXPECT_LT(dark, total) << "something besides the background";
}

TEST_F(RenderCommand, PlaysFramesFirstAndDefaultsToTheGameViewport) {
    const std::string project = newProject("platformer");
    const fs::path still = folder / "still.png";
    const fs::path played = folder / "played.png";
    // Neither run passes --size, so both pictures take their size from the project and must agree
    // with each other.
    ASSERT_EQ(render({project, "--out", still.string()}).status, 0);
    const Output result = render({project, "--out", played.string(), "--frames", "90"});
    ASSERT_EQ(result.status, 0) << result.err;
    const gfx::Image first = readPng(still);
    const gfx::Image later = readPng(played);
    EXPECT_GT(first.width, 1);
    EXPECT_EQ(first.width, later.width);
    EXPECT_EQ(first.height, later.height);
    // The whole pixel buffers are compared, so one differing byte is enough to pass.
    EXPECT_NE(first.pixels, later.pixels) << "the player fell and landed in 90 frames";
}

constexpr const char* kSlideSource = R"(import { Script, Debug } from "@engine/runtime";

export default class Slide extends Script {
    start() {
        Debug.log("Slide ready");
    }

    update(dt: number) {
        this.transform.position.x += 240 * dt;
    }
}
)";

/// The mean column of the picture's white pixels, or -1 when there are none.
double whiteColumn(const gfx::Image& image) {
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.pixel(x, y);
            // The bound of 240 instead of exactly 255 still counts pixels slightly off pure white.
            if (p[0] > 240 && p[1] > 240 && p[2] > 240) {
                sum += x;
                ++count;
            }
        }
    }
    // The sum is a double, so the mean keeps its fraction: columns 10 and 11 give 10.5. Real
    // columns start at 0, which leaves -1 free to mean "none".
    return count == 0 ? -1 : sum / count;
}

// Rendering after frames shows the game as it plays: a sprite its script moves is drawn where the script took it.
TEST_F(RenderCommand, PlayedFramesRunTheScripts) {
    Json document = toJson(*createEmptyProject());
    document["assets"].push_back(scriptAsset("asset_slide", "scripts/Slide.ts", kSlideSource));
    // Starting at -120 and moving 240 to the right ends near +120, so the path lies evenly around
    // x = 0.
    Json slider = scriptedEntity("Slider", "asset_slide", {-120, 0});
    // scriptedEntity supplies just a Transform and a Script, so the sprite has to be added to have
    // something to draw. Its white tint is what whiteColumn looks for.
    slider["components"].push_back(
        {{"type", "SpriteRenderer"}, {"enabled", true}, {"size", {{"x", 24}, {"y", 24}}}, {"tint", "#ffffff"}});
    document["scenes"][0]["entities"].push_back(slider);
    const fs::path project = folder / "slide.zantu";
    writeFileAtomically(project, writeJson(document));

    const fs::path still = folder / "still.png";
    const fs::path played = folder / "played.png";
    ASSERT_EQ(render({project.string(), "--out", still.string(), "--size", "640x360"}).status, 0);
    const Output result = render({project.string(), "--out", played.string(), "--size", "640x360", "--frames", "60"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("info Slide ready\n"), std::string::npos) << result.out;
    const double before = whiteColumn(readPng(still));
    const double after = whiteColumn(readPng(played));
    // Checked before the subtraction, since a -1 from whiteColumn would turn into a meaningless
    // distance.
    ASSERT_GE(before, 0) << "the sprite is drawn";
    ASSERT_GE(after, 0) << "the sprite is still in view";
    // The tolerance of 12 px is 0.05 seconds of travel at 240 px/s, or three steps of a sixtieth
    // of a second.
    EXPECT_NEAR(after - before, 240, 12) << "about one second at 240 px/s";
}

} // namespace
} // namespace zantu::cli
