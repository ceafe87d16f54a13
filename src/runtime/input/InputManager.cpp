/*
 * Turns keyboard, mouse, touch and gamepad input into one set of held keys, such as "key:Space" or
 * "touch:left", and answers action queries from it. Events go through press and release, which
 * keep m_pressed and the per-frame sets m_justPressed and m_justReleased. A frame must call
 * beginFrame before the game reads input, so that pads are polled, and endFrame afterwards to
 * forget the presses and releases it saw. setConfiguration turns each action's bindings into held
 * keys once, so a query is a few set lookups. Touch controls press keys in the same set, and the
 * overlay is rebuilt from that state.
 */
#include "runtime/input/InputManager.h"

#include "engine/input/inputMap.h"
#include "runtime/input/touchLayout.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zantu {

namespace {

// Marks the touch that holds the analog stick. It is not pressed as a key itself; updateStick
// presses the four directions instead.
constexpr std::string_view kStickControl = "stick";
constexpr std::string_view kStickDirections[] = {"left", "right", "up", "down"};

/// Keys whose default reaction (page scrolling) would fight the game.
bool scrollsByDefault(std::string_view code) {
    return code == "Space" || code == "ArrowLeft" || code == "ArrowRight" || code == "ArrowUp" || code == "ArrowDown";
}

// Writes the shortest text that reads back as the same double, whatever the locale, so equal
// thresholds give equal keys. 32 characters are enough for any double; to_chars adds no
// terminator, hence result.ptr as the end.
std::string numberText(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Used for both the held key and the comparison in bindingValue, so the two agree. 1.5 becomes 1,
// -0.2 becomes 0, and NaN or infinity becomes 0.
double clampedThreshold(const InputBinding& binding) {
    return std::isfinite(binding.threshold) ? std::clamp(binding.threshold, 0.0, 1.0) : 0.0;
}

bool isGamepadBinding(const InputBinding& binding) {
    return binding.kind == "gamepad-button" || binding.kind == "gamepad-axis";
}

/// The key under which a binding's held state is recorded. It is the documented binding key, except that
/// an axis binding also carries its threshold: two actions may bind the same stick direction with
/// different thresholds, and each must be held exactly when its own value is above 0.
std::string heldKeyOf(const InputBinding& binding) {
    std::string key = inputBindingKey(binding);
    // A threshold of 0.25 adds "@0.25".
    if (binding.kind == "gamepad-axis") {
        key += '@';
        key += numberText(clampedThreshold(binding));
    }
    return key;
}

std::string prefixed(std::string_view prefix, std::string_view name) {
    std::string key(prefix);
    key += name;
    return key;
}

} // namespace

std::string inputBindingKey(const InputBinding& binding) {
    if (binding.kind == "key") {
        return "key:" + binding.code;
    }
    if (binding.kind == "mouse") {
        return "mouse:" + std::to_string(binding.button);
    }
    if (binding.kind == "gamepad-button") {
        return "gamepad:" + std::to_string(binding.gamepad) + ":button:" + std::to_string(binding.button);
    }
    if (binding.kind == "gamepad-axis") {
        return "gamepad:" + std::to_string(binding.gamepad) + ":axis:" + std::to_string(binding.axis) + ":" +
               std::to_string(binding.direction);
    }
    if (binding.kind == "touch") {
        return "touch:" + binding.control;
    }
    // An unknown kind yields its name and a colon, so such a binding simply reads as not held.
    return binding.kind + ":";
}

// Sizes below 1 count as 1, which avoids dividing by zero while a surface has no size yet.
Vector2 scalePointerToViewport(Vector2 position, Vector2 logicalSize, Vector2 displayedSize) {
    return {position.x * std::max(1.0, logicalSize.x) / std::max(1.0, displayedSize.x),
            position.y * std::max(1.0, logicalSize.y) / std::max(1.0, displayedSize.y)};
}

InputManager::InputManager(const InputConfiguration& configuration, std::shared_ptr<GamepadSource> gamepads)
    : m_gamepadSource(std::move(gamepads)) {
    setConfiguration(configuration);
}

// Makes the target forget this object, so no event reaches it after its death. An attached target
// must therefore still exist here; otherwise detach comes first.
InputManager::~InputManager() {
    if (m_target != nullptr) {
        m_target->connectInput(nullptr);
    }
}

void InputManager::setConfiguration(const InputConfiguration& configuration) {
    // The result must have touchControls set: the touch and overlay code dereferences it without a
    // check.
    m_configuration = withDefaultDeviceBindings(configuration);
    // At this moment the old prepared entries still point at replaced bindings. Clearing touches
    // just their held flags, and prepare then rebuilds them.
    clearHeldInput();
    prepare();
    if (m_overlay) {
        refreshOverlay();
    }
}

void InputManager::setGamepadSource(std::shared_ptr<GamepadSource> gamepads) {
    m_gamepadSource = std::move(gamepads);
    // Drops the old source's state at once. Pad keys still held are released by the next
    // beginFrame.
    m_pads.clear();
}

// Stores pointers into m_configuration, so it must run again whenever that is replaced, before
// input is read.
void InputManager::prepare() {
    m_actions.clear();
    m_gamepadKeys.clear();
    for (const InputActionDefinition& action : m_configuration.actions) {
        if (m_actions.contains(action.name)) {
            continue; // the first definition of a name wins
        }
        PreparedAction prepared;
        prepared.bindings.reserve(action.bindings.size());
        for (const InputBinding& binding : action.bindings) {
            PreparedBinding entry{&binding, heldKeyOf(binding)};
            if (isGamepadBinding(binding)) {
                // Actions sharing a pad binding share one entry, so beginFrame tests it and
                // reports its press once.
                const bool known = std::any_of(m_gamepadKeys.begin(), m_gamepadKeys.end(),
                                               [&](const GamepadKey& key) { return key.heldKey == entry.heldKey; });
                if (!known) {
                    // Starts as not held, so a pad button kept down across a configuration change
                    // counts as a new press at the next beginFrame.
                    m_gamepadKeys.push_back({entry.heldKey, &binding, false});
                }
            }
            // The move comes last because the held key is copied from `entry` above.
            prepared.bindings.push_back(std::move(entry));
        }
        m_actions.emplace(action.name, std::move(prepared));
    }
}

// Life cycle --------------------------------------------------------------------------------------------------

void InputManager::attach(InputTarget& target) {
    if (m_target != nullptr) {
        return;
    }
    m_target = &target;
    m_target->connectInput(this);
}

// Held input is dropped without reporting releases. The configuration, viewport and resolver stay
// for the next attach.
void InputManager::detach() {
    if (m_target != nullptr) {
        m_target->connectInput(nullptr);
        m_target = nullptr;
    }
    clearHeldInput();
    m_preview = false;
    removeOverlay();
}

void InputManager::beginFrame() {
    if (m_gamepadSource) {
        m_gamepadSource->poll(m_pads);
    } else {
        m_pads.clear();
    }
    for (GamepadKey& key : m_gamepadKeys) {
        // The held key can stay empty, as bindingValue does not read it for gamepad bindings.
        const bool held = bindingValue({key.binding, {}}) > 0;
        // Acts on changes alone, so each press and release is reported in one frame.
        if (held == key.held) {
            continue;
        }
        key.held = held;
        if (held) {
            press(key.heldKey);
        } else {
            release(key.heldKey);
        }
    }
}

// Held keys stay. Events arriving between this call and the next beginFrame last until the
// following endFrame, so the next frame still sees them.
void InputManager::endFrame() {
    m_justPressed.clear();
    m_justReleased.clear();
}

// Events -----------------------------------------------------------------------------------------------------

bool InputManager::keyDown(std::string_view code) {
    press(prefixed("key:", code));
    return scrollsByDefault(code);
}

void InputManager::keyUp(std::string_view code) {
    release(prefixed("key:", code));
}

bool InputManager::pointerDown(const PointerEvent& event) {
    // Updated before the observer runs, so an observer asking for the pointer position gets the
    // new one.
    m_pointer = pointerPosition(event);
    notifyPointer(PointerPhase::Down, event);
    // During the preview a mouse acts as a finger: it works the touch controls and its button is
    // not recorded as pressed.
    if (event.type == PointerType::Touch || m_preview) {
        beginTouch(event.pointerId, m_pointer);
        return true;
    }
    press("mouse:" + std::to_string(event.button));
    return false;
}

void InputManager::pointerMove(const PointerEvent& event) {
    m_pointer = pointerPosition(event);
    notifyPointer(PointerPhase::Move, event);
    if (event.type == PointerType::Touch || m_preview) {
        moveTouch(event.pointerId, m_pointer);
    }
}

void InputManager::pointerUp(const PointerEvent& event) {
    notifyPointer(PointerPhase::Up, event);
    releasePointer(event);
}

void InputManager::releasePointer(const PointerEvent& event) {
    // A pointer that began a touch ends it even when the preview was switched off meanwhile, so no
    // control stays held.
    if (endTouch(event.pointerId)) {
        return;
    }
    // A finger whose touch is already gone has nothing to release, as touches press no mouse
    // button.
    if (event.type != PointerType::Touch) {
        release("mouse:" + std::to_string(event.button));
    }
}

// Releases just as pointerUp does, so a contact taken over by the system leaves nothing held; the
// observer alone sees the difference.
void InputManager::pointerCancel(const PointerEvent& event) {
    notifyPointer(PointerPhase::Cancel, event);
    releasePointer(event);
}

void InputManager::setPointerObserver(PointerObserver observer) {
    m_pointerObserver = std::move(observer);
}

void InputManager::notifyPointer(PointerPhase phase, const PointerEvent& event) {
    if (m_pointerObserver) {
        m_pointerObserver(phase, pointerPosition(event), event);
    }
}

// Without focus the key-up events may go elsewhere, and keys would stay held for good.
void InputManager::focusLost() {
    clearHeldInput();
    if (m_overlay) {
        refreshOverlay();
    }
}

// Empties everything silently: no action reports a release in this frame. A pad button still down
// is seen as a fresh press by the next beginFrame.
void InputManager::clearHeldInput() {
    m_pressed.clear();
    m_justPressed.clear();
    m_justReleased.clear();
    for (GamepadKey& key : m_gamepadKeys) {
        key.held = false;
    }
    m_touches.clear();
    m_stickPointer.reset();
    m_stick = {};
}

void InputManager::press(std::string_view key) {
    if (!m_pressed.contains(key)) {
        m_justPressed.emplace(key);
        m_pressed.emplace(key);
    }
}

// Releasing a key that is not held does nothing. A tap shorter than a frame ends up in both
// per-frame sets, so isJustPressed still sees it although isPressed is false.
void InputManager::release(std::string_view key) {
    const auto found = m_pressed.find(key);
    // `key` is read after the erase, so it must not be a view of the stored string itself.
    if (found != m_pressed.end()) {
        m_pressed.erase(found);
        m_justReleased.emplace(key);
    }
}

// Actions ----------------------------------------------------------------------------------------------------

const InputManager::PreparedAction* InputManager::findAction(std::string_view name) const {
    const auto found = m_actions.find(name);
    return found == m_actions.end() ? nullptr : &found->second;
}

// Each binding is looked at by itself: with two keys on one action, letting go of one reports a
// release while the other still keeps the action pressed. Unknown actions are false.
bool InputManager::anyBindingIn(std::string_view action, const KeySet& set) const {
    const PreparedAction* prepared = findAction(action);
    if (prepared == nullptr) {
        return false;
    }
    return std::any_of(prepared->bindings.begin(), prepared->bindings.end(),
                       [&](const PreparedBinding& binding) { return set.contains(binding.heldKey); });
}

bool InputManager::isPressed(std::string_view action) const {
    return anyBindingIn(action, m_pressed);
}

bool InputManager::isJustPressed(std::string_view action) const {
    return anyBindingIn(action, m_justPressed);
}

bool InputManager::isJustReleased(std::string_view action) const {
    return anyBindingIn(action, m_justReleased);
}

// These two names are built from the four move actions and do not look for an action of that name.
// Vertical is positive downwards, as on the screen.
double InputManager::getAxis(std::string_view action) const {
    if (action == "Horizontal") {
        return getAxis("MoveLeft", "MoveRight");
    }
    if (action == "Vertical") {
        return getAxis("MoveUp", "MoveDown");
    }
    return actionValue(action);
}

double InputManager::getAxis(std::string_view negativeAction, std::string_view positiveAction) const {
    // Opposite inputs subtract: right at 1 and left at 0.25 give 0.75, both at 1 give 0.
    return std::clamp(actionValue(positiveAction) - actionValue(negativeAction), -1.0, 1.0);
}

// The strongest binding counts, not the sum: a held key (1) and a stick at 0.4 give 1. Starting
// from 0 keeps the result from being negative.
double InputManager::actionValue(std::string_view action) const {
    const PreparedAction* prepared = findAction(action);
    if (prepared == nullptr) {
        return 0;
    }
    double value = 0;
    for (const PreparedBinding& binding : prepared->bindings) {
        value = std::max(value, bindingValue(binding));
    }
    return value;
}

// The source may resize m_pads at each poll, so the slot is checked here and the pointer should
// not outlast the frame.
const GamepadState* InputManager::pad(int slot) const {
    if (slot < 0 || static_cast<std::size_t>(slot) >= m_pads.size() || !m_pads[slot].connected) {
        return nullptr;
    }
    return &m_pads[slot];
}

double InputManager::bindingValue(const PreparedBinding& prepared) const {
    const InputBinding& binding = *prepared.binding;
    if (binding.kind == "gamepad-button") {
        const GamepadState* state = pad(binding.gamepad);
        if (state == nullptr || binding.button < 0 || static_cast<std::size_t>(binding.button) >= kGamepadButtonCount) {
            return 0;
        }
        const GamepadButtonState& button = state->buttons[binding.button];
        const double analog = std::isfinite(button.value) ? button.value : 0;
        // A pressed button gives at least 1 even if its pad reports no analog value. A light
        // trigger pull of 0.3 that is not yet pressed gives 0.3, which beginFrame already takes as
        // held.
        return button.pressed ? std::max(1.0, analog) : analog;
    }
    if (binding.kind == "gamepad-axis") {
        const double raw = getGamepadAxis(binding.gamepad, binding.axis);
        const double value = raw * binding.direction;
        // Multiplying by the direction makes the bound side positive. With direction -1 and
        // threshold 0.25, a raw -0.6 gives 0.6, while a raw 0.6 becomes -0.6 and gives 0. Values
        // past the threshold are not rescaled.
        return value >= clampedThreshold(binding) ? value : 0;
    }
    if (binding.kind == "touch") {
        // The base is never below 0, so a stick pushed the other way adds nothing: at x = 0.5,
        // "left" compares 0 with -0.5 and stays 0.
        const double base = m_pressed.contains(prepared.heldKey) ? 1 : 0;
        if (binding.control == "left") {
            return std::max(base, -m_stick.x);
        }
        if (binding.control == "right") {
            return std::max(base, m_stick.x);
        }
        if (binding.control == "up") {
            return std::max(base, -m_stick.y);
        }
        if (binding.control == "down") {
            return std::max(base, m_stick.y);
        }
        return base;
    }
    return m_pressed.contains(prepared.heldKey) ? 1 : 0;
}

// Pointer, touches, gamepads -----------------------------------------------------------------------------------

Vector2 InputManager::mouseWorldPosition() const {
    // Without a resolver the screen position stands in for the world position.
    return m_worldResolver ? m_worldResolver(m_pointer) : m_pointer;
}

std::vector<Vector2> InputManager::touches() const {
    std::vector<Vector2> positions;
    positions.reserve(m_touches.size());
    for (const Touch& touch : m_touches) {
        positions.push_back(touch.current);
    }
    return positions;
}

bool InputManager::mouseButton(int button) const {
    return m_pressed.contains("mouse:" + std::to_string(button));
}

bool InputManager::mouseButtonDown(int button) const {
    return m_justPressed.contains("mouse:" + std::to_string(button));
}

bool InputManager::mouseButtonUp(int button) const {
    return m_justReleased.contains("mouse:" + std::to_string(button));
}

bool InputManager::touchControl(std::string_view control) const {
    return m_pressed.contains(prefixed("touch:", control));
}

bool InputManager::gamepadConnected(int slot) const {
    return pad(slot) != nullptr;
}

// Gives 0 for an empty slot, an unknown axis or a non-finite reading, so callers need no checks of
// their own.
double InputManager::getGamepadAxis(int slot, int axis) const {
    const GamepadState* state = pad(slot);
    if (state == nullptr || axis < 0 || static_cast<std::size_t>(axis) >= kGamepadAxisCount) {
        return 0;
    }
    const double value = state->axes[axis];
    return std::isfinite(value) ? std::clamp(value, -1.0, 1.0) : 0;
}

bool InputManager::getGamepadButton(int slot, int button) const {
    const GamepadState* state = pad(slot);
    if (state == nullptr || button < 0 || static_cast<std::size_t>(button) >= kGamepadButtonCount) {
        return false;
    }
    return state->buttons[button].pressed;
}

// Pad presses and releases are recorded by beginFrame, which follows the buttons that some action
// binds.
bool InputManager::getGamepadButtonDown(int slot, int button) const {
    return m_justPressed.contains("gamepad:" + std::to_string(slot) + ":button:" + std::to_string(button));
}

bool InputManager::getGamepadButtonUp(int slot, int button) const {
    return m_justReleased.contains("gamepad:" + std::to_string(slot) + ":button:" + std::to_string(button));
}

// Settings ---------------------------------------------------------------------------------------------------

void InputManager::setWorldPositionResolver(std::function<Vector2(Vector2)> resolver) {
    m_worldResolver = std::move(resolver);
}

void InputManager::setScreenViewport(std::optional<Vector2> size) {
    m_viewport = size;
    if (m_overlay) {
        // A new viewport moves the controls, so a visible overlay must be laid out again.
        refreshOverlay();
    }
}

void InputManager::showOverlayPreview() {
    m_preview = true;
    refreshOverlay();
}

void InputManager::hideOverlayPreview() {
    m_preview = false;
    // With a finger still down the overlay stays, so the control it holds remains visible.
    if (m_touches.empty()) {
        removeOverlay();
    } else if (m_overlay) {
        refreshOverlay();
    }
}

// Touch controls ---------------------------------------------------------------------------------------------

Vector2 InputManager::displayedSize() const {
    // Without a target the viewport stands in for the surface, which makes the scaling in
    // pointerPosition 1 to 1.
    if (m_target == nullptr) {
        return m_viewport.value_or(Vector2{});
    }
    const SurfaceRect rect = m_target->surfaceRect();
    return {rect.width, rect.height};
}

// The controls are laid out in the same space that pointerPosition returns, so touches can be
// tested against them directly.
Vector2 InputManager::layoutSize() const {
    return m_viewport ? *m_viewport : displayedSize();
}

Vector2 InputManager::pointerPosition(const PointerEvent& event) const {
    Vector2 position{event.clientX, event.clientY};
    if (m_target != nullptr) {
        const SurfaceRect rect = m_target->surfaceRect();
        // The surface's corner is taken off before scaling. With the surface at x = 50, shown 400
        // wide for a viewport of 800, clientX 150 becomes 100 and then 200.
        position = {event.clientX - rect.x, event.clientY - rect.y};
    }
    if (m_viewport) {
        position = scalePointerToViewport(position, *m_viewport, displayedSize());
    }
    return position;
}

InputManager::Touch* InputManager::findTouch(int pointerId) {
    for (Touch& touch : m_touches) {
        if (touch.pointerId == pointerId) {
            return &touch;
        }
    }
    return nullptr;
}

void InputManager::setHeld(std::string_view key, bool held) {
    if (held) {
        press(key);
    } else {
        release(key);
    }
}

void InputManager::beginTouch(int pointerId, Vector2 position) {
    if (findTouch(pointerId) != nullptr) {
        endTouch(pointerId); // a pointer id is reused only after its release; treat a repeat as a new contact
    }
    Touch touch{pointerId, position, position, {}};
    const TouchControlsSettings& controls = *m_configuration.touchControls;
    if (controls.enabled) {
        const TouchLayout layout(controls, layoutSize());
        // Buttons are tried first, so they win where they overlap the stick or pad.
        if (const auto button = layout.buttonAt(position)) {
            touch.control = *button;
        } else if (controls.stick.enabled) {
            if (controls.stick.mode == "dpad") {
                if (const auto direction = layout.padDirectionAt(position)) {
                    touch.control = *direction;
                }
            } else if (layout.grabsStick(position) && !m_stickPointer) {
                touch.control = kStickControl;
                m_stickPointer = pointerId;
            }
        }
        // A stick touch starts with no offset, so its directions wait for the first move.
        if (!touch.control.empty() && touch.control != kStickControl) {
            press(prefixed("touch:", touch.control));
        }
    }
    m_touches.push_back(std::move(touch));
    // The first touch can bring up the overlay, whereas moveTouch refreshes one that already
    // exists.
    if (overlayAllowed()) {
        refreshOverlay();
    }
}

// The control is settled when the touch begins. A finger sliding off a button or pad direction
// keeps holding it until it lifts.
void InputManager::moveTouch(int pointerId, Vector2 position) {
    Touch* touch = findTouch(pointerId);
    if (touch == nullptr) {
        return;
    }
    touch->current = position;
    if (m_stickPointer == pointerId) {
        updateStick(*touch);
    }
    if (m_overlay) {
        refreshOverlay();
    }
}

// The offset is measured from where the finger landed. With a dead zone of 10, an offset of (-15,
// 4) holds "left" and neither "up" nor "down"; a diagonal can hold two, and exactly 10 holds none.
void InputManager::updateStick(const Touch& touch) {
    const TouchStickSettings& stick = m_configuration.touchControls->stick;
    const double dx = touch.current.x - touch.start.x;
    const double dy = touch.current.y - touch.start.y;
    m_stick = analogStickValue(stick, dx, dy);
    const double deadZone = stick.deadZone;
    setHeld("touch:left", dx < -deadZone);
    setHeld("touch:right", dx > deadZone);
    setHeld("touch:up", dy < -deadZone);
    setHeld("touch:down", dy > deadZone);
}

bool InputManager::endTouch(int pointerId) {
    const auto found = std::find_if(m_touches.begin(), m_touches.end(),
                                    [&](const Touch& touch) { return touch.pointerId == pointerId; });
    if (found == m_touches.end()) {
        return false;
    }
    if (found->control == kStickControl) {
        // All four are released without asking which were held, as release ignores the rest.
        for (std::string_view direction : kStickDirections) {
            release(prefixed("touch:", direction));
        }
        m_stickPointer.reset();
        m_stick = {};
    } else if (!found->control.empty()) {
        release(prefixed("touch:", found->control));
    }
    // Erased after its control has been read, since this invalidates `found`, and before the
    // overlay is redrawn without the finger.
    m_touches.erase(found);
    if (m_overlay) {
        refreshOverlay();
    }
    return true;
}

bool InputManager::overlayAllowed() const {
    return m_configuration.touchControls->enabled && m_target != nullptr && m_target->canShowOverlay();
}

// Also removes the overlay when it is no longer allowed, so callers need not check first.
void InputManager::refreshOverlay() {
    if (!overlayAllowed()) {
        removeOverlay();
        return;
    }
    // Stays empty while no finger holds the stick, which tells the builder there is no offset to
    // draw.
    std::optional<Vector2> stickOffset;
    if (m_stickPointer) {
        for (const Touch& touch : m_touches) {
            if (touch.pointerId == *m_stickPointer) {
                stickOffset = Vector2{touch.current.x - touch.start.x, touch.current.y - touch.start.y};
            }
        }
    }
    const TouchLayout layout(*m_configuration.touchControls, layoutSize());
    m_overlay = buildTouchOverlay(layout, displayedSize(), stickOffset,
                                  [this](std::string_view control) { return touchControl(control); });
    // Rises with each rebuild, even if the overlay comes out the same.
    ++m_overlayVersion;
}

void InputManager::removeOverlay() {
    // Removing an overlay that is not there leaves the version alone, so repeated calls do not
    // look like changes.
    if (m_overlay) {
        m_overlay.reset();
        ++m_overlayVersion;
    }
}

} // namespace zantu
