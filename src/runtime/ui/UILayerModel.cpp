/*
 * Turns the scene and its layout rects into an ordered list of UI elements each frame, and turns
 * pointer input on that list into button states and events. update() builds the elements, resolves
 * their motion, sorts them and rebuilds the id index that the lookups rely on. Between updates,
 * pointer() hit-tests the list from the top down and records hover and press per pointer; the next
 * update() reads those records to pick visual states and advance animations. Focus works the same
 * way: setFocus() only stores it, so it must come before the update() that should show it.
 */
#include "runtime/ui/UILayerModel.h"

#include "shared/types/components/sprite.h"
#include "shared/types/components/text.h"
#include "shared/types/components/ui.h"
#include "shared/types/components/ui_button.h"
#include "shared/types/scene.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace zantu::runtime {

namespace {

constexpr double kDegrees = std::numbers::pi / 180.0;

// Replaces NaN and both infinities, so a bad component value cannot spread into sorting or alpha.
double finiteOr(double value, double fallback) {
    return std::isfinite(value) ? value : fallback;
}

// With y pointing down, positive angles turn clockwise: (1, 0) turned by 90 degrees becomes (0,
// 1).
zantu::Vector2 rotate(zantu::Vector2 p, double degrees) {
    const double c = std::cos(degrees * kDegrees);
    const double s = std::sin(degrees * kDegrees);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

} // namespace

// Tests only the entity's own enabled flag, not its ancestors'. A disabled button component does
// not block the checks after it, so the entity can still show as an image or a text.
std::optional<UIDisplayKind> uiDisplayKindOf(const EntityData& entity, const UIRects& rects) {
    if (!entity.enabled || !rects.contains(entity.id)) {
        return std::nullopt;
    }
    if (entity.enabledComponent<UIButtonComponent>()) {
        return UIDisplayKind::Button;
    }
    if (entity.enabledComponent<SpriteRendererComponent>()) {
        return UIDisplayKind::Image;
    }
    if (entity.enabledComponent<TextRendererComponent>()) {
        return UIDisplayKind::Text;
    }
    return std::nullopt;
}

// The next update() recreates the frames with default values as it looks them up.
void UILayerModel::reset() {
    m_buttonFrames.clear();
    m_hoverFrames.clear();
}

// Each UI entity must be known with the same kind, and the count must match to notice removals:
// with three known elements and one gone, the other two pass but 2 differs from 3. Changes of
// order, layer or rect are not noticed.
bool UILayerModel::sameElementsAs(const SceneData& scene, const UIRects& rects) const {
    std::size_t count = 0;
    for (const auto& entity : scene.entities) {
        const auto kind = uiDisplayKindOf(*entity, rects);
        if (!kind) {
            continue;
        }
        ++count;
        const UIElement* known = find(entity->id);
        if (known == nullptr || known->kind != *kind) {
            return false;
        }
    }
    return count == m_elements.size();
}

// Works in steps that depend on each other: collect in scene order, resolve transforms parent
// first, sort for drawing, then rebuild the index and forget what is gone. The elements point to
// scene entities, so they are valid only while those entities live.
void UILayerModel::update(const SceneData& scene, const UIRects& rects, double delta, double animationTime,
                          bool interactive) {
    m_interactive = interactive;
    m_canvasLayers.assign(scene.entities.size(), std::numeric_limits<double>::quiet_NaN());
    // Elements are reused frame to frame (their id strings keep their storage), so a steady UI allocates nothing.
    std::size_t used = 0;
    for (std::size_t i = 0; i < scene.entities.size(); ++i) {
        const EntityData& entity = *scene.entities[i];
        const auto kind = uiDisplayKindOf(entity, rects);
        if (!kind) {
            continue;
        }
        if (used == m_elements.size()) {
            m_elements.emplace_back();
        }
        UIElement& element = m_elements[used++];
        std::string id = std::move(element.entityId);
        // The last sort may have left another entity's values in this slot, so everything but the
        // string storage goes back to defaults.
        element = UIElement{};
        element.entityId = std::move(id);
        element.entityId.assign(entity.id);
        element.entity = &entity;
        element.sceneIndex = i;
        element.kind = *kind;
        // Cannot fail, because a kind is given only to entities that have a rect.
        element.rect = rects.at(entity.id);
        double layer = 0;
        if (const auto* button = entity.enabledComponent<UIButtonComponent>(); *kind == UIDisplayKind::Button) {
            layer = button->sortingLayer;
        } else if (const auto* sprite = entity.enabledComponent<SpriteRendererComponent>();
                   *kind == UIDisplayKind::Image) {
            layer = sprite->sortingLayer;
        } else if (const auto* text = entity.enabledComponent<TextRendererComponent>()) {
            layer = text->sortingLayer;
        }
        element.canvasLayer = canvasLayerOf(scene, i);
        // The sort below needs comparable keys; a NaN would break its ordering rule.
        element.sortingLayer = finiteOr(layer, 0);
    }
    m_elements.resize(used);

    // Transforms resolve in scene order, so a parent's hover motion carries the children that follow it.
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    m_elementOfEntity.assign(scene.entities.size(), kNone);
    for (std::size_t e = 0; e < m_elements.size(); ++e) {
        UIElement& element = m_elements[e];
        const EntityData& entity = *element.entity;
        UIResolvedTransform parent;
        const EntityData* ancestor = &entity;
        // Stops at the nearest ancestor already resolved, whose transform includes everything
        // above it. Ancestors that are not elements, or that come later in the scene, are passed
        // over. Without a match the parent stays the identity, and the step limit ends a cycle.
        for (std::size_t steps = 0; ancestor->parentId && steps <= scene.entities.size(); ++steps) {
            const auto index = scene.indexOf(*ancestor->parentId);
            if (!index) {
                break;
            }
            if (m_elementOfEntity[*index] != kNone) {
                parent = m_elements[m_elementOfEntity[*index]].transform;
                break;
            }
            ancestor = scene.entities[*index].get();
        }

        const auto* hoverComponent = entity.enabledComponent<UIHoverAnimationComponent>();
        UIHoverAnimationFrame& hoverFrame = m_hoverFrames[entity.id];
        const UIHoverAnimationResult hover =
            advanceUIHoverAnimation(hoverFrame, hoverComponent, hovered(entity.id), delta, interactive);
        hoverFrame = hover.frame;

        double extraScale = 1;
        if (element.kind == UIDisplayKind::Button) {
            const auto& button = *entity.enabledComponent<UIButtonComponent>();
            const bool focused = m_focus && *m_focus == entity.id;
            // Outside a running game the pointer state is passed as None, so a remembered hover or
            // press does not show.
            element.visualState = resolveUIButtonVisualState(
                button, interactive ? pointerState(entity.id) : UIPointerState::None, focused, m_focusPressed);
            UIButtonAnimationFrame& buttonFrame = m_buttonFrames[entity.id];
            const UIButtonAnimationResult animation =
                advanceUIButtonAnimation(buttonFrame, button, element.visualState, delta, animationTime, interactive);
            buttonFrame = animation.frame;
            element.color = animation.packedColor;
            element.buttonScale = animation.scale;
            extraScale = animation.scale;
            element.pointerButton = interactive && button.interactable;
        }
        element.pointerHover = interactive && hoverComponent != nullptr;
        element.pointerCursor = element.pointerButton || (element.pointerHover && hoverComponent->pointerCursor);

        // The button's own animated scale goes into the transform too, so children of a button
        // grow and shrink with it.
        const double s = hover.scale * extraScale;
        const zantu::Vector2 c = element.rect.center();
        const double cosR = std::cos(hover.rotation * kDegrees);
        const double sinR = std::sin(hover.rotation * kDegrees);
        // Rotate and scale about the rect centre, then move by the hover offset.
        UIAffine local{cosR * s, sinR * s, -sinR * s, cosR * s, 0, 0};
        const zantu::Vector2 moved = local.apply(c);
        // Brings the centre back to where it was before adding the offset. With centre (100, 50)
        // and scale 1.2 without rotation, moved is (120, 60), so the translation is (-20, -10) and
        // the centre maps to itself.
        local.tx = c.x - moved.x + hover.offsetX;
        local.ty = c.y - moved.y + hover.offsetY;
        // The local motion applies first and the parent's second, so a hover offset is itself
        // turned and scaled by the parent.
        element.transform.matrix = parent.matrix * local;
        // Scaling is uniform, so one number and one angle describe the whole chain, and the box
        // size and rotation below follow from them.
        element.transform.scale = parent.scale * s;
        element.transform.rotation = parent.rotation + hover.rotation;
        element.transform.alpha = parent.alpha * hover.alpha;

        element.center = element.transform.matrix.apply(c);
        element.width = element.rect.width * element.transform.scale;
        element.height = element.rect.height * element.transform.scale;
        element.rotation = element.transform.rotation;
        switch (element.kind) {
        case UIDisplayKind::Button:
            // Only the drawn alpha is clamped; children multiply by the unclamped transform alpha.
            element.alpha = std::clamp(element.transform.alpha, 0.0, 1.0);
            break;
        case UIDisplayKind::Image: {
            const auto& sprite = *entity.enabledComponent<SpriteRendererComponent>();
            // An alpha that is not finite counts as fully opaque.
            element.alpha = std::clamp(finiteOr(sprite.alpha, 1) * element.transform.alpha, 0.0, 1.0);
            break;
        }
        case UIDisplayKind::Text: {
            const auto& text = *entity.enabledComponent<TextRendererComponent>();
            const UITextPlacement placement = uiTextPlacement(element.rect, text.align);
            element.textPoint = element.transform.matrix.apply({placement.x, placement.y});
            element.textAnchor = {placement.anchorX, placement.anchorY};
            element.alpha = std::clamp(finiteOr(text.alpha, 1) * element.transform.alpha, 0.0, 1.0);
            break;
        }
        }
        // Set only once the transform is complete, because children copy it. The index refers to
        // the order before the sort and is useless after it.
        m_elementOfEntity[element.sceneIndex] = e;
    }

    // Compared key by key rather than as one weighted number, so a canvas above another covers it whatever its
    // elements' own layers are (texts and buttons default to layer 100).
    std::stable_sort(m_elements.begin(), m_elements.end(), [](const UIElement& l, const UIElement& r) {
        if (l.canvasLayer != r.canvasLayer) {
            return l.canvasLayer < r.canvasLayer;
        }
        // Elements equal in both keys keep their scene order because the sort is stable, so the
        // later one is drawn on top and is also hit first.
        return l.sortingLayer < r.sortingLayer;
    });
    bool changed = m_byId.size() != m_elements.size();
    for (std::size_t e = 0; e < m_elements.size(); ++e) {
        // The insertion stands left of the "or" so that it runs for each element. It also reveals
        // swaps that leave the size alone: going from A, B to A, C keeps two elements, but
        // inserting C reports a new key.
        changed = m_byId.insert_or_assign(m_elements[e].entityId, e).second || changed;
    }
    if (!changed) {
        return; // the same elements as before: nothing to forget
    }
    // A stale entry points past the end or at a slot that now holds another id. After A, B became
    // A, C, the old entry for B still says 1, where C now sits. The range test must come first, as
    // it guards the indexing.
    std::erase_if(m_byId, [this](const auto& entry) {
        return entry.second >= m_elements.size() || m_elements[entry.second].entityId != entry.first;
    });
    // Forget what belonged to entities that are no longer UI elements.
    std::erase_if(m_buttonFrames, [this](const auto& entry) { return !m_byId.contains(entry.first); });
    std::erase_if(m_hoverFrames, [this](const auto& entry) { return !m_byId.contains(entry.first); });
    std::erase_if(m_pointerStates, [this](const auto& entry) { return !m_byId.contains(entry.first); });
    // Cleared without a pointerexit event. A press held on a vanished element is forgotten as
    // well, so the later release does not click.
    for (auto& [id, track] : m_pointers) {
        if (track.over && !m_byId.contains(*track.over)) {
            track.over.reset();
        }
        if (track.down && !m_byId.contains(*track.down)) {
            track.down.reset();
        }
    }
}

double UILayerModel::canvasLayerOf(const SceneData& scene, std::size_t index) {
    // The layer of the nearest enabled canvas at or above the entity (0 without one), remembered for every
    // entity on the way up so siblings and children find it at once.
    m_path.clear();
    double layer = 0;
    std::optional<std::size_t> current = index;
    // The path grows by one entity per step, so its length doubles as the guard against parent
    // cycles.
    while (current && m_path.size() <= scene.entities.size()) {
        // NaN can mark an unknown layer because finiteOr() keeps it out of the stored values.
        if (!std::isnan(m_canvasLayers[*current])) {
            layer = m_canvasLayers[*current];
            break;
        }
        m_path.push_back(*current);
        const EntityData& entity = *scene.entities[*current];
        if (const auto* canvas = entity.enabledComponent<UICanvasComponent>()) {
            layer = finiteOr(canvas->sortingLayer, 0);
            break;
        }
        current = entity.parentId ? scene.indexOf(*entity.parentId) : std::nullopt;
    }
    for (const std::size_t entity : m_path) {
        m_canvasLayers[entity] = layer;
    }
    return layer;
}

void UILayerModel::setFocus(std::optional<std::string> entityId, bool pressed) {
    m_focus = std::move(entityId);
    m_focusPressed = pressed;
}

// The pointer leads into m_elements and must not be kept across an update(), which rewrites and
// reorders them.
const UIElement* UILayerModel::find(const std::string& entityId) const {
    const auto found = m_byId.find(entityId);
    return found == m_byId.end() ? nullptr : &m_elements[found->second];
}

UIPointerState UILayerModel::pointerState(const std::string& entityId) const {
    const auto found = m_pointerStates.find(entityId);
    return found == m_pointerStates.end() ? UIPointerState::None : found->second;
}

// Covers elements with only hover motion, which never get an entry in m_pointerStates.
bool UILayerModel::hovered(const std::string& entityId) const {
    for (const auto& [id, track] : m_pointers) {
        if (track.over && *track.over == entityId) {
            return true;
        }
    }
    return false;
}

bool UILayerModel::wantsPointerCursor() const {
    for (const auto& [id, track] : m_pointers) {
        if (track.over) {
            if (const UIElement* element = find(*track.over); element != nullptr && element->pointerCursor) {
                return true;
            }
        }
    }
    return false;
}

const UIElement* UILayerModel::hit(zantu::Vector2 point) const {
    // Runs against the drawing order, so the topmost element wins. Elements that do not react to
    // the pointer are skipped and let it through to what lies below.
    for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) {
        const UIElement& element = *it;
        if (!element.pointerButton && !element.pointerHover) {
            continue;
        }
        // Turns the point back into the box's own axes. For a 100 by 20 box at (200, 200) turned
        // by 90 degrees, the point (200, 240) becomes (40, 0) and hits, though it lies outside the
        // unturned box.
        const zantu::Vector2 local =
            rotate({point.x - element.center.x, point.y - element.center.y}, -element.rotation);
        // Edges count as inside, so without the size checks an empty box would be hit at its
        // centre.
        if (std::abs(local.x) <= element.width / 2 && std::abs(local.y) <= element.height / 2 && element.width > 0 &&
            element.height > 0) {
            return &element;
        }
    }
    return nullptr;
}

void UILayerModel::sendEvent(const std::string& entityId, const char* type) {
    if (onEvent) {
        onEvent(entityId, type);
    }
}

// Leaves the old element before entering the new one, and sends events only when the target really
// changes. Hover-only elements are tracked without events.
void UILayerModel::moveTo(PointerTrack& track, const UIElement* target) {
    const std::optional<std::string> next = target ? std::optional<std::string>(target->entityId) : std::nullopt;
    if (track.over == next) {
        return;
    }
    if (track.over) {
        const std::string left = *track.over;
        // Cleared before the exit event, so this pointer no longer counts as hovering while the
        // handler runs.
        track.over.reset();
        const UIElement* element = find(left);
        if (element != nullptr && element->pointerButton) {
            // The pressed look ends here, but track.down stays: sliding back onto the button and
            // releasing there still clicks.
            m_pointerStates.erase(left);
            sendEvent(left, "pointerexit");
        }
    }
    if (next) {
        track.over = next;
        if (target->pointerButton) {
            m_pointerStates[*next] = UIPointerState::Hover;
            sendEvent(*next, "pointerenter");
        }
    }
}

void UILayerModel::pointer(UIPointerPhase phase, zantu::Vector2 point, int pointerId, bool touch) {
    if (!m_interactive) {
        return;
    }
    PointerTrack& track = m_pointers[pointerId];
    if (phase == UIPointerPhase::Cancel) {
        // The press is dropped before leaving, so a cancelled pointer never clicks.
        if (track.down) {
            m_pointerStates.erase(*track.down);
            track.down.reset();
        }
        moveTo(track, nullptr);
        m_pointers.erase(pointerId);
        return;
    }
    // Events may run scripts that change the elements; look targets up again after each one.
    moveTo(track, hit(point));
    if (phase == UIPointerPhase::Down) {
        if (track.over) {
            const UIElement* element = find(*track.over);
            // A press on a hover-only element is not recorded, so releasing there sends no click.
            if (element != nullptr && element->pointerButton) {
                m_pointerStates[element->entityId] = UIPointerState::Pressed;
                track.down = element->entityId;
            }
        }
    } else if (phase == UIPointerPhase::Up) {
        // Taken out of the track before the click goes out, so a handler that feeds in more
        // pointer input finds no press still held.
        const std::optional<std::string> down = std::move(track.down);
        track.down.reset();
        const UIElement* over = track.over ? find(*track.over) : nullptr;
        if (over != nullptr && over->pointerButton) {
            // Set before the click event, so the handler already sees the button as hovered
            // instead of pressed.
            m_pointerStates[over->entityId] = UIPointerState::Hover;
        }
        if (down && (over == nullptr || over->entityId != *down)) {
            m_pointerStates.erase(*down); // released outside: no click
        } else if (down) {
            sendEvent(*down, "click");
        }
        // A tap on a button therefore sends pointerenter, click and pointerexit in that order,
        // while a mouse keeps its track and goes on hovering.
        if (touch) {
            // A finger that lifts is gone: nothing stays hovered under it.
            PointerTrack& after = m_pointers[pointerId];
            moveTo(after, nullptr);
            m_pointers.erase(pointerId);
        }
    }
}

} // namespace zantu::runtime
