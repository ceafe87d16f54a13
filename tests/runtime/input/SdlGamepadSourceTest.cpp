/*
 * Checks how SdlGamepadSource::poll translates SDL game controllers into GamepadState slots, using
 * a virtual pad in place of hardware. A test sets a button or axis on the pad, polls, and then
 * reads the slot. The source is created before the pad and so outlives it, and the layout test
 * skips itself where SDL offers no controllers or virtual joysticks.
 */
#include "runtime/input/SdlGamepadSource.h"

#include <SDL.h>

#include <gtest/gtest.h>

namespace zantu {
namespace {

/// A virtual pad with SDL's full controller layout, attached for the length of a test.
class VirtualPad {
public:
    VirtualPad() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Zantu test pad";
        // A negative index means the attach failed. The joystick then stays null and ok() returns
        // false, which callers must check before they use button() or axis().
        m_index = SDL_JoystickAttachVirtualEx(&desc);
        if (m_index >= 0) {
            m_joystick = SDL_JoystickOpen(m_index);
        }
    }
    // Closes the handle before detaching the device it belongs to. Each step has its own guard
    // because attaching can succeed while opening fails.
    ~VirtualPad() {
        if (m_joystick != nullptr) {
            SDL_JoystickClose(m_joystick);
        }
        if (m_index >= 0) {
            SDL_JoystickDetachVirtual(m_index);
        }
    }
    bool ok() const { return m_joystick != nullptr; }
    // SDL applies virtual values at its next joystick update, so a change has to be read through a
    // later poll().
    void button(SDL_GameControllerButton button, bool down) { SDL_JoystickSetVirtualButton(m_joystick, button, down); }
    void axis(SDL_GameControllerAxis axis, Sint16 value) { SDL_JoystickSetVirtualAxis(m_joystick, axis, value); }

private:
    int m_index = -1;
    SDL_Joystick* m_joystick = nullptr;
};

TEST(SdlGamepadSourceTest, NoPadMeansNoConnectedSlot) {
    SdlGamepadSource source;
    std::vector<GamepadState> slots(3);
    // A stale connected flag that poll() must not leave behind. The loop below accepts either
    // cleared slots or a shortened list.
    slots[0].connected = true;
    source.poll(slots);
    for (const GamepadState& slot : slots) {
        EXPECT_FALSE(slot.connected);
    }
}

TEST(SdlGamepadSourceTest, PadsAreReadInTheStandardLayout) {
    SdlGamepadSource source;
    if (!source.available()) {
        GTEST_SKIP() << "SDL game controllers unavailable: " << source.error();
    }
    VirtualPad pad;
    if (!pad.ok()) {
        GTEST_SKIP() << "SDL virtual joysticks unavailable: " << SDL_GetError();
    }
    std::vector<GamepadState> slots;
    source.poll(slots);
    ASSERT_EQ(slots.size(), 1u);
    ASSERT_TRUE(slots[0].connected);

    struct ButtonCase {
        SDL_GameControllerButton sdl;
        std::size_t standard;
    };
    const ButtonCase buttons[] = {
        {SDL_CONTROLLER_BUTTON_A, 0},
        {SDL_CONTROLLER_BUTTON_B, 1},
        {SDL_CONTROLLER_BUTTON_X, 2},
        {SDL_CONTROLLER_BUTTON_Y, 3},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 4},
        {SDL_CONTROLLER_BUTTON_START, 9},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, 12},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 15},
    };
    // Each button is released before the next is tried, so exactly one standard index may read as
    // pressed and a button mapped to two places would fail.
    for (const ButtonCase& c : buttons) {
        pad.button(c.sdl, true);
        source.poll(slots);
        for (std::size_t i = 0; i < kGamepadButtonCount; ++i) {
            EXPECT_EQ(slots[0].buttons[i].pressed, i == c.standard) << "SDL button " << c.sdl << ", standard " << i;
        }
        pad.button(c.sdl, false);
    }

    // The range of Sint16 is uneven, yet both ends must give exactly -1 and 1. Dividing by 32767
    // alone would turn -32768 into about -1.00003.
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    pad.axis(SDL_CONTROLLER_AXIS_RIGHTY, 32767);
    // SDL reports triggers as axes, but the slot shows them as buttons: the right one is button 7
    // with value 1 at full pull. The left one is not moved, so button 6 must stay unpressed.
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    source.poll(slots);
    EXPECT_DOUBLE_EQ(slots[0].axes[0], -1);
    EXPECT_DOUBLE_EQ(slots[0].axes[3], 1);
    EXPECT_TRUE(slots[0].buttons[7].pressed);
    EXPECT_DOUBLE_EQ(slots[0].buttons[7].value, 1);
    EXPECT_FALSE(slots[0].buttons[6].pressed);
}

} // namespace
} // namespace zantu
