/*
 * Turns a layer name and the project's layer settings into the two bit sets that decide which
 * bodies meet, working both out afresh on each call.
 */
#include "physics/collisionFilter.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zantu {

namespace {

constexpr std::size_t kMaxFilterLayers = 31;

} // namespace

CollisionFilter collisionFilterFor(const ProjectSettings& settings, std::string_view layer) {
    static const std::vector<std::string> kDefaultOnly = {"Default"};
    const std::vector<std::string>& layers =
        settings.layers && !settings.layers->empty() ? *settings.layers : kDefaultOnly;
    CollisionFilter filter;
    const auto found = std::find(layers.begin(), layers.end(), layer);
    // An unknown name borrows bit 0, yet the mask below is still asked for under its own name, so
    // the two halves may follow different layers.
    const std::size_t index = found == layers.end() ? 0 : static_cast<std::size_t>(found - layers.begin());
    filter.category = std::uint32_t{1} << std::min<std::size_t>(index, kMaxFilterLayers - 1);
    filter.mask = 0;
    for (std::size_t i = 0; i < std::min(layers.size(), kMaxFilterLayers); ++i) {
        if (layersCanCollide(settings, layer, layers[i])) {
            filter.mask |= std::uint32_t{1} << i;
        }
    }
    return filter;
}

} // namespace zantu
