#pragma once

#include <string>

namespace zantu {

struct EntityData;
struct WorldTransform;

/// Appends everything about an entity that shapes its body to `out`, as bytes: the entity's enabled flag and
/// layer, its Transform's enabled flag and world scale, its Rigidbody2D, every collider in component order,
/// the Tilemap read by a TilemapCollider2D, and, for a static body (which stays where it was built), the world
/// position and rotation. Two equal signatures make the same body, so a rebuild keeps the body it already has.
/// The position and rotation of a moving body are not part of it: the body itself says where it is.
void appendBodySignature(std::string& out, const EntityData& entity, const WorldTransform& placement);

} // namespace zantu
