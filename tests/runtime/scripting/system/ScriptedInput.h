#pragma once

// An input system for headless tests: the real input manager, fed key presses and releases on given frames.

#include "engine/input/inputMap.h"
#include "runtime/core/RuntimeSystems.h"
#include "runtime/input/InputManager.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zantu::runtime::testing {

/// A key going down (or up) at the start of a frame (frames count from 1).
struct KeyEvent {
    int frame = 1;
    std::string code;
    bool down = true;
};

class ScriptedInput final : public RuntimeInput {
public:
    ScriptedInput(const InputConfiguration& configuration, std::vector<KeyEvent> events)
        : m_input(configuration), m_events(std::move(events)) {}

    void beginFrame() override {
        ++m_frame;
        m_input.beginFrame();
        for (const KeyEvent& event : m_events) {
            if (event.frame == m_frame) {
                if (event.down) {
                    m_input.keyDown(event.code);
                } else {
                    m_input.keyUp(event.code);
                }
            }
        }
    }
    void endFrame() override { m_input.endFrame(); }
    void setViewport(std::optional<zantu::Vector2> viewport) override { m_input.setScreenViewport(viewport); }
    void attach(InputTarget&) override {}
    void detach() override {}
    void setWorldPositionResolver(std::function<zantu::Vector2(zantu::Vector2)> resolver) override {
        m_input.setWorldPositionResolver(std::move(resolver));
    }
    void setTouchControlsPreview(bool) override {}
    InputManager* manager() override { return &m_input; }

private:
    InputManager m_input;
    std::vector<KeyEvent> m_events;
    int m_frame = 0;
};

/// The maker of a scripted input for RuntimeSystemFactories::input.
inline std::function<std::unique_ptr<RuntimeInput>(const InputConfiguration&)>
scriptedInput(std::vector<KeyEvent> events) {
    return [events](const InputConfiguration& configuration) {
        return std::make_unique<ScriptedInput>(configuration, events);
    };
}

} // namespace zantu::runtime::testing
