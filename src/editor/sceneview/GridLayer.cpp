/*
 * Draws the grid by turning the screen's corners into a world rectangle and stepping through the
 * line indexes inside it, first the vertical and then the horizontal lines.
 */
#include "editor/sceneview/GridLayer.h"

#include "renderer/draw/Canvas.h"
#include "renderer/gfx/Color.h"

#include <algorithm>
#include <cmath>

namespace zantu::editor {
namespace {

const gfx::Color kAxis = *gfx::parseHexColor("#769181");
const gfx::Color kLine = *gfx::parseHexColor("#334039");

} // namespace

void GridLayer::draw(gfx::Canvas& canvas, const gfx::SceneLayerContext& context) {
    const gfx::Affine2D toWorld = context.worldToScreen.inverted();
    // Either corner may hold the smaller coordinate after the transform, hence the min and max
    // below.
    const gfx::Vec2 a = toWorld.apply({0, 0});
    const gfx::Vec2 b = toWorld.apply(context.screenSize);
    const double left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    const double top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
    const double zoom = std::max(0.01f, context.camera.zoom);
    // Too many lines to tell apart: skip the grid rather than fill the screen.
    if ((right - left) / kSpacing > 2000 || (bottom - top) / kSpacing > 2000)
        return;

    const auto drawLine = [&](gfx::Vec2 from, gfx::Vec2 to, double index) {
        const bool axis = index == 0;
        // The index counts lines from world 0, so every fourth one lies on a multiple of 128.
        const bool major = std::fmod(std::abs(index), 4.0) == 0;
        gfx::ShapeStyle style;
        style.stroke = axis ? kAxis : kLine;
        // Divided by the zoom because the shape is drawn through worldToScreen: at zoom 2, 0.7
        // becomes 0.35.
        style.strokeWidth = static_cast<float>((axis ? 1.2 : 0.7) / zoom);
        canvas.drawShape(gfx::Shape::polyline({from, to}), style, context.worldToScreen, major ? 0.42f : 0.22f);
    };
    // Starts at or before the left edge: left = -50 gives index -2, the line at -64.
    for (double i = std::floor(left / kSpacing); i * kSpacing <= right; ++i) {
        const float x = static_cast<float>(i * kSpacing);
        drawLine({x, static_cast<float>(top)}, {x, static_cast<float>(bottom)}, i);
    }
    for (double i = std::floor(top / kSpacing); i * kSpacing <= bottom; ++i) {
        const float y = static_cast<float>(i * kSpacing);
        drawLine({static_cast<float>(left), y}, {static_cast<float>(right), y}, i);
    }
}

} // namespace zantu::editor
