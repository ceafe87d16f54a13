#pragma once

#include "runtime/input/GamepadSource.h"

#include <memory>
#include <string>

namespace zantu {

/// Gamepads through SDL2's game-controller service, reported in the standard layout. It initialises only
/// SDL's game-controller subsystem (no window, no video), so it works headless and beside Qt. When SDL
/// cannot start, or no pad is plugged in, every slot reads as disconnected. Pads keep their slot while
/// connected; a new pad takes the first free slot.
class SdlGamepadSource final : public GamepadSource {
public:
    SdlGamepadSource();
    ~SdlGamepadSource() override;
    SdlGamepadSource(const SdlGamepadSource&) = delete;
    SdlGamepadSource& operator=(const SdlGamepadSource&) = delete;

    /// Whether SDL's game-controller subsystem started.
    bool available() const;
    /// Why it did not start (empty when it did).
    const std::string& error() const;

    void poll(std::vector<GamepadState>& slots) override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace zantu
