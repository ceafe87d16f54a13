#pragma once

#include "runtime/input/InputManager.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zantu {

/// A file of scripted input that cannot be played; the message names the bad entry.
class InputScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A key pressed or released.
struct ScriptedKey {
    std::string code;
    bool down = true;
};

/// What a pointer does in a scripted event.
enum class ScriptedPointerAction { Down, Move, Up, Cancel };

/// A pointer event; positions are in the logical viewport (which is also the surface of a headless run).
struct ScriptedPointer {
    ScriptedPointerAction action = ScriptedPointerAction::Down;
    PointerEvent event;
};

/// The full state of one gamepad slot from this frame on.
struct ScriptedGamepad {
    int pad = 0;
    GamepadState state;
};

/// The window losing focus: everything held is released.
struct ScriptedFocusLoss {};

/// One entry of an input script: what happens just before the given frame runs.
struct ScriptedInputEvent {
    /// Frames count from 1, the first frame after the game started; 0 delivers before that first frame too.
    int frame = 0;
    std::variant<ScriptedKey, ScriptedPointer, ScriptedGamepad, ScriptedFocusLoss> action;
};

/// Reads an input script: a JSON array of events such as
/// `{"frame": 10, "type": "keydown", "code": "ArrowRight"}`,
/// `{"frame": 12, "type": "gamepad", "pad": 0, "buttons": [0], "axes": [0.8, 0]}`,
/// `{"frame": 20, "type": "pointerdown", "x": 100, "y": 50, "pointerType": "touch", "pointerId": 2}` or
/// `{"frame": 30, "type": "blur"}`. Events are returned in frame order; events of one frame keep their order in
/// the file. Throws InputScriptError naming the first bad entry.
std::vector<ScriptedInputEvent> parseInputScript(std::string_view jsonText);

/// Plays an input script into the runtime's input manager, frame by frame: the input target of a headless run.
/// Its surface is the logical viewport, so pointer positions in the script are viewport pixels. Gamepads
/// named by the script are the only ones the manager sees.
class ScriptedInput final : public InputTarget {
public:
    ScriptedInput(std::vector<ScriptedInputEvent> events, Vector2 viewport);
    ~ScriptedInput() override;
    ScriptedInput(const ScriptedInput&) = delete;
    ScriptedInput& operator=(const ScriptedInput&) = delete;

    SurfaceRect surfaceRect() const override;
    bool canShowOverlay() const override { return false; }
    void connectInput(InputManager* manager) override;

    /// Delivers every not yet delivered event whose frame is at or before `frame`.
    void deliverUpTo(int frame);

private:
    struct Pads;

    std::vector<ScriptedInputEvent> m_events;
    std::size_t m_next = 0;
    Vector2 m_viewport;
    InputManager* m_manager = nullptr;
    std::shared_ptr<Pads> m_pads;
};

} // namespace zantu
