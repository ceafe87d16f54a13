/*
 * Pure arithmetic that picks a drawing resolution, snaps coordinates to device pixels and places
 * camera children; unusable numbers are replaced by 1 or leave the value as it was.
 */
#include "renderer/scene/sceneRendererMath.h"

#include <algorithm>
#include <cmath>

namespace zantu::gfx {

double rendererResolutionForTarget(double devicePixelRatio, std::string_view buildTarget) {
    if (buildTarget == "android") {
        return 1.0;
    }
    // Testing for finite first makes an infinite ratio 1 rather than the cap of 2.
    const double ratio = std::isfinite(devicePixelRatio) && devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    return std::min(ratio, 2.0);
}

bool shouldApplyAmbientFilter(double intensity) {
    return std::isfinite(intensity) && std::clamp(intensity, 0.0, 1.0) > 0.0;
}

double snapScreenCoordinate(double value, double resolution) {
    if (!std::isfinite(value) || !std::isfinite(resolution) || resolution <= 0) {
        return value;
    }
    return std::round(value * resolution) / resolution;
}

double snapWorldCoordinate(double value, double zoom, double resolution) {
    const double factor = std::abs(zoom * resolution);
    if (!std::isfinite(factor) || factor <= 0 || !std::isfinite(value)) {
        return value;
    }
    // At zoom 2 and resolution 1 the factor is 2, so 10.3 becomes 20.6, rounds to 21 and returns
    // as 10.5.
    return std::round(value * factor) / factor;
}

namespace {

double anchorAxis(double child, double authored, double rendered, double authoredViewport, double runtimeViewport,
                  double zoom) {
    // With an authored viewport of 800, a runtime one of 1000 and zoom 1, an offset of 50 is
    // pushed by +100 and one of -50 by -100.
    const double d = child - authored;
    const double sign = d > 0 ? 1.0 : (d < 0 ? -1.0 : 0.0);
    return rendered + d + sign * (runtimeViewport - authoredViewport) / (2.0 * zoom);
}

} // namespace

Vector2 anchorCameraChildPosition(Vector2 childWorld, Vector2 authoredCamera, Vector2 renderedCamera,
                                  Vector2 authoredViewport, Vector2 runtimeViewport, double zoom) {
    const double z = (zoom == 0 || !std::isfinite(zoom)) ? 1.0 : std::abs(zoom);
    return {anchorAxis(childWorld.x, authoredCamera.x, renderedCamera.x, authoredViewport.x, runtimeViewport.x, z),
            anchorAxis(childWorld.y, authoredCamera.y, renderedCamera.y, authoredViewport.y, runtimeViewport.y, z)};
}

} // namespace zantu::gfx
