/*
 * Reads, writes and creates collider shapes that share one struct but store different keys. The
 * `type` string picks a field table, and that table decides which members are read and written.
 * Both reading and the factories start from the same blank shape of the type; reading then lays
 * the stored fields over it, while a factory adds a fresh id and its arguments. A type without a
 * table of its own uses one that holds only `type`.
 */
#include "shared/types/components/composite_shapes.h"

#include "shared/types/record_io.h"
#include "shared/utils/id.h"

namespace zantu {

namespace {

using Shape = CompositeColliderShape2D;
using ShapeDefinition = RecordDefinition<Shape>;

// The fields every shape has, followed by the fields of its type.
template <class... Extra>
ShapeDefinition shapeDefinition(const char* name, Extra... extra) {
    return ShapeDefinition(name,
                           field("type", &Shape::type),
                           field("id", &Shape::id),
                           field("name", &Shape::name),
                           field("enabled", &Shape::enabled),
                           field("offset", &Shape::offset),
                           field("rotation", &Shape::rotation, {.step = 0.5}),
                           std::move(extra)...);
}

// The first call builds all four tables, whichever type is asked for, and they last until the
// program ends, so the returned pointers can be kept. A member outside a type's table is not read
// for it: a box leaves `radius` at its default of 32.
const ShapeDefinition* knownDefinition(std::string_view type) {
    static const ShapeDefinition box = shapeDefinition("CompositeBoxShape", field("size", &Shape::size, {.min = 1}));
    static const ShapeDefinition circle =
        shapeDefinition("CompositeCircleShape", field("radius", &Shape::radius, {.min = 1}));
    static const ShapeDefinition capsule =
        shapeDefinition("CompositeCapsuleShape", field("size", &Shape::size, {.min = 1}),
                        field("direction", &Shape::direction, {.options = {"vertical", "horizontal"}}));
    static const ShapeDefinition polygon = shapeDefinition("CompositePolygonShape", field("points", &Shape::points));
    if (type == "box") {
        return &box;
    }
    if (type == "circle") {
        return &circle;
    }
    if (type == "capsule") {
        return &capsule;
    }
    if (type == "polygon") {
        return &polygon;
    }
    return nullptr;
}

// A shape of a type this program does not know: only its `type` is read; every other key is kept as is.
const ShapeDefinition& otherDefinition() {
    static const ShapeDefinition other("CompositeShape", field("type", &Shape::type));
    return other;
}

// The struct's own defaults describe a box, so only what differs is set for the other types. `id`
// and `points` stay empty here: a stored polygon without points reads as having none, and the
// default square comes from the factory's default argument.
Shape blankShape(const std::string& type) {
    Shape shape;
    shape.type = type;
    if (type == "circle") {
        shape.name = "Circle";
    } else if (type == "capsule") {
        shape.name = "Capsule";
        shape.size = {48, 96};
    } else if (type == "polygon") {
        shape.name = "Polygon";
    }
    return shape;
}

} // namespace

// Anything but an object leaves the shape untouched. An object whose `type` is missing or not a
// string is read as a box.
void readJson(const Json& json, CompositeColliderShape2D& shape) {
    if (!json.is_object()) {
        return;
    }
    std::string type = "box";
    if (const auto stored = json.find("type"); stored != json.end() && stored->is_string()) {
        type = stored->get<std::string>();
    }
    // Resetting first drops whatever the shape held before and sets the defaults that missing keys
    // fall back to. {"type":"capsule"} therefore reads as a 48 by 96 shape named "Capsule", not as
    // the struct's 64 by 64 box.
    shape = blankShape(type);
    if (const ShapeDefinition* definition = knownDefinition(type)) {
        definition->read(json, shape);
    } else {
        otherDefinition().read(json, shape);
    }
}

// The table follows the current `type`, not the one the shape was read with: a box changed to
// "circle" is written by the table that has `radius` and no `size`.
Json toJson(const CompositeColliderShape2D& shape) {
    const ShapeDefinition* definition = knownDefinition(shape.type);
    return definition != nullptr ? definition->write(shape) : otherDefinition().write(shape);
}

const RecordInfo* compositeShapeInfo(std::string_view type) {
    const ShapeDefinition* definition = knownDefinition(type);
    return definition != nullptr ? &definition->info() : nullptr;
}

std::vector<Vector2> defaultPolygonPoints() {
    return {{-32, -32}, {32, -32}, {32, 32}, {-32, 32}};
}

// A tie counts as vertical: 48 by 96 and 64 by 64 give "vertical", 96 by 48 gives "horizontal".
std::string capsuleDirectionFor(Vector2 size) {
    return size.y >= size.x ? "vertical" : "horizontal";
}

CompositeColliderShape2D createCompositeBoxShape(Vector2 size) {
    Shape shape = blankShape("box");
    shape.id = createId("shape");
    shape.size = size;
    return shape;
}

CompositeColliderShape2D createCompositeCircleShape(double radius) {
    Shape shape = blankShape("circle");
    shape.id = createId("shape");
    shape.radius = radius;
    return shape;
}

CompositeColliderShape2D createCompositeCapsuleShape(Vector2 size) {
    Shape shape = blankShape("capsule");
    shape.id = createId("shape");
    shape.size = size;
    // Derived from the size because the blank shape is vertical whatever its proportions; without
    // this a 96 by 48 capsule would be created as vertical.
    shape.direction = capsuleDirectionFor(size);
    return shape;
}

CompositeColliderShape2D createCompositePolygonShape(std::vector<Vector2> points) {
    Shape shape = blankShape("polygon");
    shape.id = createId("shape");
    shape.points = std::move(points);
    return shape;
}

} // namespace zantu
