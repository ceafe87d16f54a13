/*
 * Computes the screen rectangles of UI entities by resolving each one after its parent. Layout
 * keeps a state and an optional rectangle per entity, both indexed like scene.entities. When an
 * entity with a rectangle is finished, a panel layout on it writes its children's rectangles in
 * advance, and resolve prefers those to the children's own anchors. uiTextPlacement is independent
 * and only places a label inside a finished rectangle.
 */
#include "shared/utils/uiLayout.h"

#include "shared/types/components/ui.h"
#include "shared/types/scene.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

namespace zantu {

namespace {

class Layout {
public:
    Layout(const SceneData& scene, Vector2 viewport) : m_scene(scene), m_viewport(viewport) {
        m_state.assign(scene.entities.size(), State::Unvisited);
        m_rects.resize(scene.entities.size());
    }

    UIRects run() {
        for (std::size_t i = 0; i < m_scene.entities.size(); ++i) {
            resolve(i);
        }
        UIRects result;
        for (std::size_t i = 0; i < m_scene.entities.size(); ++i) {
            // Entities without a rectangle get no entry, so callers must expect a failed lookup.
            if (m_rects[i]) {
                result.emplace(m_scene.entities[i]->id, *m_rects[i]);
            }
        }
        return result;
    }

private:
    enum class State { Unvisited, Visiting, Done };

    std::optional<UIRect> resolve(std::size_t index) {
        if (m_state[index] == State::Done) {
            return m_rects[index];
        }
        // Reaching an entity that is still being resolved means its parents form a ring. Returning
        // nothing stops the recursion and leaves the ring without rectangles.
        if (m_state[index] == State::Visiting) {
            return std::nullopt; // a parent cycle
        }
        m_state[index] = State::Visiting;
        const EntityData& entity = *m_scene.entities[index];
        std::optional<UIRect> rect;
        // A canvas takes the whole viewport without looking at its parent, so it also starts a
        // fresh layout when nested.
        if (entity.enabledComponent<UICanvasComponent>()) {
            rect = UIRect{0, 0, m_viewport.x, m_viewport.y};
        } else if (const auto* anchor = entity.enabledComponent<AnchorComponent>(); anchor && entity.parentId) {
            if (const auto parent = m_scene.indexOf(*entity.parentId)) {
                if (const auto parentRect = resolve(*parent)) {
                    // Resolving the parent may have run its panel layout and filled this entry, so
                    // it has to be read after that call, not before.
                    rect = m_rects[index] ? m_rects[index] : anchored(*parentRect, *anchor);
                }
            }
        }
        m_rects[index] = rect;
        m_state[index] = State::Done;
        if (rect) {
            layOutChildren(entity, *rect);
        }
        return rect;
    }

    static UIRect anchored(const UIRect& p, const AnchorComponent& anchor) {
        if (anchor.point == "stretch") {
            // For "stretch" the offset is an inset on both sides and the size is ignored: a parent
            // 200 wide with an offset of 10 gives a width of 180.
            return {p.x + anchor.offset.x, p.y + anchor.offset.y, std::max(0.0, p.width - 2 * anchor.offset.x),
                    std::max(0.0, p.height - 2 * anchor.offset.y)};
        }
        const std::string_view point = anchor.point;
        // The same fraction picks the point on the parent and the pivot of the element. With
        // "right", a parent at 0 that is 200 wide, an offset of -10 and a size of 50, the pivot is
        // at 190 and the left edge at 140.
        const double fx = point.find("left") != std::string_view::npos    ? 0.0
                          : point.find("right") != std::string_view::npos ? 1.0
                                                                          : 0.5;
        const double fy = point.find("top") != std::string_view::npos      ? 0.0
                          : point.find("bottom") != std::string_view::npos ? 1.0
                                                                           : 0.5;
        const double ax = p.x + p.width * fx + anchor.offset.x;
        const double ay = p.y + p.height * fy + anchor.offset.y;
        return {ax - anchor.size.x * fx, ay - anchor.size.y * fy, anchor.size.x, anchor.size.y};
    }

    /// A panel fixes its anchored children's rectangles, overriding their own anchors.
    void layOutChildren(const EntityData& entity, const UIRect& rect) {
        const auto* panel = entity.enabledComponent<UIPanelComponent>();
        if (!panel || panel->layout == "none") {
            return;
        }
        const bool horizontal = panel->layout == "horizontal";
        const UIRect inner{rect.x + panel->padding.left, rect.y + panel->padding.top,
                           std::max(0.0, rect.width - panel->padding.left - panel->padding.right),
                           std::max(0.0, rect.height - panel->padding.top - panel->padding.bottom)};
        std::vector<std::size_t> children;
        for (const auto& childId : entity.children) {
            if (const auto child = m_scene.indexOf(childId)) {
                children.push_back(*child);
            }
        }
        // Sorting by index makes the row or column follow the order of scene.entities, not that of
        // the `children` list.
        std::sort(children.begin(), children.end());
        double cursor = horizontal ? inner.x : inner.y;
        for (const std::size_t child : children) {
            const EntityData& childEntity = *m_scene.entities[child];
            const auto* anchor = childEntity.enabledComponent<AnchorComponent>();
            // Skipped children do not move the cursor and so leave no gap. A finished rectangle is
            // not overwritten.
            if (!anchor || !childEntity.parentId || *childEntity.parentId != entity.id ||
                m_state[child] == State::Done) {
                continue;
            }
            const bool stretch = anchor->point == "stretch";
            if (horizontal) {
                // Across the layout direction a child fills the inner area; along it the anchor's
                // size counts. With an inner x of 0 and a spacing of 10, widths of 50 and 30 start
                // at 0 and 60.
                const double width = stretch ? inner.width : anchor->size.x;
                m_rects[child] = UIRect{cursor, inner.y, width, inner.height};
                cursor += width + panel->spacing;
            } else {
                const double height = stretch ? inner.height : anchor->size.y;
                m_rects[child] = UIRect{inner.x, cursor, inner.width, height};
                cursor += height + panel->spacing;
            }
        }
    }

    const SceneData& m_scene;
    Vector2 m_viewport;
    std::vector<State> m_state;
    std::vector<std::optional<UIRect>> m_rects;
};

} // namespace

UIRects resolveUIRects(const SceneData& scene, Vector2 viewport) {
    return Layout(scene, viewport).run();
}

UITextPlacement uiTextPlacement(const UIRect& rect, std::string_view align) {
    UITextPlacement placement;
    placement.anchorX = align == "left" ? 0.0 : align == "right" ? 1.0 : 0.5;
    placement.anchorY = 0.5;
    // The pivot fraction also picks the point: in a rectangle at 100 with a width of 50, "right"
    // puts the text's right edge at 150.
    placement.x = rect.x + rect.width * placement.anchorX;
    placement.y = rect.y + rect.height / 2;
    return placement;
}

} // namespace zantu
