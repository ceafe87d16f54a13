/*
 * Draws one scene of a project offscreen and encodes the pixels as PNG, for the command line and
 * for callers of renderScenePng. The command parses its arguments, opens the project and, when a
 * frame count is given, plays it headless first, so that the scene left by the run is the one
 * drawn. Both entry points share pictureSize and drawScene, and drawScene sets up and releases its
 * own GL context for each picture. Parsing returns mistakes as text, which gives status 2; later
 * failures are exceptions, which give 1.
 */
#include "cli/RenderCommand.h"

#include "cli/ProjectCommands.h"
#include "cli/headlessRun.h"

#include "renderer/gl/GraphicsDevice.h"
#include "renderer/image/Image.h"
#include "renderer/offscreen/OffscreenContext.h"
#include "renderer/scene/SceneRenderer.h"
#include "runtime/core/headlessPlay.h"
#include "shared/utils/file.h"
#include "shared/utils/runtimeViewport.h"

#include <cmath>
#include <exception>
#include <optional>
#include <variant>

namespace zantu::cli {

namespace {

constexpr std::string_view kUsage = "Usage: zantu render FILE --out OUT.png [--frames N] [--size WxH]";

/// The largest picture side we draw: what every GL driver accepts as a texture.
constexpr int kMaxSide = 8192;

struct RenderArguments {
    std::string file;
    std::string outPath;
    // Unset and 0 differ: unset draws the stored active scene, while 0 still opens the project to
    // run and goes through playHeadless.
    std::optional<int> frames;
    std::optional<std::pair<int, int>> size;
};

/// Reads "WxH" (whole pixels, 1 to kMaxSide each); returns the complaint to print for anything else.
std::variant<std::pair<int, int>, std::string> parseSize(std::string_view text) {
    const std::string given(text);
    const auto x = text.find_first_of("xX");
    int width = 0;
    int height = 0;
    // The npos test has to come first, since npos + 1 wraps to 0. "1280x720" splits into "1280"
    // and "720"; in "12x34x5" the second part is "34x5", which parseWholeNumber rejects.
    if (x == std::string_view::npos || !parseWholeNumber(text.substr(0, x), width) ||
        !parseWholeNumber(text.substr(x + 1), height) || width < 1 || height < 1) {
        return "--size needs a width and height in whole pixels such as 1280x720, not " + given + ".";
    }
    // A side beyond the int range never gets here: parseWholeNumber refuses it, so it gets the
    // message above.
    if (width > kMaxSide || height > kMaxSide) {
        return "--size " + given + " is too large: each side can be at most " + std::to_string(kMaxSide) +
               " pixels.";
    }
    return std::pair{width, height};
}

/// Reads the command line; returns the complaint to print for a bad one.
std::variant<RenderArguments, std::string> parseArguments(const std::vector<std::string>& args) {
    RenderArguments parsed;
    // Flags, not tests for empty text, record what was given: an empty file argument still counts
    // as the one project file.
    bool haveFile = false;
    bool haveOut = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--out" || arg == "--frames" || arg == "--size") {
            if (i + 1 >= args.size()) {
                return arg + " needs a value.";
            }
            // Stepping `i` keeps the value from being read as the file name on the next turn. The
            // value is taken whatever it looks like, even with a leading dash, and a repeated
            // option replaces the earlier one.
            const std::string& given = args[++i];
            if (arg == "--out") {
                if (given.empty()) {
                    return std::string("--out needs the path of the PNG to write.");
                }
                parsed.outPath = given;
                haveOut = true;
            } else if (arg == "--frames") {
                int frames = 0;
                if (!parseWholeNumber(given, frames) || frames < 0) {
                    return "--frames needs a whole number of frames, not " + given + ".";
                }
                parsed.frames = frames;
            } else {
                auto size = parseSize(given);
                if (auto* complaint = std::get_if<std::string>(&size)) {
                    return std::move(*complaint);
                }
                parsed.size = std::get<std::pair<int, int>>(size);
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" is too short to count as an option and is taken as a file name.
            return "Unknown option " + arg + ".";
        } else if (!haveFile) {
            parsed.file = arg;
            haveFile = true;
        } else {
            return "Only one project file can be drawn, not " + arg + " as well.";
        }
    }
    if (!haveFile) {
        return std::string("Which project file? Give its path.");
    }
    if (!haveOut) {
        return std::string("Where should the picture go? Give --out OUT.png.");
    }
    return parsed;
}

/// The picture size: the one asked for, else the game's viewport (whole pixels within the limits).
std::pair<int, int> pictureSize(const RenderArguments& arguments, const ProjectData& project) {
    // A given size is used as it stands, so it must already be within the limits; parseSize sees
    // to that for the command line.
    if (arguments.size) {
        return *arguments.size;
    }
    const Vector2 viewport = runtimeViewport(project);
    // Each side is rounded and limited on its own: 0.4 rounds to 0 and becomes 1, 9000 becomes
    // 8192, and NaN or infinity becomes 1.
    const auto side = [](double value) {
        return std::isfinite(value) ? std::clamp(static_cast<int>(std::lround(value)), 1, kMaxSide) : 1;
    };
    return {side(viewport.x), side(viewport.y)};
}

/// Draws a scene as the game's first frame shows it and returns the pixels.
gfx::Image drawScene(const ProjectData& project, const SceneData& scene, std::pair<int, int> size, std::ostream& err) {
    // The context is declared before the device so that, when an exception unwinds, the device is
    // destroyed first.
    std::unique_ptr<gfx::OffscreenContext> context;
    std::unique_ptr<gfx::GraphicsDevice> device;
    try {
        context = gfx::OffscreenContext::create();
        device = gfx::GraphicsDevice::create();
    } catch (const std::exception& error) {
        throw std::runtime_error(std::string("Cannot draw without OpenGL: ") + error.what());
    }
    // Declared outside the block so the pixels outlive it. The block's end destroys the render
    // target and the renderer while the device and context still exist.
    gfx::Image image;
    {
        gfx::SceneRendererOptions options;
        options.logicalSize = gfx::Vec2{static_cast<float>(size.first), static_cast<float>(size.second)};
        options.resolution = 1.0f;
        options.warn = [&err](const std::string& message) { err << "warning: " << message << '\n'; };
        gfx::SceneRenderer renderer(*device, options);
        renderer.enterRuntime();
        // Both render calls below take this by address, so it has to live until the second one is
        // done.
        const auto preload = gfx::collectSceneVisualAssetIds(project, scene);
        renderer.render(scene, project.assets, {}, false, "move", &preload);
        renderer.enterRuntime();
        // When the runtime update returns false, the scene is rendered again with the same
        // arguments before it is drawn.
        if (!renderer.updateRuntimeScene(scene, 0.0)) {
            renderer.render(scene, project.assets, {}, false, "move", &preload);
        }
        const auto target = device->createRenderTarget(size.first, size.second);
        // A background colour that cannot be parsed falls back to black. Alpha is then forced to
        // 1, so the picture is cleared to an opaque colour.
        gfx::Color background = gfx::parseHexColor(project.settings.backgroundColor).value_or(gfx::Color::black());
        background.a = 1.0f;
        renderer.draw(gfx::FrameTarget::of(*target), background);
        image = device->readPixels(gfx::FrameTarget::of(*target));
    }
    // Releasing GL objects needs a live context, so the device goes before the context.
    device.reset();
    context.reset();
    return image;
}

} // namespace

std::vector<std::uint8_t> renderScenePng(const ProjectData& project, const SceneData& scene,
                                         std::optional<std::pair<int, int>> size, std::ostream& warnings) {
    // Only the size is filled in, because pictureSize reads no other field.
    RenderArguments arguments;
    arguments.size = size;
    return gfx::encodePng(drawScene(project, scene, pictureSize(arguments, project), warnings));
}

int runRenderCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    auto parsed = parseArguments(args);
    if (const auto* complaint = std::get_if<std::string>(&parsed)) {
        err << *complaint << '\n' << kUsage << '\n';
        return 2;
    }
    const RenderArguments& arguments = std::get<RenderArguments>(parsed);
    try {
        // Comes before the project is opened and played, so a clashing output path is refused
        // before any work is done.
        refuseToOverwriteInput(arguments.outPath, arguments.file);
        // Playing frames runs the whole game, scripts included, as `zantu play --headless` does.
        const ProjectPtr project =
            arguments.frames ? openProjectToRun(arguments.file) : openProjectFile(arguments.file);
        ScenePtr scene;
        if (arguments.frames) {
            runtime::HeadlessPlayOptions options;
            options.frames = *arguments.frames;
            options.systems = headlessRunSystems();
            // The sink points back to this printer, so the printer must live through the whole
            // run. Logged errors alone do not change the exit status here.
            HeadlessLogPrinter log(out);
            scene = runtime::playHeadless(*project, options, log.sink());
        } else if (const SceneData* active = project->activeScene()) {
            // activeScene gives a bare pointer, so the scene is copied into a shared one, the form
            // both branches hand on.
            scene = std::make_shared<const SceneData>(*active);
        }
        if (!scene) {
            throw std::runtime_error("The project has no scene to draw.");
        }
        const auto size = pictureSize(arguments, *project);
        const gfx::Image image = drawScene(*project, *scene, size, err);
        const std::vector<std::uint8_t> png = gfx::encodePng(image);
        // The length is passed explicitly because PNG data contains zero bytes, at which a C
        // string would end.
        writeFileAtomically(arguments.outPath, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
        out << "Wrote " << arguments.outPath << " (" << size.first << "x" << size.second << ")\n";
        out.flush();
        return 0;
    } catch (const std::exception& error) {
        // Flushed first so that, on a shared terminal, messages from the run appear before the
        // error.
        out.flush();
        err << error.what() << '\n';
        return 1;
    }
}

} // namespace zantu::cli
