#pragma once

// When a step needs Box2D's continuous collision. With it on, Box2D sweeps every awake dynamic body against
// static geometry after the solver, which costs more than the rest of a step in a crowded scene. It only
// matters for a body fast enough to pass through a static collider between two steps (Box2D never sweeps two
// dynamic bodies against each other unless one is a bullet, which we do not make), so the world turns it on
// only for the steps where some body is that fast.

#include <box2d/box2d.h>

#include <limits>
#include <vector>

namespace zantu {

/// The sizes of a body that bound how far its fixtures move in a step (metres).
struct BodyExtent {
    /// The narrowest width of its solid fixtures; infinity for a body with none.
    float thickness = std::numeric_limits<float>::infinity();
    /// The farthest any of its solid fixtures reaches from its centre of mass, for rotation.
    float reach = 0;
};

/// The narrowest width of a shape (metres): its extent across its thinnest direction, skin included. 0 for
/// shapes it cannot judge, which makes every step that moves such a body continuous.
float shapeThickness(const b2Shape& shape);

/// The thickness and reach of a body's solid (non-sensor) fixtures.
BodyExtent bodyExtent(const b2Body& body);

/// Whether a body could move so far into a static collider in a step of `seconds` that the discrete solver
/// might push it out on the far side. `thinnestStatic` is the narrowest solid static collider of the world.
///
/// A point of the body travels at most its speed, what gravity adds in the step, and its spin times its reach.
/// A body that travels less than a quarter of the thinner of itself and the thinnest static collider cannot
/// tunnel, even when a contact in the step doubles its speed (a heavier body hitting it): tunnelling needs a
/// travel of half of both widths together.
bool needsContinuous(const b2Body& body, const BodyExtent& extent, float thinnestStatic, b2Vec2 gravity, float seconds);

/// The extents the step test needs, kept between rebuilds.
struct ContinuityCache {
    /// Per body, in the order of the adapter's body table.
    std::vector<BodyExtent> bodies;
    float thinnestStatic = std::numeric_limits<float>::infinity();
    /// Bodies were made or removed since the extents were measured.
    bool stale = true;
};

} // namespace zantu
