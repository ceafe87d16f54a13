#pragma once

#include "runtime/input/GamepadSource.h"

#include <memory>

namespace zantu::host {

/// The gamepads of the desktop program: one SDL game-controller source (only SDL's game-controller subsystem,
/// no SDL window) shared by every game window while any of them plays, and shut down when the last one stops.
/// The input manager of each game polls it at the start of every frame. Main thread only.
std::shared_ptr<GamepadSource> sharedGamepadSource();

} // namespace zantu::host
