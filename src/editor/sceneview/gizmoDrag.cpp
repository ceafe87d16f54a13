/*
 * Holds the arithmetic behind dragging gizmos in the scene view: colliders, scale, light size,
 * rotation, the editor camera and the outline of a tile fill. The drag functions take the values
 * from the start of the drag along with the movement or pointer position, and return a new value
 * without changing their input. Angles are stored in degrees and converted to radians for the
 * trigonometry. Only the camera's zoom and pan methods change state, namely the camera's own.
 */
#include "editor/sceneview/gizmoDrag.h"

#include "shared/types/components/colliders.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zantu::editor {
namespace {

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

// Turns a world movement back by the object's rotation, then divides by its scale. At a rotation
// of 90 and a scale of 2, a movement of (0, 10) turns into (10, 0) and ends as (5, 0).
Vector2 intoColliderSpace(Vector2 delta, const TransformComponent& transform) {
    const double angle = -transform.rotation / kDegreesPerRadian;
    const double c = std::cos(angle), s = std::sin(angle);
    const Vector2 turned{delta.x * c - delta.y * s, delta.x * s + delta.y * c};
    // A scale of 0 counts as 1 to avoid dividing by zero.
    const double sx = transform.scale.x == 0 ? 1 : transform.scale.x;
    const double sy = transform.scale.y == 0 ? 1 : transform.scale.y;
    return {turned.x / sx, turned.y / sy};
}

/// The side handles of boxes and capsules: the shape grows symmetrically about its offset.
bool dragSide(Vector2& size, const std::string& handle, Vector2 d) {
    // The change is doubled because both sides move while the offset stays: a width of 40 with the
    // left handle moved by -5 becomes 50, 5 more on each side. Sizes stop at 1, and an unknown
    // handle returns false with the size untouched.
    if (handle == "collider-left") {
        size.x = std::max(1.0, size.x - 2 * d.x);
    } else if (handle == "collider-right") {
        size.x = std::max(1.0, size.x + 2 * d.x);
    } else if (handle == "collider-top") {
        size.y = std::max(1.0, size.y - 2 * d.y);
    } else if (handle == "collider-bottom") {
        size.y = std::max(1.0, size.y + 2 * d.y);
    } else {
        return false;
    }
    return true;
}

/// The index N of "collider-point-N" or "collider-shape-N-center", or -1.
long handleIndex(const std::string& handle, const std::string& prefix, const std::string& suffix = {}) {
    // A name no longer than prefix and suffix together has no room for a digit.
    // "collider-point-12" with the prefix "collider-point-" gives 12.
    if (handle.size() <= prefix.size() + suffix.size() || handle.compare(0, prefix.size(), prefix) != 0)
        return -1;
    if (!suffix.empty() && handle.compare(handle.size() - suffix.size(), suffix.size(), suffix) != 0)
        return -1;
    const std::string digits = handle.substr(prefix.size(), handle.size() - prefix.size() - suffix.size());
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return -1;
    }
    // Nine digits fit a 32-bit long; a longer number could make std::stol throw.
    return digits.size() > 9 ? -1 : std::stol(digits);
}

template <class T> std::shared_ptr<T> copyOf(const T& start) {
    return std::static_pointer_cast<T>(start.clone());
}

} // namespace

// Returns a changed copy, or null when the handle does not belong to this kind of collider or its
// index is past the end.
ComponentPtr dragColliderHandle(const Component& start, const std::string& handle, Vector2 worldDelta,
                                const TransformComponent& transformStart) {
    const Vector2 d = intoColliderSpace(worldDelta, transformStart);
    if (const auto* box = componentAs<BoxCollider2DComponent>(&start)) {
        auto next = copyOf(*box);
        return dragSide(next->size, handle, d) ? next : nullptr;
    }
    if (const auto* capsule = componentAs<CapsuleCollider2DComponent>(&start)) {
        auto next = copyOf(*capsule);
        return dragSide(next->size, handle, d) ? next : nullptr;
    }
    if (const auto* circle = componentAs<CircleCollider2DComponent>(&start)) {
        if (handle != "collider-radius")
            return nullptr;
        auto next = copyOf(*circle);
        // Only the movement along the collider's own x axis counts: a radius of 20 moved by -30
        // stops at 1.
        next->radius = std::max(1.0, circle->radius + d.x);
        return next;
    }
    const auto movePoint = [&](auto& points) {
        const long index = handleIndex(handle, "collider-point-");
        if (index < 0 || static_cast<std::size_t>(index) >= points.size())
            return false;
        points[index] = {points[index].x + d.x, points[index].y + d.y};
        return true;
    };
    if (const auto* polygon = componentAs<PolygonCollider2DComponent>(&start)) {
        auto next = copyOf(*polygon);
        return movePoint(next->points) ? next : nullptr;
    }
    if (const auto* edge = componentAs<EdgeCollider2DComponent>(&start)) {
        auto next = copyOf(*edge);
        return movePoint(next->points) ? next : nullptr;
    }
    if (const auto* composite = componentAs<CompositeCollider2DComponent>(&start)) {
        const long index = handleIndex(handle, "collider-shape-", "-center");
        if (index < 0 || static_cast<std::size_t>(index) >= composite->shapes.size())
            return nullptr;
        auto next = copyOf(*composite);
        Vector2& offset = next->shapes[index].offset;
        offset = {offset.x + d.x, offset.y + d.y};
        return next;
    }
    return nullptr;
}

Vector2 dragScale(Vector2 startScale, const std::string& handle, Vector2 d, Vector2 objectSize) {
    // The magnitude is clamped, the sign kept: dragging the handle of a mirrored sprite never un-mirrors it.
    const auto scaled = [](double start, double delta, double size) {
        // The movement counts as a share of the object's size: a scale of -2, a size of 100 and a
        // delta of 50 give 2 * 1.5 = 3, returned as -3. Sizes under 20 count as 20, so tiny
        // objects do not jump in scale. Dragging past zero stops at 0.05.
        const double magnitude = std::max(0.05, std::abs(start) * (1 + delta / std::max(20.0, size)));
        return start < 0 ? -magnitude : magnitude;
    };
    Vector2 next = startScale;
    if (handle == "scale-x" || handle == "scale-xy")
        next.x = scaled(startScale.x, d.x, objectSize.x);
    if (handle == "scale-y" || handle == "scale-xy")
        next.y = scaled(startScale.y, d.y, objectSize.y);
    return next;
}

std::shared_ptr<Light2DComponent> dragLightSize(const Light2DComponent& start, const std::string& handle, Vector2 d) {
    auto next = copyOf(start);
    if (start.shape == "box") {
        // A box's size is its full extent, so it changes by twice the movement, while a radius
        // changes by the movement itself.
        if (handle == "scale-x" || handle == "scale-xy")
            next->size.x = std::max(1.0, start.size.x + 2 * d.x);
        if (handle == "scale-y" || handle == "scale-xy")
            next->size.y = std::max(1.0, start.size.y + 2 * d.y);
    } else {
        // The corner handle takes the mean of both axes, so (10, 20) grows the radius by 15.
        const double grow = handle == "scale-x" ? d.x : handle == "scale-y" ? d.y : (d.x + d.y) / 2;
        next->radius = std::max(1.0, start.radius + grow);
    }
    return next;
}

// startAngle is in radians and startRotation in degrees. From a rotation of 30 and a start angle
// of 0, a pointer straight along +y gives 120. The result is not wrapped to a range; where atan2
// jumps from pi to -pi it shifts by 360, which is the same orientation.
double dragRotation(double startRotation, double startAngle, Vector2 objectCenter, Vector2 pointerWorld) {
    const double angle = std::atan2(pointerWorld.y - objectCenter.y, pointerWorld.x - objectCenter.x);
    return startRotation + (angle - startAngle) * kDegreesPerRadian;
}

Vector2 EditorCamera::screenToWorld(Vector2 screen, Vector2 canvas) const {
    // The canvas centre shows the camera position. On an 800 by 600 canvas with zoom 2 and
    // position (100, 50), the screen point (600, 300) is the world point (200, 50).
    return {(screen.x - canvas.x / 2) / zoom + position.x, (screen.y - canvas.y / 2) / zoom + position.y};
}

Vector2 EditorCamera::worldToScreen(Vector2 world, Vector2 canvas) const {
    return {(world.x - position.x) * zoom + canvas.x / 2, (world.y - position.y) * zoom + canvas.y / 2};
}

void EditorCamera::zoomAt(Vector2 screen, Vector2 canvas, double factor) {
    // Taken before the zoom changes, since this is the world point that must stay under the
    // pointer.
    const Vector2 anchor = screenToWorld(screen, canvas);
    zoom = std::clamp(zoom * factor, kMinZoom, kMaxZoom);
    // Uses the clamped zoom, so at a limit the camera stays put. Going from zoom 1 to 2 at x = 600
    // on an 800 wide canvas with position 0, the anchor is 200 and the new position is 200 - 200 /
    // 2 = 100.
    position = {anchor.x - (screen.x - canvas.x / 2) / zoom, anchor.y - (screen.y - canvas.y / 2) / zoom};
}

void EditorCamera::panBy(Vector2 screenDelta) {
    // The camera moves against the drag, so the content follows the pointer.
    position = {position.x - screenDelta.x / zoom, position.y - screenDelta.y / zoom};
}

void EditorCamera::frameAll() {
    position = kDefaultPosition;
    zoom = kDefaultZoom;
}

std::optional<std::array<Vector2, 4>> tileFillCorners(const WorldTransform& world, const TilemapComponent& tilemap,
                                                      Vector2 a, Vector2 b) {
    // Written as a negated comparison so that a NaN tile size is refused too.
    if (!(tilemap.tileSize.x > 0) || !(tilemap.tileSize.y > 0) || tilemap.columns < 1 || tilemap.rows < 1)
        return std::nullopt;
    const double angle = world.rotation / kDegreesPerRadian;
    const double c = std::cos(angle), s = std::sin(angle);
    const double sx = world.scale.x == 0 ? 1 : world.scale.x;
    const double sy = world.scale.y == 0 ? 1 : world.scale.y;
    // World point to cell, as painting finds it: turned back by the rotation, divided by scale and tile size.
    const auto cellOf = [&](Vector2 p) {
        const double dx = p.x - world.position.x, dy = p.y - world.position.y;
        return Vector2{std::floor((dx * c + dy * s) / sx / tilemap.tileSize.x),
                       std::floor((-dx * s + dy * c) / sy / tilemap.tileSize.y)};
    };
    const Vector2 ca = cellOf(a), cb = cellOf(b);
    if (!std::isfinite(ca.x) || !std::isfinite(ca.y) || !std::isfinite(cb.x) || !std::isfinite(cb.y))
        return std::nullopt;
    // The points may come in either order, and the part of the fill outside the map is cut off:
    // with 10 columns, cells -3 and 4 give 0 to 4. A fill wholly outside leaves an empty range, as
    // cells 12 and 15 give left 12 and right 9, and has no corners.
    const double left = std::max(0.0, std::min(ca.x, cb.x));
    const double right = std::min(tilemap.columns - 1.0, std::max(ca.x, cb.x));
    const double top = std::max(0.0, std::min(ca.y, cb.y));
    const double bottom = std::min(tilemap.rows - 1.0, std::max(ca.y, cb.y));
    if (left > right || top > bottom)
        return std::nullopt;
    const auto toWorld = [&](double column, double row) {
        const double lx = column * tilemap.tileSize.x * sx, ly = row * tilemap.tileSize.y * sy;
        return Vector2{world.position.x + lx * c - ly * s, world.position.y + lx * s + ly * c};
    };
    // The far edges lie one cell further on, so the last column and row are enclosed: columns 2 to
    // 4 of 32 wide tiles reach from 64 to 160 at scale 1.
    return std::array<Vector2, 4>{toWorld(left, top), toWorld(right + 1, top), toWorld(right + 1, bottom + 1),
                                  toWorld(left, bottom + 1)};
}

} // namespace zantu::editor
