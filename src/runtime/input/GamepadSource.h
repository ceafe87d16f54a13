#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace zantu {

/// Buttons and axes of the standard gamepad layout (W3C Gamepad "standard" mapping): button 0 is the
/// bottom face button, 1 right, 2 left, 3 top, 4/5 the shoulders, 6/7 the analog triggers, 8 back, 9 start,
/// 10/11 the stick presses, 12-15 the pad (up, down, left, right), 16 the guide button; axes 0/1 are the
/// left stick and 2/3 the right stick, x to the right and y down, each -1..1.
inline constexpr std::size_t kGamepadButtonCount = 17;
inline constexpr std::size_t kGamepadAxisCount = 4;

/// One button of a pad: whether it counts as pressed, and its analog value 0..1 (1 or 0 for digital ones).
struct GamepadButtonState {
    bool pressed = false;
    double value = 0;
};

/// One pad slot as of the last poll, in the standard layout.
struct GamepadState {
    bool connected = false;
    std::array<double, kGamepadAxisCount> axes{};
    std::array<GamepadButtonState, kGamepadButtonCount> buttons{};
};

/// Where gamepad state comes from: the platform's game-controller service, or a fake in tests.
class GamepadSource {
public:
    virtual ~GamepadSource() = default;
    /// Fills `slots` with the state of every pad slot (index = slot). Called once per frame; it may resize
    /// the vector, and slots without a pad read as disconnected. Must not throw.
    virtual void poll(std::vector<GamepadState>& slots) = 0;
};

} // namespace zantu
