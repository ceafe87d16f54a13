/*
 * Builds the list of shapes that the editor draws for the current selection, tool and scene.
 * buildEditorOverlay creates one OverlayBuilder and passes it through the guide, selection box and
 * gizmo steps, which append to the same list in that order. Geometry is in world units, while line
 * widths and handle sizes are multiplied by the builder's t so that they keep their size on screen
 * at any ordinary zoom. The functions for primary objects, local bounds and the edited collider
 * are also used by picking, so that what is drawn and what can be grabbed stay in step.
 */
#include "renderer/overlay/editorOverlay.h"

#include "renderer/gfx/Color.h"
#include "renderer/scene/lightGradient.h"
#include "shared/types/components/camera.h"
#include "shared/types/components/colliders.h"
#include "shared/types/components/light.h"
#include "shared/types/components/particles.h"
#include "shared/types/components/tilemap.h"
#include "shared/types/components/transform.h"
#include "shared/utils/transforms.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

namespace zantu::gfx {
namespace {

constexpr double kDegrees = std::numbers::pi / 180.0;

// A string that does not parse as a colour falls back to white instead of failing.
Color color(const char* hex) {
    return parseHexColor(hex).value_or(Color::white());
}

// Overlay geometry is worked out in double and narrowed to float here, as a shape is emitted.
Vec2 vec(Vector2 p) {
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

Vector2 rotateDegrees(Vector2 p, double degrees) {
    const double c = std::cos(degrees * kDegrees), s = std::sin(degrees * kDegrees);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

Vector2 plus(Vector2 a, Vector2 b) {
    return {a.x + b.x, a.y + b.y};
}

/// Collects overlay shapes with the styles the overlay uses.
class OverlayBuilder {
public:
    // t is the world length of one screen unit. At zoom 2 it is 0.5, so a square of 7 * t is 3.5
    // world units and 7 on screen. The floor keeps a zero or negative zoom from giving an infinite
    // or negative size.
    explicit OverlayBuilder(double zoom) : m_t(1.0 / std::max(zoom, 1e-6)) {}

    double t() const { return m_t; }

    // The width is in world units, so callers multiply by t themselves. Fewer than two points make
    // no segment and add nothing, which lets callers pass an empty or single-point outline.
    void stroke(std::vector<Vector2> points, bool closed, const char* hex, double width, float alpha = 1.0f) {
        if (points.size() < 2)
            return;
        std::vector<Vec2> converted;
        converted.reserve(points.size());
        for (const Vector2& p : points)
            converted.push_back(vec(p));
        ShapeStyle style;
        style.stroke = color(hex);
        style.strokeWidth = static_cast<float>(width);
        m_shapes.push_back({Shape::polyline(std::move(converted), closed), style, alpha});
    }

    void line(Vector2 from, Vector2 to, const char* hex, double width, float alpha = 1.0f) {
        stroke({from, to}, false, hex, width, alpha);
    }

    void strokeRect(double left, double top, double right, double bottom, const char* hex, double width,
                    float alpha = 1.0f) {
        stroke({{left, top}, {right, top}, {right, bottom}, {left, bottom}}, true, hex, width, alpha);
    }

    void strokeCircle(Vector2 center, double radius, const char* hex, double width, float alpha = 1.0f) {
        ShapeStyle style;
        style.stroke = color(hex);
        style.strokeWidth = static_cast<float>(width);
        m_shapes.push_back({Shape::circle(vec(center), static_cast<float>(radius)), style, alpha});
    }

    void fillCircle(Vector2 center, double radius, const char* hex, float alpha = 1.0f) {
        ShapeStyle style;
        style.fill = color(hex);
        m_shapes.push_back({Shape::circle(vec(center), static_cast<float>(radius)), style, alpha});
    }

    void fillPolygon(std::vector<Vector2> points, const char* hex, float alpha = 1.0f) {
        std::vector<Vec2> converted;
        converted.reserve(points.size());
        for (const Vector2& p : points)
            converted.push_back(vec(p));
        ShapeStyle style;
        style.fill = color(hex);
        m_shapes.push_back({Shape::polygon(std::move(converted)), style, alpha});
    }

    /// A filled square of `side` centred on a point.
    void square(Vector2 center, double side, const char* hex, float alpha = 1.0f) {
        const double h = side / 2;
        ShapeStyle style;
        style.fill = color(hex);
        const Rect rect{static_cast<float>(center.x - h), static_cast<float>(center.y - h), static_cast<float>(side),
                        static_cast<float>(side)};
        m_shapes.push_back({Shape::rectangle(rect), style, alpha});
    }

    // Moves the list out, so this is the last call on a builder.
    std::vector<OverlayShape> take() { return std::move(m_shapes); }

private:
    double m_t;
    std::vector<OverlayShape> m_shapes;
};

/// Where an entity stands for selection: its primary render object, or for a UI entity without world
/// drawables, a stand-in around its UI rectangle.
struct Representative {
    Vector2 position;
    double width = 0;
    double height = 0;
    // Edges relative to position, not world coordinates; callers add the two.
    LocalBounds bounds;
};

// A render object takes precedence over a UI rectangle. An entity with neither yields nullopt, and
// buildEditorOverlay then draws no box or gizmo for it.
std::optional<Representative> representative(const EditorOverlayView& view, const std::string& entityId) {
    if (const RenderObject* object = view.primary(entityId)) {
        return Representative{object->position, object->width, object->height, renderObjectLocalBounds(*object)};
    }
    if (!view.uiRects)
        return std::nullopt;
    const auto found = view.uiRects->find(entityId);
    if (found == view.uiRects->end())
        return std::nullopt;
    const UIRect& rect = found->second;
    // The centre goes through the full screen-to-world mapping, while the size needs just the
    // zoom. A 200 x 50 rectangle at zoom 2 becomes 100 x 25 with bounds (-50, -12.5) to (50, 12.5)
    // around that centre.
    const Vec2 center = view.screenToWorld.apply(
        {static_cast<float>(rect.x + rect.width / 2), static_cast<float>(rect.y + rect.height / 2)});
    const double zoom = std::max(view.zoom, 1e-6);
    const double w = rect.width / zoom, h = rect.height / zoom;
    return Representative{{center.x, center.y}, w, h, {-w / 2, -h / 2, w / 2, h / 2}};
}

// Draws the outline of each enabled collider on the entity, then its handles if the collider tool
// is on, then its one-way arrow. Triggers and solid colliders differ in colour and in dashed
// against continuous lines.
void drawColliderGuides(OverlayBuilder& out, const EntityData& entity, const WorldTransform& world,
                        const EditorOverlayState& state) {
    const double t = out.t();
    // A disabled tilemap comes back as null here, so a tilemap collider on the entity then has no
    // outline.
    const TilemapComponent* tilemap = entity.enabledComponent<TilemapComponent>();
    const bool colliderTool = state.transformTool == "collider";
    for (const auto& component : entity.components) {
        const Collider2DComponentBase* base = asCollider2D(component.get());
        if (!base || !component->enabled)
            continue;
        const char* hex = base->isTrigger ? overlayColors::kTrigger : overlayColors::kSolid;
        const bool edge = componentAs<EdgeCollider2DComponent>(component.get()) != nullptr;
        for (ColliderOutline& outline : colliderOutlines(*component, world, tilemap)) {
            if (base->isTrigger) {
                // Dashed: every other segment, wrapping to the first point.
                const std::size_t n = outline.points.size();
                // A 32-point circle gives 16 dashes, and a box gives two opposite sides, 0-1 and
                // 2-3. The n >= 2 test keeps a lone point from being joined to itself.
                for (std::size_t i = 0; n >= 2 && i < n; i += 2) {
                    out.line(outline.points[i], outline.points[(i + 1) % n], hex, 1.4 * t, 0.95f);
                }
            } else {
                out.stroke(std::move(outline.points), !edge, hex, 1.4 * t, 0.95f);
            }
        }
        // With an active collider only its handles show; otherwise every collider's do.
        if (colliderTool && (!state.activeColliderId || component->id == *state.activeColliderId)) {
            for (const OverlayHandle& handle : colliderHandles(*component, world)) {
                out.square(handle.position, 7 * t, hex);
            }
        }
        if (base->oneWay) {
            Vector2 direction = base->oneWayDirection;
            // The direction is normalised, so its stored length has no effect: (3, 4) has length 5
            // and gives the tip (14.4, 19.2). For a zero direction the length becomes 1, which
            // avoids 0 / 0; the tip then falls on the origin and the dot marks it.
            double length = std::hypot(direction.x, direction.y);
            if (length == 0)
                length = 1;
            const Vector2 tip{direction.x / length * 24, direction.y / length * 24};
            const Vector2 from = colliderPointToWorld({0, 0}, base->offset, world);
            // The tip passes through the collider's transform, so the arrow turns and scales with
            // the entity. Its 24 units are local ones, not screen units as in the gizmos.
            const Vector2 to = colliderPointToWorld(tip, base->offset, world);
            out.line(from, to, overlayColors::kSelection, 2 * t);
            out.fillCircle(to, 3 * t, overlayColors::kSelection);
        }
    }
}

// Takes the world position alone, so the emitter's shape is drawn unrotated and at its stored
// size. A shape other than circle or box is marked with a dot.
void drawParticleGuide(OverlayBuilder& out, const ParticleEmitterComponent& emitter, Vector2 p) {
    const double t = out.t();
    const double w = 1.2 * t;
    if (emitter.shape == "circle") {
        out.strokeCircle(p, emitter.shapeRadius, overlayColors::kParticle, w, 0.7f);
    } else if (emitter.shape == "box") {
        const double hw = emitter.shapeSize.x / 2, hh = emitter.shapeSize.y / 2;
        out.strokeRect(p.x - hw, p.y - hh, p.x + hw, p.y + hh, overlayColors::kParticle, w, 0.7f);
    } else {
        out.fillCircle(p, 4 * t, overlayColors::kParticle, 0.9f);
    }
    // The direction is in degrees and measured from +x towards +y, so 90 points down on screen.
    // The line is 40 screen units long at any ordinary zoom, as it shows an angle and not a
    // distance.
    const double angle = emitter.direction * kDegrees;
    out.line(p, {p.x + std::cos(angle) * 40 * t, p.y + std::sin(angle) * 40 * t}, overlayColors::kParticle, w, 0.9f);
}

void drawLightGuide(OverlayBuilder& out, const Light2DComponent& light, const WorldTransform& world) {
    const double t = out.t();
    const double w = 1.2 * t;
    // Applies rotation and position but not the entity's scale. pickGizmo passes a scale of (1, 1)
    // for the same handle; the two must change together or the dot can no longer be grabbed where
    // it is drawn.
    const auto place = [&](Vector2 local) { return plus(world.position, rotateDegrees(local, world.rotation)); };
    const auto boundary = [&](double factor, float alpha, double width) {
        if (light.shape == "box") {
            const double hw = light.size.x * factor / 2, hh = light.size.y * factor / 2;
            out.stroke({place({-hw, -hh}), place({hw, -hh}), place({hw, hh}), place({-hw, hh})}, true,
                       overlayColors::kLight, width, alpha);
        } else {
            out.strokeCircle(world.position, light.radius * factor, overlayColors::kLight, width, alpha);
        }
    };
    boundary(1, 0.75f, w);
    // The inner line marks the size left after the falloff share is taken off: a radius of 200
    // with falloff 0.25 gives a second circle at 150. With falloff 0 it would lie on the outer
    // one, so it is left out.
    if (light.falloff > 0)
        boundary(1 - light.falloff, 0.35f, 0.6 * w);
    const Vector2 s = normalizedLightSource(light.shape, light.source);
    // The normalised source is a fraction of the half size for a box and of the radius otherwise.
    // For a box of (100, 40), a source of (1, -0.5) lands at (50, -10) before rotation.
    const Vector2 local = light.shape == "box" ? Vector2{s.x * light.size.x / 2, s.y * light.size.y / 2}
                                               : Vector2{s.x * light.radius, s.y * light.radius};
    const Vector2 handle = place(local);
    // With the source at the centre the line would have almost no length, so just the dot is
    // drawn.
    if (std::abs(s.x) > 0.001 || std::abs(s.y) > 0.001) {
        out.line(world.position, handle, overlayColors::kLight, 0.7 * w, 0.45f);
    }
    out.fillCircle(handle, 4 * t, overlayColors::kLight, 0.95f);
}

void drawTilemapGuide(OverlayBuilder& out, const TilemapComponent& tilemap, const WorldTransform& world) {
    const double t = out.t();
    // Scales and turns a point about the entity's position, so local (0, 0) is the corner from
    // which columns and rows are counted.
    const auto place = [&](double x, double y) {
        return plus(world.position, rotateDegrees({x * world.scale.x, y * world.scale.y}, world.rotation));
    };
    const double tw = tilemap.tileSize.x, th = tilemap.tileSize.y;
    // Negative counts become 0 before they are converted to an unsigned size below, where they
    // would turn into huge values.
    const int columns = std::max(0, tilemap.columns), rows = std::max(0, tilemap.rows);
    for (int c = 0; c <= columns; ++c) {
        out.line(place(c * tw, 0), place(c * tw, rows * th), overlayColors::kTileGrid, 0.7 * t, 0.38f);
    }
    for (int r = 0; r <= rows; ++r) {
        out.line(place(0, r * th), place(columns * tw, r * th), overlayColors::kTileGrid, 0.7 * t, 0.38f);
    }
    for (const TilemapLayer& layer : tilemap.layers) {
        if (!layer.collision || !layer.enabled)
            continue;
        // Bounded by both the stored tiles and the grid, so a short list is not read past its end
        // and surplus tiles are ignored. The cast makes the product a size_t one instead of int.
        // With 0 columns there are no cells, so the modulo and division below do not run with a
        // zero divisor.
        const std::size_t cells = std::min(layer.tiles.size(), static_cast<std::size_t>(columns) * rows);
        for (std::size_t index = 0; index < cells; ++index) {
            // A negative value marks an empty cell; tile 0 counts as filled.
            if (layer.tiles[index] < 0)
                continue;
            // Tiles are stored row by row: index 7 with 5 columns is column 2, row 1.
            const double x = static_cast<double>(index % columns) * tw, y = static_cast<double>(index / columns) * th;
            // Insets the square by 2 local units on each side, leaving a gap where the grid lines
            // run.
            out.fillPolygon({place(x + 2, y + 2), place(x + tw - 2, y + 2), place(x + tw - 2, y + th - 2),
                             place(x + 2, y + th - 2)},
                            overlayColors::kSolid, 0.2f);
        }
        break; // only the first collision layer
    }
}

// Draws camera frames for the whole scene, then the other guides for selected entities. It
// dereferences view.scene, so the caller must have checked it, as buildEditorOverlay does.
void drawEditorGuides(OverlayBuilder& out, const EditorOverlayView& view, const EditorOverlayState& state) {
    const SceneData& scene = *view.scene;
    const double t = out.t();
    // World transforms are resolved only for the entities that show something (each walks its parents), so
    // a drag step on a large scene does not pay for every entity.
    const auto cameraFrame = [&](const EntityData& entity) {
        // The components are tested again even for entities from cameraEntities, so an entry whose
        // camera has since been disabled or removed draws nothing.
        const auto* camera = entity.enabledComponent<Camera2DComponent>();
        if (camera && entity.component<TransformComponent>()) {
            // A higher zoom shows less of the world: a 1280 x 720 viewport at zoom 2 frames 640 x
            // 360 units. The floor of 0.01 avoids a division by zero.
            const double zoom = std::max(0.01, camera->zoom);
            const double hw = camera->viewport.x / zoom / 2, hh = camera->viewport.y / zoom / 2;
            const Vector2 p = resolveWorldTransform(entity, scene).position;
            out.strokeRect(p.x - hw, p.y - hh, p.x + hw, p.y + hh, overlayColors::kTrigger, t, 0.65f);
        }
    };
    if (view.cameraEntities) {
        for (const std::size_t index : *view.cameraEntities) {
            // Skips positions past the end, in case the supplied list is older than the scene.
            if (index < scene.entities.size()) {
                cameraFrame(*scene.entities[index]);
            }
        }
    } else {
        for (std::size_t i = 0; i < scene.entities.size(); ++i) {
            cameraFrame(*scene.entities[i]);
        }
    }
    for (const std::string& id : state.selection) {
        // A selected id that is no longer in the scene is skipped, as is an entity without a
        // transform.
        const auto index = scene.indexOf(id);
        if (!index)
            continue;
        const EntityData& entity = *scene.entities[*index];
        if (!entity.component<TransformComponent>())
            continue;
        const WorldTransform world = resolveWorldTransform(entity, scene);
        drawColliderGuides(out, entity, world, state);
        if (const auto* emitter = entity.enabledComponent<ParticleEmitterComponent>()) {
            drawParticleGuide(out, *emitter, world.position);
        }
        if (const auto* light = entity.enabledComponent<Light2DComponent>())
            drawLightGuide(out, *light, world);
        if (const auto* tilemap = entity.enabledComponent<TilemapComponent>())
            drawTilemapGuide(out, *tilemap, world);
    }
}

// The direction must be a unit vector, as the lengths are multiplied straight into it. At zoom 1
// from (0, 0) along (1, 0), the shaft ends at (62, 0) and the head is (62, 0), (52, 5), (52, -5).
// pickGizmo tests the same 62 units.
void drawArrow(OverlayBuilder& out, Vector2 p, Vector2 direction, const char* hex) {
    const double t = out.t();
    const Vector2 tip{p.x + direction.x * 62 * t, p.y + direction.y * 62 * t};
    const Vector2 base{tip.x - direction.x * 10 * t, tip.y - direction.y * 10 * t};
    const Vector2 side{-direction.y * 5 * t, direction.x * 5 * t};
    out.line(p, tip, hex, 2 * t);
    out.fillPolygon({tip, plus(base, side), {base.x - side.x, base.y - side.y}}, hex);
}

// Draws handles for move, rotate and scale; other tools add nothing here. pickGizmo repeats these
// positions, so a change to one must be made in the other.
void drawGizmo(OverlayBuilder& out, const Representative& object, const std::string& tool) {
    const double t = out.t();
    const Vector2 p = object.position;
    if (tool == "move") {
        drawArrow(out, p, {1, 0}, overlayColors::kAxisX);
        drawArrow(out, p, {0, -1}, overlayColors::kAxisY);
    } else if (tool == "rotate") {
        // The ring clears the larger side by 24 screen units: a 100 x 60 object at zoom 2 gets a
        // radius of 50 + 12 = 62.
        const double radius = std::max(object.width, object.height) / 2 + 24 * t;
        out.strokeCircle(p, radius, overlayColors::kSolid, 2 * t, 0.95f);
        out.fillCircle({p.x + radius, p.y}, 5 * t, overlayColors::kSolid);
    } else if (tool == "scale") {
        // The edges come from the unrotated bounds, so the handles stay on the world axes when the
        // object is turned.
        const double right = p.x + object.bounds.right, bottom = p.y + object.bounds.bottom;
        out.square({right, p.y}, 9 * t, overlayColors::kAxisX);
        out.square({p.x, bottom}, 9 * t, overlayColors::kAxisY);
        out.square({right, bottom}, 9 * t, overlayColors::kSelection);
    }
}

} // namespace

// When primaryObject is set its answer is final: a null from it does not fall back to the search.
const RenderObject* EditorOverlayView::primary(std::string_view entityId) const {
    return primaryObject ? primaryObject(entityId) : primaryRenderObject(renderObjects, entityId);
}

// A sprite ends the search at once, while a tilemap or other object must wait until the end
// because a sprite may still follow. The result points into the given span and lives no longer
// than its storage.
const RenderObject* primaryRenderObject(std::span<const RenderObject> objects, std::string_view entityId) {
    const RenderObject* first = nullptr;
    const RenderObject* tilemap = nullptr;
    for (const RenderObject& object : objects) {
        if (object.entityId != entityId)
            continue;
        if (object.kind == WorldRenderKind::Sprite)
            return &object;
        if (!tilemap && object.kind == WorldRenderKind::Tilemap)
            tilemap = &object;
        if (!first)
            first = &object;
    }
    return tilemap ? tilemap : first;
}

LocalBounds renderObjectLocalBounds(const RenderObject& object) {
    if (object.localBounds) {
        const Rect& r = *object.localBounds;
        return {r.x, r.y, static_cast<double>(r.x) + r.width, static_cast<double>(r.y) + r.height};
    }
    if (object.origin == "top-left")
        return {0, 0, object.width, object.height};
    const Vector2 a = object.anchor;
    // The anchor is the fraction of the size that lies left of and above the position. A 100 x 40
    // object with anchor (0.5, 0.5) spans (-50, -20) to (50, 20); with (0, 1) it spans (0, -40) to
    // (100, 0).
    return {-object.width * a.x, -object.height * a.y, object.width * (1 - a.x), object.height * (1 - a.y)};
}

// A disabled collider is passed over even when its id is the active one, so the first enabled
// collider is returned instead. The entity keeps ownership of the result.
const Component* editedCollider(const EntityData& entity, const std::optional<std::string>& activeColliderId) {
    const Component* first = nullptr;
    for (const auto& component : entity.components) {
        if (!isCollider2DComponent(component.get()) || !component->enabled)
            continue;
        if (activeColliderId && component->id == *activeColliderId)
            return component.get();
        if (!first)
            first = component.get();
    }
    return first;
}

std::vector<OverlayShape> buildEditorOverlay(const EditorOverlayView& view, const EditorOverlayState& state) {
    OverlayBuilder out(view.zoom);
    if (!view.scene)
        return out.take();
    const double t = out.t();
    if (view.editorGuides)
        drawEditorGuides(out, view, state);
    std::optional<Representative> only;
    for (const std::string& id : state.selection) {
        const std::optional<Representative> object = representative(view, id);
        if (!object)
            continue;
        const double grow = 4 * t;
        const double left = object->position.x + object->bounds.left, top = object->position.y + object->bounds.top;
        const double right = object->position.x + object->bounds.right;
        const double bottom = object->position.y + object->bounds.bottom;
        // The frame stands 4 screen units outside the bounds, while the corner squares below sit
        // on the bounds themselves.
        out.strokeRect(left - grow, top - grow, right + grow, bottom + grow, overlayColors::kSelection, 1.5 * t);
        for (const Vector2 corner :
             {Vector2{left, top}, Vector2{right, top}, Vector2{right, bottom}, Vector2{left, bottom}}) {
            out.square(corner, 7 * t, overlayColors::kSelection);
        }
        if (state.selection.size() == 1)
            only = object;
    }
    // only is set just when the selection holds one id, so front() is valid here. The lookup is
    // still needed because the box may come from render objects or UI rectangles, which can
    // outlast the entity in the scene.
    if (only && view.scene->findEntity(state.selection.front()))
        drawGizmo(out, *only, state.transformTool);
    return out.take();
}

} // namespace zantu::gfx
