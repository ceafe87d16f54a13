#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace zantu {
struct ProjectData;
struct SceneData;
} // namespace zantu

namespace zantu::cli {

/// `zantu render FILE --out OUT.png [--frames N] [--size WxH]`: draws the active scene of a project as the game
/// sees it (after N headless frames when given) into a PNG, offscreen. Returns 0 after writing the image, 1 when the
/// project cannot be opened or drawn, 2 for a bad command line.
int runRenderCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

/// Draws a scene of a project offscreen, as `zantu render` does, at a size in pixels (the game's viewport when none
/// is given) and returns the PNG bytes. Renderer warnings go to `warnings`. Throws when drawing is not possible.
std::vector<std::uint8_t> renderScenePng(const ProjectData& project, const SceneData& scene,
                                         std::optional<std::pair<int, int>> size, std::ostream& warnings);

} // namespace zantu::cli
