#include "lib/preview/gamepads.h"

#include "runtime/input/SdlGamepadSource.h"

#include <iostream>

namespace zantu::host {

std::shared_ptr<GamepadSource> sharedGamepadSource() {
    static std::weak_ptr<SdlGamepadSource> shared;
    if (auto source = shared.lock()) {
        return source;
    }
    auto source = std::make_shared<SdlGamepadSource>();
    if (!source->available()) {
        // Games still play with keyboard, pointer and touch; every pad reads as disconnected.
        std::cerr << "Zantu: gamepads are unavailable: " << source->error() << '\n';
    }
    shared = source;
    return source;
}

} // namespace zantu::host
