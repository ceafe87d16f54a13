#pragma once

#include "runtime/input/GamepadSource.h"
#include "runtime/input/TouchOverlay.h"
#include "shared/types/input.h"
#include "shared/types/vector2.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zantu {

class InputManager;

/// The documented key of a binding, which names what it listens to: "key:KeyA", "mouse:0",
/// "gamepad:0:button:0", "gamepad:0:axis:0:1" (axis 0, positive direction) or "touch:primary".
std::string inputBindingKey(const InputBinding& binding);

/// Scales a position on the displayed surface into the logical viewport, per axis:
/// p × max(1, logical) ÷ max(1, displayed).
Vector2 scalePointerToViewport(Vector2 position, Vector2 logicalSize, Vector2 displayedSize);

/// A rectangle in window client coordinates.
struct SurfaceRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

/// The surface the game draws on, as far as input is concerned: an abstract event source. The window
/// layer implements it, forwarding its events to the manager it is connected to: pointer down and move
/// on the surface, pointer up and cancel, key down and up and focus loss from the whole window (so
/// releases are seen even when the pointer left the surface). Headless runs have none. A target stays
/// alive while a manager is attached to it (detach first); a manager destroyed while attached disconnects.
class InputTarget {
public:
    virtual ~InputTarget() = default;
    /// The surface's rectangle in client coordinates; its size is the displayed size.
    virtual SurfaceRect surfaceRect() const = 0;
    /// Whether the surface sits in a container that can hold the touch overlay.
    virtual bool canShowOverlay() const { return true; }
    /// Starts forwarding events to `manager`, or stops when it is null.
    virtual void connectInput(InputManager* manager) = 0;
};

/// The kind of device behind a pointer event.
enum class PointerType { Mouse, Pen, Touch };

/// One pointer event as the window reports it.
struct PointerEvent {
    /// Stable for the life of one contact (touches) or of the mouse.
    int pointerId = 1;
    PointerType type = PointerType::Mouse;
    /// 0 primary, 1 middle, 2 secondary.
    int button = 0;
    /// Position in window client coordinates.
    double clientX = 0;
    double clientY = 0;
};

/// What a pointer event did.
enum class PointerPhase { Down, Move, Up, Cancel };

/// Hears every pointer event with its position in viewport pixels (UI buttons listen this way).
using PointerObserver = std::function<void(PointerPhase phase, Vector2 position, const PointerEvent& event)>;

/// Turns keyboard, mouse, touch and gamepad activity into the project's named input actions.
///
/// Events are only recorded as they arrive (on the UI thread, between frames); the frame loop calls
/// beginFrame() first (gamepad poll), lets its systems read held, just-pressed and just-released answers
/// that stay stable for the whole frame, and calls endFrame() last. The on-screen touch controls are
/// operated here and described as data (overlay()) for the renderer to draw.
class InputManager {
public:
    /// Plays an input map (brought up to date with withDefaultDeviceBindings). Without a gamepad source,
    /// every gamepad reads as disconnected.
    explicit InputManager(const InputConfiguration& configuration, std::shared_ptr<GamepadSource> gamepads = nullptr);
    ~InputManager();
    InputManager(const InputManager&) = delete;
    InputManager& operator=(const InputManager&) = delete;

    /// Replaces the input map; held input is forgotten.
    void setConfiguration(const InputConfiguration& configuration);
    /// The input map being played (after migration).
    const InputConfiguration& configuration() const { return m_configuration; }
    void setGamepadSource(std::shared_ptr<GamepadSource> gamepads);

    // Life cycle ------------------------------------------------------------------------------------------

    /// Starts listening to a surface; does nothing when already attached.
    void attach(InputTarget& target);
    /// Stops listening, forgets all held input, clears the preview flag and removes the overlay.
    void detach();
    bool attached() const { return m_target != nullptr; }
    /// Polls the gamepads and records their edges; called first in every frame.
    void beginFrame();
    /// Clears the just-pressed and just-released edges; called last in every frame.
    void endFrame();

    // Events (from the target, or fed directly in headless runs) -------------------------------------------

    /// A key went down ("KeyA", "Space", "ArrowLeft"...). Returns true when the platform's default
    /// reaction (scrolling) should be suppressed.
    bool keyDown(std::string_view code);
    void keyUp(std::string_view code);
    /// A pointer went down on the surface. Returns true when its default reaction should be suppressed
    /// (it began a touch).
    bool pointerDown(const PointerEvent& event);
    /// A pointer moved over the surface.
    void pointerMove(const PointerEvent& event);
    /// A pointer was released, anywhere in the window.
    void pointerUp(const PointerEvent& event);
    /// The platform took a pointer away (as a release).
    void pointerCancel(const PointerEvent& event);
    /// The window lost focus: every held key, edge, gamepad key, touch and the stick are released.
    void focusLost();

    // Actions -----------------------------------------------------------------------------------------------

    /// Whether any binding of the action is held. An action without a definition is never pressed.
    bool isPressed(std::string_view action) const;
    bool isJustPressed(std::string_view action) const;
    bool isJustReleased(std::string_view action) const;
    /// "Horizontal" and "Vertical" combine MoveLeft/MoveRight and MoveUp/MoveDown (even when the project
    /// defines actions of those names); any other name reads the action's value 0..1.
    double getAxis(std::string_view action) const;
    /// clamp(value(positive) − value(negative), −1, 1).
    double getAxis(std::string_view negativeAction, std::string_view positiveAction) const;
    /// The strongest binding of the action: 1 for held keys, buttons and touch controls, analog values for
    /// sticks and triggers, 0 when nothing is held.
    double actionValue(std::string_view action) const;

    // Pointer, touches, gamepads ---------------------------------------------------------------------------

    /// The pointer position in viewport pixels.
    Vector2 mousePosition() const { return m_pointer; }
    /// The pointer position in world units (the pointer itself without a resolver).
    Vector2 mouseWorldPosition() const;
    /// Current positions of all active touches, in viewport pixels.
    std::vector<Vector2> touches() const;
    /// The analog stick's value, x and y in −1..1; (0, 0) without a stick touch.
    Vector2 touchStick() const { return m_stick; }
    bool mouseButton(int button) const;
    bool mouseButtonDown(int button) const;
    bool mouseButtonUp(int button) const;
    /// Whether a touch control ("left", "up"... or a button id) is held.
    bool touchControl(std::string_view control) const;
    bool gamepadConnected(int slot) const;
    /// The raw axis value (−1..1, no dead zone), 0 when absent.
    double getGamepadAxis(int slot, int axis) const;
    bool getGamepadButton(int slot, int button) const;
    /// Edges of a button; only buttons that some action binds produce them.
    bool getGamepadButtonDown(int slot, int button) const;
    bool getGamepadButtonUp(int slot, int button) const;

    // Settings ----------------------------------------------------------------------------------------------

    /// Installs the conversion from viewport pixels to world units (the runtime's camera).
    void setWorldPositionResolver(std::function<Vector2(Vector2)> resolver);
    /// The logical game size pointer positions are scaled into; none keeps surface pixels.
    void setScreenViewport(std::optional<Vector2> size);
    /// Shows the touch controls without a touch; mouse pointers then act as touches.
    void showOverlayPreview();
    /// Stops the preview; the overlay goes away unless touches are active.
    void hideOverlayPreview();
    bool previewing() const { return m_preview; }
    /// Installs the one observer of pointer events (none removes it).
    void setPointerObserver(PointerObserver observer);

    /// The touch controls to draw, or null when none are shown.
    const TouchOverlay* overlay() const { return m_overlay ? &*m_overlay : nullptr; }
    /// Grows whenever the overlay appears, changes or goes away.
    std::uint64_t overlayVersion() const { return m_overlayVersion; }

private:
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    using KeySet = std::unordered_set<std::string, StringHash, std::equal_to<>>;

    /// One binding prepared for reading: its kind, its held-state key and the values it reads.
    struct PreparedBinding {
        const InputBinding* binding = nullptr;
        std::string heldKey;
    };
    struct PreparedAction {
        std::vector<PreparedBinding> bindings;
    };
    /// A distinct gamepad held-state key and one binding that produces it.
    struct GamepadKey {
        std::string heldKey;
        const InputBinding* binding = nullptr;
        bool held = false;
    };
    struct Touch {
        int pointerId = 0;
        Vector2 start;
        Vector2 current;
        /// A touch control name, "stick", or empty for none.
        std::string control;
    };

    void prepare();
    const PreparedAction* findAction(std::string_view name) const;
    bool anyBindingIn(std::string_view action, const KeySet& set) const;
    double bindingValue(const PreparedBinding& prepared) const;
    const GamepadState* pad(int slot) const;

    void press(std::string_view key);
    void release(std::string_view key);
    void clearHeldInput();

    Vector2 pointerPosition(const PointerEvent& event) const;
    void notifyPointer(PointerPhase phase, const PointerEvent& event);
    void releasePointer(const PointerEvent& event);
    Vector2 layoutSize() const;
    Vector2 displayedSize() const;
    void beginTouch(int pointerId, Vector2 position);
    void moveTouch(int pointerId, Vector2 position);
    bool endTouch(int pointerId);
    Touch* findTouch(int pointerId);
    void updateStick(const Touch& touch);
    void setHeld(std::string_view key, bool held);

    bool overlayAllowed() const;
    void refreshOverlay();
    void removeOverlay();

    InputConfiguration m_configuration;
    std::unordered_map<std::string, PreparedAction, StringHash, std::equal_to<>> m_actions;
    std::vector<GamepadKey> m_gamepadKeys;

    KeySet m_pressed;
    KeySet m_justPressed;
    KeySet m_justReleased;

    std::shared_ptr<GamepadSource> m_gamepadSource;
    std::vector<GamepadState> m_pads;

    InputTarget* m_target = nullptr;
    std::vector<Touch> m_touches;
    std::optional<int> m_stickPointer;
    Vector2 m_stick;
    Vector2 m_pointer;
    std::optional<Vector2> m_viewport;
    std::function<Vector2(Vector2)> m_worldResolver;
    PointerObserver m_pointerObserver;
    bool m_preview = false;

    std::optional<TouchOverlay> m_overlay;
    std::uint64_t m_overlayVersion = 0;
};

} // namespace zantu
