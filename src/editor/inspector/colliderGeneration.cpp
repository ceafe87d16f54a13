/*
 * Builds a 2D collider from a sprite's size and anchor and, for the polygon kind, from the
 * picture's opaque area. The caller first gets the pixels from spriteTexturePixels, which decodes
 * an image or cuts a frame out of its source, and then hands them to generateSpriteCollider. For a
 * polygon, alphaOutline reduces the pixels to a small solid-or-empty bitmap, wraps the edge pixels
 * in a convex hull, scales that to sprite space and thins it with simplifyPolyline. The functions
 * share no state and pass everything by argument and result.
 */
#include "editor/inspector/colliderGeneration.h"

#include "engine/assets/imageDecoding.h"
#include "shared/utils/base64.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zantu::editor {
namespace {

constexpr int kTraceSide = 256;
// The comparison is inclusive: alpha 16 is solid, 15 is empty.
constexpr std::uint8_t kSolidAlpha = 16;
// Measured in sprite units, since the hull is scaled before it is simplified. For a sprite 512
// units wide traced at 256 cells, 2 units are one cell.
constexpr double kSimplifyTolerance = 2;

// Skips null entries and returns a pointer borrowed from the list, valid while the asset lives, or
// null when no id matches.
const AssetData* findAsset(const std::vector<AssetPtr>& assets, std::string_view id) {
    for (const AssetPtr& asset : assets) {
        if (asset && asset->id == id)
            return asset.get();
    }
    return nullptr;
}

// The picture is stored as a data URL in the asset itself. An empty source is reported with the
// asset's name before any parsing.
SpritePixels decodeAsset(const AssetData& asset) {
    if (asset.src.empty())
        throw std::runtime_error(asset.name + " has no picture data");
    const DataUrl data = parseDataUrl(asset.src.str());
    DecodedImage image = decodeImage(data.bytes);
    return {image.width, image.height, std::move(image.pixels)};
}

// Twice the signed area of the triangle o, a, b. It is zero when the three lie on one line, and
// its sign tells which way the path turns at a: (0,0), (1,0), (0,1) gives 1.
double cross(Vector2 o, Vector2 a, Vector2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Monotone chain over points sorted by x, then y; collinear points are dropped.
std::vector<Vector2> convexHull(std::vector<Vector2> points) {
    std::sort(points.begin(), points.end(),
              [](Vector2 a, Vector2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    // Neighbouring pixels share corners, so duplicates are common. Sorting has put them side by
    // side, which is what `unique` needs.
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3)
        return points;
    // The two chains together store fewer than twice the number of points, so the writes below
    // stay in range.
    std::vector<Vector2> hull(points.size() * 2);
    std::size_t k = 0;
    for (const Vector2 p : points) {
        // Drops the last point unless it makes a positive turn. For (0,0), (1,0), (2,0) the
        // product is 0, so (1,0) goes.
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0)
            --k;
        hull[k++] = p;
    }
    // The second chain runs back from the last but one point to the first. `lower` keeps it from
    // removing points of the finished first chain.
    for (std::size_t i = points.size() - 1, lower = k + 1; i > 0; --i) {
        const Vector2 p = points[i - 1];
        while (k >= lower && cross(hull[k - 2], hull[k - 1], p) <= 0)
            --k;
        hull[k++] = p;
    }
    hull.resize(k - 1); // the last point repeats the first
    return hull;
}

// Measures to the endless line through a and b, without stopping at their ends. For p (1,1) and
// the line (0,0) to (2,0) it gives 2 / 2 = 1. When a equals b there is no direction to divide by,
// so the distance to that point is used.
double distanceToSegment(Vector2 p, Vector2 a, Vector2 b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    if (lengthSquared == 0)
        return std::hypot(p.x - a.x, p.y - a.y);
    return std::abs(dy * p.x - dx * p.y + b.x * a.y - b.y * a.x) / std::sqrt(lengthSquared);
}

// Marks the points to keep between `first` and `last`. The caller must have marked those two
// itself. Each range is split at its farthest point until no point lies beyond the tolerance, and
// the order of the ranges doesn't affect the flags.
void simplifyRange(const std::vector<Vector2>& points, std::size_t first, std::size_t last, double tolerance,
                   std::vector<bool>& keep) {
    // An explicit stack: a long outline must not recurse thousands of levels deep.
    std::vector<std::pair<std::size_t, std::size_t>> ranges{{first, last}};
    while (!ranges.empty()) {
        const auto [from, to] = ranges.back();
        ranges.pop_back();
        double farthest = 0;
        std::size_t index = from;
        for (std::size_t i = from + 1; i < to; ++i) {
            const double d = distanceToSegment(points[i], points[from], points[to]);
            if (d > farthest) {
                farthest = d;
                index = i;
            }
        }
        // A point exactly at the tolerance is dropped. Neighbouring indices have nothing between
        // them, so their distance stays 0 and the splitting ends.
        if (farthest > tolerance) {
            keep[index] = true;
            ranges.emplace_back(from, index);
            ranges.emplace_back(index, to);
        }
    }
}

} // namespace

SpritePixels spriteTexturePixels(const AssetData& asset, const std::vector<AssetPtr>& assets) {
    if (asset.type == AssetType::Image)
        return decodeAsset(asset);
    if (asset.type != AssetType::SpriteFrame || !asset.spriteFrame)
        throw std::runtime_error(asset.name + " is not a picture");
    const SpriteFrameData& frame = *asset.spriteFrame;
    const AssetData* source = findAsset(assets, frame.sourceAssetId);
    if (!source)
        throw std::runtime_error("The source image of " + asset.name + " is missing");
    const SpritePixels whole = decodeAsset(*source);
    // An atlas frame stored turned a quarter is cut as it lies and turned back.
    const bool rotated = frame.rotated.value_or(false);
    // Clamping keeps the cut inside the image: in a picture 64 wide, a frame at x 60 with width 10
    // is cut to 4. A frame starting past the edge ends with width 0 and is rejected below.
    const int left = std::clamp(static_cast<int>(std::lround(frame.rect.x)), 0, whole.width);
    const int top = std::clamp(static_cast<int>(std::lround(frame.rect.y)), 0, whole.height);
    // The rectangle holds the upright size. A rotated 30 x 10 frame covers 10 columns and 30 rows
    // of the atlas, and the result is turned back to 30 x 10.
    const int frameWidth = static_cast<int>(std::lround(rotated ? frame.rect.height : frame.rect.width));
    const int frameHeight = static_cast<int>(std::lround(rotated ? frame.rect.width : frame.rect.height));
    const int width = std::clamp(frameWidth, 0, whole.width - left);
    const int height = std::clamp(frameHeight, 0, whole.height - top);
    if (width <= 0 || height <= 0)
        throw std::runtime_error("The frame of " + asset.name + " lies outside its image");
    SpritePixels cut{rotated ? height : width, rotated ? width : height, {}};
    cut.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Turned clockwise, the frame's pixel (u, v) lies at (frame height - 1 - v, u) of the atlas.
            const int u = rotated ? y : x;
            // In that 10 x 30 area, the top right pixel (9, 0) becomes (0, 0), the upright frame's
            // top left.
            const int v = rotated ? width - 1 - x : y;
            const std::size_t from = (static_cast<std::size_t>(top + y) * whole.width + left + x) * 4;
            const std::size_t to = (static_cast<std::size_t>(v) * cut.width + u) * 4;
            std::copy_n(whole.rgba.begin() + static_cast<std::ptrdiff_t>(from), 4,
                        cut.rgba.begin() + static_cast<std::ptrdiff_t>(to));
        }
    }
    return cut;
}

std::vector<Vector2> simplifyPolyline(const std::vector<Vector2>& points, double tolerance) {
    if (points.size() < 3)
        return points;
    std::vector<bool> keep(points.size(), false);
    keep.front() = true;
    keep.back() = true;
    simplifyRange(points, 0, points.size() - 1, tolerance, keep);
    std::vector<Vector2> result;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (keep[i])
            result.push_back(points[i]);
    }
    return result;
}

std::vector<Vector2> alphaOutline(const SpritePixels& pixels, Vector2 size, Vector2 anchor) {
    // A buffer shorter than its stated size gives an empty outline instead of reads past its end.
    if (pixels.width <= 0 || pixels.height <= 0 ||
        pixels.rgba.size() < static_cast<std::size_t>(pixels.width) * pixels.height * 4)
        return {};
    // Large pictures shrink and small ones are never enlarged: 1024 x 512 gives k = 0.25 and a 256
    // x 128 bitmap.
    const double k = std::min(1.0, static_cast<double>(kTraceSide) / std::max(pixels.width, pixels.height));
    // A very thin picture could round to 0 cells, so each side keeps at least one.
    const int width = std::max(1, static_cast<int>(std::lround(pixels.width * k)));
    const int height = std::max(1, static_cast<int>(std::lround(pixels.height * k)));
    // The working bitmap samples the nearest source pixel of each cell.
    std::vector<std::uint8_t> solid(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const int sy = std::min(pixels.height - 1, static_cast<int>((y + 0.5) * pixels.height / height));
        for (int x = 0; x < width; ++x) {
            const int sx = std::min(pixels.width - 1, static_cast<int>((x + 0.5) * pixels.width / width));
            const std::uint8_t alpha = pixels.rgba[(static_cast<std::size_t>(sy) * pixels.width + sx) * 4 + 3];
            solid[static_cast<std::size_t>(y) * width + x] = alpha >= kSolidAlpha ? 1 : 0;
        }
    }
    // Cells outside the bitmap count as empty, which makes solid pixels on the picture's border
    // edge pixels.
    const auto isSolid = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height && solid[static_cast<std::size_t>(y) * width + x];
    };
    std::vector<Vector2> corners;
    std::size_t edgePixels = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!isSolid(x, y) || (isSolid(x - 1, y) && isSolid(x + 1, y) && isSolid(x, y - 1) && isSolid(x, y + 1)))
                continue;
            ++edgePixels;
            const double px = x;
            const double py = y;
            // All four corners are added because a pixel covers a whole cell: the last of 256
            // columns reaches x = 256, the full width of the sprite.
            corners.insert(corners.end(), {{px, py}, {px + 1, py}, {px + 1, py + 1}, {px, py + 1}});
        }
    }
    if (edgePixels < 3)
        return {};
    std::vector<Vector2> hull = convexHull(std::move(corners));
    for (Vector2& point : hull) {
        // Turns cells into a share of the sprite's size, then moves the origin to the anchor. At
        // size 64 and anchor 0.5, the left edge becomes -32 and the right edge 32.
        point = {point.x / width * size.x - anchor.x * size.x, point.y / height * size.y - anchor.y * size.y};
    }
    if (hull.size() <= 3)
        return hull;
    std::vector<Vector2> ring = hull;
    // Repeating the first point lets the closing edge be simplified too. The copy is always kept
    // as an end point, so it is removed again afterwards.
    ring.push_back(hull.front());
    std::vector<Vector2> simplified = simplifyPolyline(ring, kSimplifyTolerance);
    simplified.pop_back();
    // A tiny sprite can lie wholly within the tolerance, leaving one point. The hull has at least
    // four points here, so its first three still make a polygon.
    if (simplified.size() < 3)
        return {hull.begin(), hull.begin() + 3};
    return simplified;
}

std::shared_ptr<Component> generateSpriteCollider(GeneratedColliderKind kind, const SpriteRendererComponent& sprite,
                                                  const SpritePixels* pixels) {
    const Vector2 s = sprite.size;
    const Vector2 a = sprite.anchor;
    // Offset from the anchor to the middle of the sprite: size 100 x 50 with anchor (0, 0) gives
    // (50, 25), and anchor (0.5, 0.5) gives (0, 0).
    const Vector2 centre{(0.5 - a.x) * s.x, (0.5 - a.y) * s.y};
    switch (kind) {
    case GeneratedColliderKind::Box: {
        auto box = createBoxCollider2D(s);
        box->offset = centre;
        return box;
    }
    case GeneratedColliderKind::Circle: {
        // The shorter side sets the diameter, so the circle stays inside the sprite: 100 x 50
        // gives radius 25.
        auto circle = createCircleCollider2D(std::min(s.x, s.y) / 2);
        circle->offset = centre;
        return circle;
    }
    case GeneratedColliderKind::Capsule: {
        auto capsule = createCapsuleCollider2D(s);
        capsule->offset = centre;
        return capsule;
    }
    case GeneratedColliderKind::PolygonAlpha:
        break;
    }
    if (!pixels) {
        return createPolygonCollider2D({{-a.x * s.x, -a.y * s.y},
                                        {(1 - a.x) * s.x, -a.y * s.y},
                                        {(1 - a.x) * s.x, (1 - a.y) * s.y},
                                        {-a.x * s.x, (1 - a.y) * s.y}});
    }
    std::vector<Vector2> outline = alphaOutline(*pixels, s, a);
    return outline.empty() ? createPolygonCollider2D() : createPolygonCollider2D(std::move(outline));
}

} // namespace zantu::editor
