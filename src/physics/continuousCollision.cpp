#include "physics/continuousCollision.h"

#include <algorithm>
#include <cmath>

namespace zantu {

float shapeThickness(const b2Shape& shape) {
    switch (shape.GetType()) {
    case b2Shape::e_circle:
        return 2.0f * shape.m_radius;
    case b2Shape::e_polygon: {
        // A convex polygon is thinnest across one of its edges: measure its depth behind each edge's normal.
        const auto& polygon = static_cast<const b2PolygonShape&>(shape);
        if (polygon.m_count < 3) {
            return 0.0f;
        }
        float thinnest = std::numeric_limits<float>::infinity();
        for (int32 i = 0; i < polygon.m_count; ++i) {
            float depth = 0;
            for (int32 j = 0; j < polygon.m_count; ++j) {
                depth = std::max(depth, b2Dot(polygon.m_normals[i], polygon.m_vertices[i] - polygon.m_vertices[j]));
            }
            thinnest = std::min(thinnest, depth);
        }
        return thinnest + 2.0f * polygon.m_radius;
    }
    default:
        return 0.0f;
    }
}

namespace {

/// How far a shape reaches from a point of its body's frame.
float shapeReach(const b2Shape& shape, b2Vec2 from) {
    switch (shape.GetType()) {
    case b2Shape::e_circle:
        return b2Distance(static_cast<const b2CircleShape&>(shape).m_p, from) + shape.m_radius;
    case b2Shape::e_polygon: {
        const auto& polygon = static_cast<const b2PolygonShape&>(shape);
        float reach = 0;
        for (int32 i = 0; i < polygon.m_count; ++i) {
            reach = std::max(reach, b2Distance(polygon.m_vertices[i], from));
        }
        return reach + polygon.m_radius;
    }
    default:
        // Unknown shapes count as thin already; their reach does not matter.
        return 0.0f;
    }
}

} // namespace

BodyExtent bodyExtent(const b2Body& body) {
    BodyExtent extent;
    const b2Vec2 centre = body.GetLocalCenter();
    for (const b2Fixture* fixture = body.GetFixtureList(); fixture; fixture = fixture->GetNext()) {
        if (!fixture->IsSensor()) {
            extent.thickness = std::min(extent.thickness, shapeThickness(*fixture->GetShape()));
            extent.reach = std::max(extent.reach, shapeReach(*fixture->GetShape(), centre));
        }
    }
    return extent;
}

bool needsContinuous(const b2Body& body, const BodyExtent& extent, float thinnestStatic, b2Vec2 gravity,
                     float seconds) {
    if (body.GetType() == b2_staticBody || !body.IsAwake() || !body.IsEnabled()) {
        return false;
    }
    const float speed = body.GetLinearVelocity().Length() +
                        gravity.Length() * std::abs(body.GetGravityScale()) * seconds +
                        std::abs(body.GetAngularVelocity()) * extent.reach;
    const float limit = 0.25f * std::min(extent.thickness, thinnestStatic);
    // Written so a speed that is not a number counts as fast.
    return !(speed * seconds < limit);
}

} // namespace zantu
