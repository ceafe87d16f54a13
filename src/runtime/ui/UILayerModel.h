#pragma once

#include "runtime/ui/uiAnimation.h"
#include "shared/types/vector2.h"
#include "shared/utils/uiLayout.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zantu {
struct EntityData;
struct SceneData;
} // namespace zantu

namespace zantu::runtime {

/// A 2D affine map: (x, y) → (a·x + c·y + tx, b·x + d·y + ty).
struct UIAffine {
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double tx = 0;
    double ty = 0;

    zantu::Vector2 apply(zantu::Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    friend UIAffine operator*(const UIAffine& l, const UIAffine& r) {
        return {l.a * r.a + l.c * r.b, l.b * r.a + l.d * r.b,          l.a * r.c + l.c * r.d,
                l.b * r.c + l.d * r.d, l.a * r.tx + l.c * r.ty + l.tx, l.b * r.tx + l.d * r.ty + l.ty};
    }
};

/// A UI element's transform for this pass, its parent's motion included.
struct UIResolvedTransform {
    UIAffine matrix;
    double scale = 1;
    /// Degrees, clockwise.
    double rotation = 0;
    double alpha = 1;
};

/// Which display draws a UI entity: a button wins over an image, an image over a text.
enum class UIDisplayKind { Button, Image, Text };

/// One UI entity as the UI layer shows it this frame.
struct UIElement {
    std::string entityId;
    const EntityData* entity = nullptr;
    std::size_t sceneIndex = 0;
    UIDisplayKind kind = UIDisplayKind::Image;
    /// Drawing order: by the layer of the canvas the element belongs to, then its own sorting layer, then its
    /// position in the scene.
    double canvasLayer = 0;
    double sortingLayer = 0;
    UIRect rect;
    UIResolvedTransform transform;
    /// The visual centre (the rect centre through the matrix), the drawn size and the rotation in degrees:
    /// buttons and images are drawn as this box turned about its centre; texts are placed by `textPoint`.
    zantu::Vector2 center;
    double width = 0;
    double height = 0;
    double rotation = 0;
    /// Buttons: the animated colour (0xRRGGBB) and scale.
    unsigned color = 0xffffff;
    double buttonScale = 1;
    UIButtonVisualState visualState = UIButtonVisualState::Normal;
    /// Texts: the placement point through the matrix and the text's pivot.
    zantu::Vector2 textPoint;
    zantu::Vector2 textAnchor;
    /// The alpha to draw with (the component's own alpha included, clamped to 0..1).
    double alpha = 1;
    /// Reacts to the pointer: an interactable button (clicks) or an element with hover motion.
    bool pointerButton = false;
    bool pointerHover = false;
    bool pointerCursor = false;
};

/// The pointer phases the UI layer listens to.
enum class UIPointerPhase { Move, Down, Up, Cancel };

/// The screen-space UI of a scene without any drawing: which entities are UI elements, their order, their
/// resolved transforms, button and hover animations, keyboard focus as shown, and pointer interaction with
/// the elements (enter, leave, press, release, tap). The scene renderer draws from it; a headless run uses
/// it alone, so scripted pointer input clicks buttons exactly as in a window.
class UILayerModel {
public:
    /// Receives "pointerenter", "pointerexit" and "click" for buttons.
    std::function<void(const std::string& entityId, const std::string& type)> onEvent;

    /// A full render: button and hover animations start over. The pointer keeps what it holds and hovers.
    void reset();

    /// Recomputes the elements of a scene for this frame. `delta` advances the animations, `animationTime`
    /// drives the focus pulse, and `interactive` (a running game) enables animations and the pointer.
    void update(const SceneData& scene, const UIRects& rects, double delta, double animationTime, bool interactive);

    /// The elements in drawing order (lowest z first).
    const std::vector<UIElement>& elements() const { return m_elements; }
    /// Whether the set of UI entities or their display kinds differ from the last update.
    bool sameElementsAs(const SceneData& scene, const UIRects& rects) const;

    /// The keyboard or gamepad focus shown, and whether it is being submitted this frame.
    void setFocus(std::optional<std::string> entityId, bool pressed);
    const std::optional<std::string>& focus() const { return m_focus; }

    /// A pointer event at a point of the UI's screen (its viewport pixels). Ignored unless interactive.
    void pointer(UIPointerPhase phase, zantu::Vector2 point, int pointerId = 1, bool touch = false);
    UIPointerState pointerState(const std::string& entityId) const;
    bool hovered(const std::string& entityId) const;
    /// Whether the pointer is over something that asks for a pointing-hand cursor.
    bool wantsPointerCursor() const;

private:
    struct PointerTrack {
        std::optional<std::string> over;
        std::optional<std::string> down;
    };

    const UIElement* hit(zantu::Vector2 point) const;
    const UIElement* find(const std::string& entityId) const;
    void moveTo(PointerTrack& track, const UIElement* target);
    void sendEvent(const std::string& entityId, const char* type);
    double canvasLayerOf(const SceneData& scene, std::size_t index);

    std::vector<UIElement> m_elements;
    std::unordered_map<std::string, std::size_t> m_byId;
    /// Scene position → element index during an update (none: not an element yet).
    std::vector<std::size_t> m_elementOfEntity;
    /// Scene position → canvas layer during an update (NaN: not known yet), and the walk that fills it.
    std::vector<double> m_canvasLayers;
    std::vector<std::size_t> m_path;
    std::unordered_map<std::string, UIButtonAnimationFrame> m_buttonFrames;
    std::unordered_map<std::string, UIHoverAnimationFrame> m_hoverFrames;
    std::unordered_map<std::string, UIPointerState> m_pointerStates;
    std::unordered_map<int, PointerTrack> m_pointers;
    std::optional<std::string> m_focus;
    bool m_focusPressed = false;
    bool m_interactive = false;
};

/// The display an entity gets in the UI layer, or none when it is not a UI element (it must be enabled,
/// have a rect and carry an enabled UIButton, SpriteRenderer or TextRenderer).
std::optional<UIDisplayKind> uiDisplayKindOf(const EntityData& entity, const UIRects& rects);

} // namespace zantu::runtime
