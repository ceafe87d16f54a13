#pragma once

#include "engine/input/inputMap.h"
#include "runtime/input/InputManager.h"

#include <memory>
#include <vector>

namespace zantu::test {

/// A gamepad source whose slots the test sets directly.
class FakeGamepads final : public GamepadSource {
public:
    std::vector<GamepadState> slots;

    GamepadState& pad(std::size_t slot) {
        if (slots.size() <= slot) {
            slots.resize(slot + 1);
        }
        slots[slot].connected = true;
        return slots[slot];
    }
    void poll(std::vector<GamepadState>& out) override { out = slots; }
};

/// A surface at a fixed place in the window; records whether the manager is connected.
class FakeTarget final : public InputTarget {
public:
    SurfaceRect rect{0, 0, 800, 600};
    InputManager* connected = nullptr;
    bool container = true;

    SurfaceRect surfaceRect() const override { return rect; }
    bool canShowOverlay() const override { return container; }
    void connectInput(InputManager* manager) override { connected = manager; }
};

inline PointerEvent touchAt(double x, double y, int pointerId = 1) {
    return {pointerId, PointerType::Touch, 0, x, y};
}

inline PointerEvent mouseAt(double x, double y, int button = 0) {
    return {1, PointerType::Mouse, button, x, y};
}

} // namespace zantu::test
