#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace zantu::cli {

/// `zantu render FILE --out OUT.png [--frames N] [--size WxH]`: draws the active scene of a project as the game
/// sees it (after N headless frames when given) into a PNG, offscreen. Returns 0 after writing the image, 1 when the
/// project cannot be opened or drawn, 2 for a bad command line.
int runRenderCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace zantu::cli
