/*
 * Moves keyboard and gamepad focus among the buttons of a scene and sends them the matching
 * events. The per-frame path is update(): it drops a focus that is no longer valid, applies at
 * most one direction, then cancel, then submit, and reports the result to the render callback.
 * Directions, cancel, the pointer and focus() change focus through setFocus(), which sends blur
 * and focus, while clear() and the validity check bypass it. One button is checked by walking up
 * its parents, but a move picks among candidates that come from a full layout pass.
 */
#include "runtime/ui/UIFocusNavigation.h"

#include "engine/live/LiveScene.h"
#include "runtime/input/InputManager.h"
#include "shared/types/components/ui.h"
#include "shared/types/components/ui_button.h"
#include "shared/utils/uiLayout.h"

#include <cmath>
#include <limits>

namespace zantu::runtime {

namespace {

/// Enabled, and every ancestor enabled too (a parent's own flag does not hide its children when drawing, but a
/// button under a disabled parent must not take focus).
bool enabledWithAncestors(const SceneData& scene, const EntityData& entity) {
    const EntityData* current = &entity;
    // A chain without repeats visits at most entities.size() entities, so this bound lets it
    // finish and stops a parent cycle one visit later.
    for (std::size_t steps = 0; current != nullptr && steps <= scene.entities.size(); ++steps) {
        if (!current->enabled) {
            return false;
        }
        if (!current->parentId) {
            return true;
        }
        const auto parent = scene.indexOf(*current->parentId);
        current = parent ? scene.entities[*parent].get() : nullptr;
    }
    // Null means a parent id the scene does not know, and the chain then counts as enabled.
    // Running out of steps means a cycle, which counts as disabled.
    return current == nullptr;
}

/// The first UIButton of the entity when it can take focus.
const UIButtonComponent* focusableButton(const EntityData& entity) {
    const auto* button = entity.component<UIButtonComponent>();
    if (button == nullptr || !button->enabled || !button->interactable || !button->focusable) {
        return nullptr;
    }
    return button;
}

/// Whether layout gives the entity a rect, without laying anything out: a canvas has one, and an anchored entity
/// has one when its parent has one (a panel only moves anchored children).
bool hasUIRect(const SceneData& scene, const EntityData& entity) {
    const EntityData* current = &entity;
    for (std::size_t steps = 0; current != nullptr && steps <= scene.entities.size(); ++steps) {
        // The walk starts at the entity itself. For a button anchored in an anchored panel under a
        // canvas, the third step returns true; a missing anchor on the button or the panel returns
        // false before the canvas is reached.
        if (current->enabledComponent<UICanvasComponent>() != nullptr) {
            return true;
        }
        if (current->enabledComponent<AnchorComponent>() == nullptr || !current->parentId) {
            return false;
        }
        const auto parent = scene.indexOf(*current->parentId);
        current = parent ? scene.entities[*parent].get() : nullptr;
    }
    return false;
}

} // namespace

// Judges one id from its parent chain alone, without the layout pass that focusable() runs, since
// update() asks this each frame while something has focus. An id the scene does not hold is not
// focusable.
bool UIFocusNavigation::isFocusable(const std::string& entityId) const {
    const SceneData& scene = m_options.scene->data();
    const auto index = scene.indexOf(entityId);
    if (!index) {
        return false;
    }
    const EntityData& entity = *scene.entities[*index];
    return focusableButton(entity) != nullptr && enabledWithAncestors(scene, entity) && hasUIRect(scene, entity);
}

UIFocusNavigation::UIFocusNavigation(Options options) : m_options(std::move(options)) {}

// The candidates point into the scene's entities, so the list must be used before the scene
// changes.
std::vector<UIFocusNavigation::Candidate> UIFocusNavigation::focusable() const {
    std::vector<Candidate> result;
    const SceneData& scene = m_options.scene->data();
    bool anyButton = false;
    for (const auto& entity : scene.entities) {
        if (focusableButton(*entity) != nullptr) {
            anyButton = true;
            break;
        }
    }
    if (!anyButton) {
        return result; // no layout pass for scenes without buttons
    }
    const UIRects rects = resolveUIRects(scene, m_options.viewport);
    for (const auto& entity : scene.entities) {
        if (focusableButton(*entity) == nullptr || !enabledWithAncestors(scene, *entity)) {
            continue;
        }
        const auto rect = rects.find(entity->id);
        if (rect == rects.end()) {
            continue;
        }
        result.push_back({entity->id, rect->second.center(), entity.get()});
    }
    return result;
}

// The new value is stored before anything is dispatched, so a handler that reads focusedId()
// already sees it, and blur goes out before focus. Setting the id that already has focus sends
// nothing and leaves the hover flag as it was.
void UIFocusNavigation::setFocus(const std::optional<std::string>& id) {
    if (id == m_focused) {
        return;
    }
    const std::optional<std::string> previous = m_focused;
    m_focused = id;
    m_focusedByHover = false;
    if (m_options.dispatch) {
        if (previous) {
            m_options.dispatch(*previous, "blur");
        }
        if (id) {
            m_options.dispatch(*id, "focus");
        }
    }
}

std::optional<std::string> UIFocusNavigation::neighbour(Direction direction) const {
    if (!m_focused) {
        return std::nullopt;
    }
    const std::vector<Candidate> candidates = focusable();
    const Candidate* current = nullptr;
    for (const Candidate& candidate : candidates) {
        if (candidate.id == *m_focused) {
            current = &candidate;
        }
    }
    if (current == nullptr) {
        return std::nullopt;
    }
    const auto* button = current->entity->component<UIButtonComponent>();
    const Nullable<std::string>& named = direction == Direction::Up      ? button->navigation.up
                                         : direction == Direction::Right ? button->navigation.right
                                         : direction == Direction::Down  ? button->navigation.down
                                                                         : button->navigation.left;
    // A named target wins over geometry only if it is a candidate now; a disabled or unknown one
    // falls through to the search below. A button that names itself holds focus in place.
    if (named) {
        for (const Candidate& candidate : candidates) {
            if (candidate.id == *named) {
                return candidate.id;
            }
        }
    }
    const Candidate* best = nullptr;
    double bestScore = std::numeric_limits<double>::infinity();
    for (const Candidate& candidate : candidates) {
        if (&candidate == current) {
            continue;
        }
        const double dx = candidate.center.x - current->center.x;
        const double dy = candidate.center.y - current->center.y;
        double primary = 0;
        double other = 0;
        switch (direction) {
        // Screen y grows downward, so up is negative dy.
        case Direction::Up:
            primary = -dy;
            other = dx;
            break;
        case Direction::Down:
            primary = dy;
            other = dx;
            break;
        case Direction::Left:
            primary = -dx;
            other = dy;
            break;
        case Direction::Right:
            primary = dx;
            other = dy;
            break;
        }
        // Leaves out buttons level with or behind the current one. Written as a negation so that a
        // NaN distance is left out too.
        if (!(primary > 0)) {
            continue;
        }
        // Sideways distance costs about a third of forward distance. Going right, a button at dx
        // 100, dy 100 scores 135 and loses to one at dx 120, dy 0, which scores 120.
        const double score = primary + 0.35 * std::abs(other);
        // The strict comparison lets the earlier button in scene order win a tie.
        if (score < bestScore) {
            bestScore = score;
            best = &candidate;
        }
    }
    return best ? std::optional<std::string>(best->id) : std::nullopt;
}

void UIFocusNavigation::update() {
    // Reset directly, so a button that was disabled or removed gets no blur event.
    if (m_focused && !isFocusable(*m_focused)) {
        m_focused.reset();
    }
    bool submitted = false;
    if (const InputManager* input = m_options.input) {
        static constexpr std::pair<const char*, Direction> kDirections[] = {{"UIUp", Direction::Up},
                                                                            {"UIRight", Direction::Right},
                                                                            {"UIDown", Direction::Down},
                                                                            {"UILeft", Direction::Left}};
        // The first pressed action in table order is the only one handled in a frame, even if it
        // finds no neighbour: with up and right pressed together, only up counts.
        for (const auto& [action, direction] : kDirections) {
            if (!input->isJustPressed(action)) {
                continue;
            }
            if (m_focused) {
                if (const auto next = neighbour(direction)) {
                    setFocus(next);
                }
            } else if (const std::vector<Candidate> candidates = focusable(); !candidates.empty()) {
                setFocus(candidates.front().id);
            }
            break;
        }
        // Runs after the directions, so a cancel in the same frame wins over a move, and the
        // submit check below then finds nothing focused.
        if (input->isJustPressed("UICancel")) {
            setFocus(std::nullopt);
        }
        if (input->isJustPressed("UISubmit") && m_focused) {
            submitted = true;
            if (m_options.dispatch) {
                m_options.dispatch(*m_focused, "click");
            }
        }
    }
    // Called on every update, changed or not, so the pressed flag falls back to false on the frame
    // after a submit.
    if (m_options.render) {
        m_options.render(m_focused, submitted);
    }
}

void UIFocusNavigation::focus(const std::string& entityId) {
    if (isFocusable(entityId)) {
        setFocus(entityId);
        // Needed although setFocus() clears the flag: it returns early when the button already has
        // focus, and a click on a hovered button must turn hover focus into lasting focus.
        m_focusedByHover = false;
    }
}

void UIFocusNavigation::focusUnderPointer(const std::string& entityId) {
    // A button that already has focus is left alone, so focus from a click or a direction does not
    // become hover focus and end when the pointer leaves.
    if (entityId != m_focused && isFocusable(entityId)) {
        setFocus(entityId);
        // Must follow setFocus(), which clears the flag.
        m_focusedByHover = true;
    }
}

void UIFocusNavigation::pointerLeft(const std::string& entityId) {
    if (m_focusedByHover && entityId == m_focused) {
        setFocus(std::nullopt);
    }
}

// Drops focus without a blur event, unlike setFocus(), but still tells the render callback that
// nothing is focused.
void UIFocusNavigation::clear() {
    m_focused.reset();
    m_focusedByHover = false;
    if (m_options.render) {
        m_options.render(std::nullopt, false);
    }
}

std::unique_ptr<RuntimeUIFocus>
makeUIFocusNavigation(const SceneSystemSetup& setup,
                      std::function<void(const std::string&, const std::string&)> dispatch,
                      std::function<void(const std::optional<std::string>&, bool)> render) {
    UIFocusNavigation::Options options;
    options.scene = setup.scene;
    // A raw pointer that this object does not own; it has to outlive the navigation.
    options.input = setup.input.manager();
    options.viewport = setup.viewport;
    options.dispatch = std::move(dispatch);
    options.render = std::move(render);
    return std::make_unique<UIFocusNavigation>(std::move(options));
}

} // namespace zantu::runtime
