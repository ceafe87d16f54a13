#pragma once

#include "shared/types/record.h"
#include "shared/types/vector2.h"

#include <string>
#include <string_view>
#include <vector>

namespace zantu {

/// One shape of a CompositeCollider2D. The `type` ("box", "circle", "capsule" or "polygon") says which
/// further keys it has: `size` (box, capsule), `radius` (circle), `direction` (capsule), `points`
/// (polygon). A stored shape of another type keeps its keys and is written back unchanged.
struct CompositeColliderShape2D : RecordBase {
    std::string type = "box";
    std::string id;
    std::string name = "Box";
    bool enabled = true;
    Vector2 offset;
    /// Clockwise degrees.
    double rotation = 0;
    Vector2 size{64, 64};
    double radius = 32;
    /// "vertical" or "horizontal".
    std::string direction = "vertical";
    std::vector<Vector2> points;
};
void readJson(const Json& json, CompositeColliderShape2D& shape);
Json toJson(const CompositeColliderShape2D& shape);
/// The fields of a shape type (for the inspector), or null for a type this program does not know.
const RecordInfo* compositeShapeInfo(std::string_view type);

/// The square (-32, -32), (32, -32), (32, 32), (-32, 32): the default polygon of colliders and shapes.
std::vector<Vector2> defaultPolygonPoints();
/// "vertical" when size.y >= size.x, else "horizontal".
std::string capsuleDirectionFor(Vector2 size);

// Shape factories; each makes a fresh `shape` id.
CompositeColliderShape2D createCompositeBoxShape(Vector2 size = {64, 64});
CompositeColliderShape2D createCompositeCircleShape(double radius = 32);
CompositeColliderShape2D createCompositeCapsuleShape(Vector2 size = {48, 96});
CompositeColliderShape2D createCompositePolygonShape(std::vector<Vector2> points = defaultPolygonPoints());

} // namespace zantu
