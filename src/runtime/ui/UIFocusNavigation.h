#pragma once

#include "runtime/core/RuntimeSystems.h"
#include "shared/types/vector2.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zantu {
class LiveScene;
class InputManager;
} // namespace zantu

namespace zantu::runtime {

/// Keyboard and gamepad focus among the UI buttons of one scene. Each frame (paused or not) it reads the UI
/// actions: a direction moves focus to the named neighbour or the nearest button that way (the first button
/// when nothing has focus), "UICancel" drops focus, and "UISubmit" clicks the focused button. Submitting
/// with nothing focused does nothing, so a key bound to both a game action and "UISubmit" (Space jumps)
/// never clicks a button the player did not pick. For the same reason, focus the pointer gave a button by
/// passing over it ends when the pointer leaves; focus from a click, a direction or a script stays.
class UIFocusNavigation final : public RuntimeUIFocus {
public:
    struct Options {
        std::shared_ptr<LiveScene> scene;
        /// The actions read; none reads nothing (focus then moves only through `focus`).
        InputManager* input = nullptr;
        /// The layout size of the UI.
        zantu::Vector2 viewport;
        /// Sends a "click", "focus" or "blur" to a button.
        std::function<void(const std::string& entityId, const std::string& type)> dispatch;
        /// Tells the UI layer the focused button (or none) and whether it was submitted this frame.
        std::function<void(const std::optional<std::string>& focusedId, bool pressed)> render;
    };

    explicit UIFocusNavigation(Options options);

    void update() override;
    /// Only a focusable button takes focus.
    void focus(const std::string& entityId) override;
    /// The pointer entered a button: it takes focus while the pointer stays on it.
    void focusUnderPointer(const std::string& entityId);
    /// The pointer left a button: focus it took from the pointer alone ends.
    void pointerLeft(const std::string& entityId);
    void clear() override;
    const std::optional<std::string>& focusedId() const { return m_focused; }
    /// Enabled with all its ancestors, an enabled, interactable and focusable first UIButton, and a UI rect.
    bool isFocusable(const std::string& entityId) const;

    enum class Direction { Up, Right, Down, Left };
    /// The button focus moves to from the focused one, or none (nothing lies that way).
    std::optional<std::string> neighbour(Direction direction) const;

private:
    struct Candidate {
        std::string id;
        zantu::Vector2 center;
        const EntityData* entity = nullptr;
    };
    /// The focusable buttons in scene order, with the centres of their rects.
    std::vector<Candidate> focusable() const;
    void setFocus(const std::optional<std::string>& id);

    Options m_options;
    std::optional<std::string> m_focused;
    /// The focused button has focus only because the pointer is on it.
    bool m_focusedByHover = false;
};

/// The runtime's focus navigation for a scene.
std::unique_ptr<RuntimeUIFocus>
makeUIFocusNavigation(const SceneSystemSetup& setup,
                      std::function<void(const std::string&, const std::string&)> dispatch,
                      std::function<void(const std::optional<std::string>&, bool)> render);

} // namespace zantu::runtime
