#pragma once

#include "shared/types/components/component.h"
#include "shared/types/components/light.h"
#include "shared/types/components/tilemap.h"
#include "shared/types/components/transform.h"
#include "shared/types/vector2.h"
#include "shared/utils/transforms.h"

#include <array>
#include <optional>

#include <memory>
#include <string>

namespace zantu::editor {

/// A collider edited by dragging one of its handles by a world delta: the delta is turned into the
/// collider's space (rotated back by the Transform's rotation at the start, divided by its scale, a zero scale
/// counting as 1), then boxes and capsules grow symmetrically about their offset (never below 1), circles
/// change their radius, polygon and edge points move, composite shape centres move. Null when the handle
/// does not change this collider.
ComponentPtr dragColliderHandle(const Component& start, const std::string& handle, Vector2 worldDelta,
                                const TransformComponent& transformStart);

/// The scale after dragging a scale handle by a world delta over an object of the given size. The magnitude
/// never drops below 0.05 and the sign of the start scale is kept, so a mirrored sprite stays mirrored.
Vector2 dragScale(Vector2 startScale, const std::string& handle, Vector2 worldDelta, Vector2 objectSize);

/// A light-only entity's light after dragging a scale handle: a box light's size or a round light's radius
/// grows with the delta, never below 1.
std::shared_ptr<Light2DComponent> dragLightSize(const Light2DComponent& start, const std::string& handle,
                                                Vector2 worldDelta);

/// The rotation (degrees) after turning the rotate handle from the start angle (radians, about the object's
/// centre) to the pointer.
double dragRotation(double startRotation, double startAngle, Vector2 objectCenter, Vector2 pointerWorld);

/// The editor camera: the world point at the canvas centre and the zoom (0.15..4).
struct EditorCamera {
    static constexpr double kMinZoom = 0.15;
    static constexpr double kMaxZoom = 4.0;
    static constexpr Vector2 kDefaultPosition{0, 80};
    static constexpr double kDefaultZoom = 0.85;

    Vector2 position = kDefaultPosition;
    double zoom = kDefaultZoom;

    /// world = (screen − canvas / 2) ÷ zoom + position.
    Vector2 screenToWorld(Vector2 screen, Vector2 canvas) const;
    Vector2 worldToScreen(Vector2 world, Vector2 canvas) const;
    /// Zooms by a factor about a screen point, which keeps showing the same world point.
    void zoomAt(Vector2 screen, Vector2 canvas, double factor);
    /// Moves the camera so the scene follows the pointer by a screen delta.
    void panBy(Vector2 screenDelta);
    /// Back to the default view.
    void frameAll();
};

/// The world corners of the cells a rectangle fill from world point `a` to `b` covers on a tilemap placed
/// by `world` (the cells under both points and all between, kept inside the map), in the order top-left,
/// top-right, bottom-right, bottom-left of the map's own grid; none when the rectangle misses the map.
std::optional<std::array<Vector2, 4>> tileFillCorners(const WorldTransform& world, const TilemapComponent& tilemap,
                                                      Vector2 a, Vector2 b);

} // namespace zantu::editor
