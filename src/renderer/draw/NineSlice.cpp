/*
 * Cuts the source picture and the drawn box into matching three-by-three grids and pairs their
 * cells. Borders are first fitted to the source; then a single factor shrinks them to fit the box,
 * and the four cut positions per axis follow from both. Cells without area are dropped, so the
 * patches fill up from the front in row order.
 */
#include "renderer/draw/NineSlice.h"

#include <algorithm>

namespace zantu::gfx {

namespace {

/// Fits the two borders of one axis: at most the source length together, never negative.
void fitToSource(float length, float& first, float& second) {
    first = std::max(0.0f, first);
    second = std::max(0.0f, second);
    const float total = first + second;
    // A length of 10 with borders 8 and 12 scales both by 0.5 to 4 and 6, leaving no middle band.
    if (total > length && total > 0.0f) {
        first *= length / total;
        second *= length / total;
    }
}

} // namespace

int computeNineSlice(Vec2 sourceSize, Vec2 size, NineSliceBorders borders, std::array<NineSlicePatch, 9>& patches) {
    const float width = std::max(0.0f, size.x);
    const float height = std::max(0.0f, size.y);
    fitToSource(sourceSize.x, borders.left, borders.right);
    fitToSource(sourceSize.y, borders.top, borders.bottom);

    // The drawn borders shrink together (one factor for both axes) so the corners keep their shape.
    float scale = 1.0f;
    if (borders.left + borders.right > width) {
        scale = std::min(scale, width / (borders.left + borders.right));
    }
    // The smaller factor wins: borders of 8 + 8 in a box 8 wide and 12 high give 0.5 and 0.75, so
    // 0.5 is used.
    if (borders.top + borders.bottom > height) {
        scale = std::min(scale, height / (borders.top + borders.bottom));
    }
    const float sourceX[4] = {0.0f, borders.left, sourceSize.x - borders.right, sourceSize.x};
    const float sourceY[4] = {0.0f, borders.top, sourceSize.y - borders.bottom, sourceSize.y};
    const float drawnX[4] = {0.0f, borders.left * scale, width - borders.right * scale, width};
    const float drawnY[4] = {0.0f, borders.top * scale, height - borders.bottom * scale, height};

    int count = 0;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const Rect destination{drawnX[column], drawnY[row], drawnX[column + 1] - drawnX[column],
                                   drawnY[row + 1] - drawnY[row]};
            const Rect source{sourceX[column], sourceY[row], sourceX[column + 1] - sourceX[column],
                              sourceY[row + 1] - sourceY[row]};
            if (destination.width <= 0.0f || destination.height <= 0.0f || source.width <= 0.0f ||
                source.height <= 0.0f) {
                continue;
            }
            patches[static_cast<std::size_t>(count++)] = {destination, source};
        }
    }
    // Entries from count onwards keep whatever the caller had in them.
    return count;
}

} // namespace zantu::gfx
