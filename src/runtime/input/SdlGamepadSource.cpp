/*
 * Keeps SDL game controllers open in numbered slots and copies their state into the standard
 * layout whenever it is polled. The constructor starts SDL's controller subsystem, and a failure
 * there leaves an error text and makes poll() return no slots. Otherwise poll() refreshes SDL,
 * frees the slots of detached pads, opens new ones and then reads each open pad through the two
 * layout tables. The slot list in Impl is the state these steps share; it grows but never shrinks,
 * so a pad's index stays put while it is connected.
 */
#include "runtime/input/SdlGamepadSource.h"

#include <SDL.h>

#include <algorithm>

namespace zantu {

namespace {

/// The analog trigger travel past which a trigger counts as pressed.
constexpr double kTriggerPressThreshold = 0.1;

// SDL's controller buttons in standard-layout order (index = standard button number); triggers (6 and 7)
// are axes in SDL and are filled separately.
constexpr SDL_GameControllerButton kStandardButtons[kGamepadButtonCount] = {
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_INVALID,
    SDL_CONTROLLER_BUTTON_INVALID,
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_DPAD_UP,
    SDL_CONTROLLER_BUTTON_DPAD_DOWN,
    SDL_CONTROLLER_BUTTON_DPAD_LEFT,
    SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
    SDL_CONTROLLER_BUTTON_GUIDE,
};

constexpr SDL_GameControllerAxis kStandardAxes[kGamepadAxisCount] = {
    SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY, SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY};

// SDL reports axes as -32768 to 32767, so the lowest value divided by 32767 lands just below -1;
// the clamp brings it back into range.
double axisValue(SDL_GameController* controller, SDL_GameControllerAxis axis) {
    return std::clamp(SDL_GameControllerGetAxis(controller, axis) / 32767.0, -1.0, 1.0);
}

GamepadState readController(SDL_GameController* controller) {
    GamepadState state;
    state.connected = true;
    for (std::size_t i = 0; i < kGamepadAxisCount; ++i) {
        state.axes[i] = axisValue(controller, kStandardAxes[i]);
    }
    for (std::size_t i = 0; i < kGamepadButtonCount; ++i) {
        if (kStandardButtons[i] == SDL_CONTROLLER_BUTTON_INVALID) {
            continue;
        }
        const bool pressed = SDL_GameControllerGetButton(controller, kStandardButtons[i]) != 0;
        state.buttons[i] = {pressed, pressed ? 1.0 : 0.0};
    }
    // Fills the two entries the loop above skipped. A raw trigger value of 3277 gives just over
    // 0.1 and counts as pressed, 3276 does not, yet the analog value is stored either way.
    const SDL_GameControllerAxis triggers[] = {SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT};
    for (std::size_t i = 0; i < 2; ++i) {
        const double value = std::max(0.0, axisValue(controller, triggers[i]));
        state.buttons[6 + i] = {value > kTriggerPressThreshold, value};
    }
    return state;
}

} // namespace

struct SdlGamepadSource::Impl {
    bool available = false;
    std::string error;
    /// Open controllers by slot; null for a free slot.
    std::vector<SDL_GameController*> slots;

    // Compares instance ids because they stay with a pad while it is connected, whereas device
    // indexes shift as other pads come and go.
    bool isOpen(SDL_JoystickID id) const {
        return std::any_of(slots.begin(), slots.end(), [id](SDL_GameController* controller) {
            return controller != nullptr && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)) == id;
        });
    }

    // With slots {A, null, C} a new pad goes into slot 1; with no gap it is appended, which leaves
    // the other slot numbers alone.
    void place(SDL_GameController* controller) {
        const auto free = std::find(slots.begin(), slots.end(), nullptr);
        if (free != slots.end()) {
            *free = controller;
        } else {
            slots.push_back(controller);
        }
    }
};

SdlGamepadSource::SdlGamepadSource() : m_impl(std::make_unique<Impl>()) {
    // The host owns process signals, and a game keeps reading its pad while another window has focus.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        // Copied at once, since later SDL calls can overwrite SDL's error text.
        m_impl->error = SDL_GetError();
        return;
    }
    // State is read by polling each frame; queued events would only pile up unread.
    SDL_GameControllerEventState(SDL_IGNORE);
    SDL_JoystickEventState(SDL_IGNORE);
    m_impl->available = true;
}

SdlGamepadSource::~SdlGamepadSource() {
    if (!m_impl->available) {
        return;
    }
    // Controllers must be closed while the subsystem is still running, so this comes before the
    // quit call.
    for (SDL_GameController* controller : m_impl->slots) {
        if (controller != nullptr) {
            SDL_GameControllerClose(controller);
        }
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool SdlGamepadSource::available() const {
    return m_impl->available;
}

const std::string& SdlGamepadSource::error() const {
    return m_impl->error;
}

void SdlGamepadSource::poll(std::vector<GamepadState>& slots) {
    if (!m_impl->available) {
        slots.clear();
        return;
    }
    SDL_GameControllerUpdate(); // also notices pads that were plugged in or out
    // Runs before the search for new pads, so a pad plugged in during the same poll can reuse a
    // slot freed here.
    for (SDL_GameController*& controller : m_impl->slots) {
        if (controller != nullptr && !SDL_GameControllerGetAttached(controller)) {
            SDL_GameControllerClose(controller);
            controller = nullptr;
        }
    }
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
        if (!SDL_IsGameController(index) || m_impl->isOpen(SDL_JoystickGetDeviceInstanceID(index))) {
            continue;
        }
        // A pad that fails to open takes no slot and is tried again on the next poll, because
        // isOpen() still does not find it.
        if (SDL_GameController* controller = SDL_GameControllerOpen(index)) {
            m_impl->place(controller);
        }
    }
    slots.resize(m_impl->slots.size());
    for (std::size_t slot = 0; slot < m_impl->slots.size(); ++slot) {
        slots[slot] = m_impl->slots[slot] != nullptr ? readController(m_impl->slots[slot]) : GamepadState{};
    }
}

} // namespace zantu
