/*
 * Turns a JSON list of input events into typed events and replays them into an InputManager frame
 * by frame. parseInputScript() checks the whole file first, reading each entry through an
 * EntryReader that throws InputScriptError at the first problem, and then orders the events by
 * frame. ScriptedInput acts as the manager's input target: deliverUpTo() walks the ordered events
 * with a cursor that only moves forward. Key, pointer and focus events become direct calls on the
 * manager, while gamepad events change a shared pad list that the manager polls.
 */
#include "runtime/input/inputScript.h"

#include "shared/utils/json.h"
#include "shared/utils/jsonDepth.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace zantu {

namespace {

/// The largest frame, button or pointer number an event file may hold.
constexpr int kLargestWholeNumber = 1'000'000'000;

// Quoted in the complaints about a missing or unknown type, so it has to stay in step with the
// names readEvent() compares.
constexpr std::string_view kTypes =
    "keydown, keyup, pointerdown, pointermove, pointerup, pointercancel, gamepad or blur";

/// Complaints about one entry carry its place in the file and, once known, its frame.
class EntryReader {
public:
    EntryReader(const Json& entry, std::size_t index) : m_entry(entry), m_index(index) {}

    // Builds texts such as "Input event 3 (frame 10): ..." with entries counted from 1. It never
    // returns, and callers rely on that when they use a checked pointer or value straight after a
    // failed test.
    [[noreturn]] void fail(const std::string& problem) const {
        std::string where = "Input event " + std::to_string(m_index + 1);
        if (m_frame >= 0) {
            where += " (frame " + std::to_string(m_frame) + ")";
        }
        throw InputScriptError(where + ": " + problem);
    }

    void readFrame() {
        const Json* frame = find("frame");
        if (frame == nullptr) {
            fail("\"frame\" is missing; give the frame number the event happens before.");
        }
        m_frame = wholeNumber(*frame, "frame", 0);
    }

    int frame() const { return m_frame; }

    // Returns null for an absent key, otherwise a pointer into the entry itself, valid only as
    // long as the parsed document.
    const Json* find(const char* key) const {
        const auto it = m_entry.find(key);
        return it == m_entry.end() ? nullptr : &*it;
    }

    std::string text(const char* key) const {
        const Json* value = find(key);
        if (value == nullptr || !value->is_string() || value->get_ref<const std::string&>().empty()) {
            fail(std::string("\"") + key + "\" must be a non-empty text.");
        }
        return value->get<std::string>();
    }

    // Only an absent key gives the fallback; a key that is present with a wrong type, null
    // included, is an error.
    double number(const char* key, double fallback) const {
        const Json* value = find(key);
        if (value == nullptr) {
            return fallback;
        }
        if (!value->is_number() || !std::isfinite(value->get<double>())) {
            fail(std::string("\"") + key + "\" must be a number.");
        }
        return value->get<double>();
    }

    // Accepts 10 and also 10.0, but not 10.5. The type test comes first so that a value that is no
    // number is never converted.
    int wholeNumber(const Json& value, const char* key, int least) const {
        const bool whole = value.is_number_integer() || value.is_number_unsigned() ||
                           (value.is_number_float() && std::isfinite(value.get<double>()) &&
                            std::floor(value.get<double>()) == value.get<double>());
        if (!whole || value.get<double>() < least) {
            fail(std::string("\"") + key + "\" must be a whole number of at least " + std::to_string(least) + ".");
        }
        // Has to precede the cast below, because converting a double beyond the range of int is
        // undefined.
        if (value.get<double>() > kLargestWholeNumber) {
            fail(std::string("\"") + key + "\" must be at most " + std::to_string(kLargestWholeNumber) + ".");
        }
        return static_cast<int>(value.get<double>());
    }

    // The fallback is returned as it is; the lower limit applies only to a value found in the
    // file.
    int wholeNumber(const char* key, int fallback, int least) const {
        const Json* value = find(key);
        return value == nullptr ? fallback : wholeNumber(*value, key, least);
    }

private:
    const Json& m_entry;
    std::size_t m_index;
    // Negative until a frame has been read. Since readFrame() refuses frames below 0, -1 cannot be
    // mistaken for a real one.
    int m_frame = -1;
};

// Every field is optional: an event with only a frame and a type is the primary button of mouse
// pointer 1 at (0, 0).
ScriptedPointer readPointer(const EntryReader& reader, ScriptedPointerAction action) {
    ScriptedPointer pointer;
    pointer.action = action;
    pointer.event.clientX = reader.number("x", 0);
    pointer.event.clientY = reader.number("y", 0);
    pointer.event.pointerId = reader.wholeNumber("pointerId", 1, 0);
    pointer.event.button = reader.wholeNumber("button", 0, 0);
    if (pointer.event.button > 2) {
        reader.fail("\"button\" must be 0 (primary), 1 (middle) or 2 (secondary).");
    }
    if (const Json* type = reader.find("pointerType")) {
        // A value that is not text matches none of the names below and so ends in the same
        // complaint as an unknown name.
        const std::string name = type->is_string() ? type->get<std::string>() : std::string();
        if (name == "mouse") {
            pointer.event.type = PointerType::Mouse;
        } else if (name == "touch") {
            pointer.event.type = PointerType::Touch;
        } else if (name == "pen") {
            pointer.event.type = PointerType::Pen;
        } else {
            reader.fail("\"pointerType\" must be \"mouse\", \"touch\" or \"pen\".");
        }
    }
    return pointer;
}

// Each gamepad event describes the pad's complete state, not a change to it. After an event with
// buttons [0, 1], one with [1] releases button 0, and an event without axes puts them back to
// their defaults.
ScriptedGamepad readGamepad(const EntryReader& reader) {
    ScriptedGamepad pad;
    pad.pad = reader.wholeNumber("pad", 0, 0);
    if (pad.pad > 15) {
        reader.fail("\"pad\" must be a pad slot from 0 to 15.");
    }
    const Json* connected = reader.find("connected");
    if (connected != nullptr && !connected->is_boolean()) {
        reader.fail("\"connected\" must be true or false.");
    }
    pad.state.connected = connected == nullptr || connected->get<bool>();
    if (const Json* buttons = reader.find("buttons")) {
        if (!buttons->is_array()) {
            reader.fail("\"buttons\" must list the pressed button numbers, such as [0].");
        }
        for (const Json& button : *buttons) {
            const int index = reader.wholeNumber(button, "buttons", 0);
            // Checked before the number is used as an index into the fixed-size button array. A
            // number listed twice merely sets the same entry again.
            if (index >= static_cast<int>(kGamepadButtonCount)) {
                reader.fail("\"buttons\" holds " + std::to_string(index) + "; buttons are numbered 0 to " +
                            std::to_string(kGamepadButtonCount - 1) + ".");
            }
            pad.state.buttons[static_cast<std::size_t>(index)] = {true, 1.0};
        }
    }
    if (const Json* axes = reader.find("axes")) {
        if (!axes->is_array() || axes->size() > kGamepadAxisCount) {
            reader.fail("\"axes\" must list up to " + std::to_string(kGamepadAxisCount) + " numbers from -1 to 1.");
        }
        for (std::size_t i = 0; i < axes->size(); ++i) {
            const Json& axis = (*axes)[i];
            // Written as a negated range test so that NaN, for which both comparisons are false,
            // is refused too.
            if (!axis.is_number() || !(axis.get<double>() >= -1 && axis.get<double>() <= 1)) {
                reader.fail("\"axes\" must list up to " + std::to_string(kGamepadAxisCount) + " numbers from -1 to 1.");
            }
            pad.state.axes[i] = axis.get<double>();
        }
    }
    return pad;
}

ScriptedInputEvent readEvent(const Json& entry, std::size_t index) {
    EntryReader reader(entry, index);
    // Comes before any key lookup, so this complaint names only the entry's position, as no frame
    // is known yet.
    if (!entry.is_object()) {
        reader.fail(
            "each event must be an object such as {\"frame\": 10, \"type\": \"keydown\", \"code\": \"Space\"}.");
    }
    // Read ahead of the other fields so that complaints about them can name the frame.
    reader.readFrame();
    ScriptedInputEvent event;
    event.frame = reader.frame();
    const Json* typeValue = reader.find("type");
    if (typeValue == nullptr || !typeValue->is_string()) {
        reader.fail("\"type\" is missing; use " + std::string(kTypes) + ".");
    }
    const std::string type = typeValue->get<std::string>();
    if (type == "keydown" || type == "keyup") {
        event.action = ScriptedKey{reader.text("code"), type == "keydown"};
    } else if (type == "pointerdown") {
        event.action = readPointer(reader, ScriptedPointerAction::Down);
    } else if (type == "pointermove") {
        event.action = readPointer(reader, ScriptedPointerAction::Move);
    } else if (type == "pointerup") {
        event.action = readPointer(reader, ScriptedPointerAction::Up);
    } else if (type == "pointercancel") {
        event.action = readPointer(reader, ScriptedPointerAction::Cancel);
    } else if (type == "gamepad") {
        event.action = readGamepad(reader);
    } else if (type == "blur") {
        event.action = ScriptedFocusLoss{};
    } else {
        reader.fail("unknown type \"" + type + "\"; use " + std::string(kTypes) + ".");
    }
    return event;
}

} // namespace

std::vector<ScriptedInputEvent> parseInputScript(std::string_view jsonText) {
    // Measures nesting on the raw text, so a file nested too deeply is turned away before the
    // parser starts on it.
    if (jsonTextExceedsDepth(jsonText)) {
        throw InputScriptError("The input file cannot be read: " + std::string(kJsonTooDeepMessage) + ".");
    }
    Json document;
    try {
        document = parseJson(jsonText);
    } catch (const std::exception& error) {
        throw InputScriptError(std::string("The input file is not valid JSON: ") + error.what());
    }
    if (!document.is_array()) {
        throw InputScriptError("The input file must hold a JSON array of events.");
    }
    std::vector<ScriptedInputEvent> events;
    events.reserve(document.size());
    for (std::size_t i = 0; i < document.size(); ++i) {
        events.push_back(readEvent(document[i], i));
    }
    // A stable sort keeps the file's order within one frame, so a keydown followed by a keyup in
    // frame 5 stays in that order. It runs after reading, so complaints count entries as they
    // stand in the file.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptedInputEvent& a, const ScriptedInputEvent& b) { return a.frame < b.frame; });
    return events;
}

/// The pads as the script last set them; shared with the input manager that polls them.
struct ScriptedInput::Pads final : GamepadSource {
    std::vector<GamepadState> slots;

    // Hands over a copy of the whole list, so the caller's vector ends up with one entry per slot
    // the script has reached.
    void poll(std::vector<GamepadState>& out) override { out = slots; }
};

ScriptedInput::ScriptedInput(std::vector<ScriptedInputEvent> events, Vector2 viewport)
    : m_events(std::move(events)), m_viewport(viewport), m_pads(std::make_shared<Pads>()) {}

ScriptedInput::~ScriptedInput() = default;

// The surface starts at the origin and has the viewport's size. When the manager's logical
// viewport is equally large, scalePointerToViewport() leaves the script's coordinates unchanged,
// as 800 ÷ 800 is 1.
SurfaceRect ScriptedInput::surfaceRect() const {
    return {0, 0, m_viewport.x, m_viewport.y};
}

// Connecting also makes the script's pads the manager's gamepad source. Passing null only drops
// the pointer, so later key, pointer and focus events go nowhere.
void ScriptedInput::connectInput(InputManager* manager) {
    m_manager = manager;
    if (m_manager != nullptr) {
        m_manager->setGamepadSource(m_pads);
    }
}

// Delivers every event not yet delivered whose frame is at most the given one. With events at
// frames 3, 5 and 5, a call with 4 sends the first and a call with 5 sends the other two; a later
// call with a smaller number sends nothing. Call it before the manager's beginFrame(), which polls
// the pads, so that pad changes count in that frame.
void ScriptedInput::deliverUpTo(int frame) {
    for (; m_next < m_events.size() && m_events[m_next].frame <= frame; ++m_next) {
        const ScriptedInputEvent& event = m_events[m_next];
        if (const auto* pad = std::get_if<ScriptedGamepad>(&event.action)) {
            // Pads are polled, not sent: the state holds until the script changes it.
            if (m_pads->slots.size() <= static_cast<std::size_t>(pad->pad)) {
                // Grows the list just far enough: if pad 2 is the first one set, slots 0 and 1 are
                // created with default states.
                m_pads->slots.resize(static_cast<std::size_t>(pad->pad) + 1);
            }
            // Replaces the earlier state, so of two events for one pad delivered in the same call,
            // a later poll sees only the second.
            m_pads->slots[static_cast<std::size_t>(pad->pad)] = pad->state;
            continue;
        }
        // Without a manager these events are still passed over, not kept for a later connection.
        // Pad states above are stored regardless.
        if (m_manager == nullptr) {
            continue;
        }
        if (const auto* key = std::get_if<ScriptedKey>(&event.action)) {
            if (key->down) {
                m_manager->keyDown(key->code);
            } else {
                m_manager->keyUp(key->code);
            }
        } else if (const auto* pointer = std::get_if<ScriptedPointer>(&event.action)) {
            switch (pointer->action) {
            case ScriptedPointerAction::Down:
                m_manager->pointerDown(pointer->event);
                break;
            case ScriptedPointerAction::Move:
                m_manager->pointerMove(pointer->event);
                break;
            case ScriptedPointerAction::Up:
                m_manager->pointerUp(pointer->event);
                break;
            case ScriptedPointerAction::Cancel:
                m_manager->pointerCancel(pointer->event);
                break;
            }
        } else {
            // Of the four kinds readEvent() creates, only focus loss is left here. A new kind
            // would need its own branch above, or it would be delivered as a focus loss.
            m_manager->focusLost();
        }
    }
}

} // namespace zantu
