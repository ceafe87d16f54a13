/*
 * Runs each conversation as a small state machine driven by update: start adds an entry to
 * m_active and shows the box, enterLine moves it to a line, update types the text and then waits
 * for a choice, a delay or a click, and end removes the entry and hides the box. An entry holds
 * ids and progress, while the line itself is looked up in the live scene each time. Buttons are
 * stored in the order of the line's choices, which is how dispatchUIEvent turns a click into a
 * choice. Since m_active is a vector, pointers into it do not survive conversations starting or
 * ending, so entries are found again by id after steps that can run listeners.
 */
#include "runtime/dialogue/DialogueSystem.h"

#include "engine/live/LiveScene.h"
#include "runtime/input/InputManager.h"
#include "shared/types/components/dialogue.h"
#include "shared/types/components/text.h"
#include "shared/types/prefab.h"

#include <algorithm>
#include <cmath>

namespace zantu::runtime {

namespace {

/// The byte length of the UTF-8 sequence that starts with `lead`, or 1 for a byte that cannot start one.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    // The mask keeps the marker bits: 0xc3, the first byte of "é", gives 0xc3 & 0xe0 = 0xc0, so
    // two bytes.
    if ((lead & 0xe0) == 0xc0) {
        return 2;
    }
    if ((lead & 0xf0) == 0xe0) {
        return 3;
    }
    if ((lead & 0xf8) == 0xf0) {
        return 4;
    }
    // Stray continuation bytes (0x80 to 0xbf) and 0xf8 upwards end here, so a scan moves on past
    // them.
    return 1;
}

/// Advances over one character: its whole sequence when the continuation bytes are there, else one byte.
std::size_t nextCharacter(std::string_view text, std::size_t at) {
    const std::size_t length = sequenceLength(static_cast<unsigned char>(text[at]));
    // `at` must lie inside the text. A sequence cut off by the end counts byte by byte: a lone
    // 0xc3 as the last byte is one character.
    if (at + length > text.size()) {
        return at + 1;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[at + i]) & 0xc0) != 0x80) {
            return at + 1;
        }
    }
    return at + length;
}

} // namespace

// Counts with the same stepping as utf8Prefix, so the prefix of this length is the whole text,
// malformed bytes included. "aé€" has 1 + 2 + 3 = 6 bytes and counts 3.
std::size_t utf8Length(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); at = nextCharacter(text, at)) {
        ++count;
    }
    return count;
}

// Returns a view into the caller's text, valid as long as that text is. For "aé€" a count of 2
// gives the first 3 bytes; a count beyond the end gives everything.
std::string_view utf8Prefix(std::string_view text, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t n = 0; n < count && at < text.size(); ++n) {
        at = nextCharacter(text, at);
    }
    return text.substr(0, at);
}

// The first line wins when ids repeat. The pointer leads into box.lines and must not be kept
// across changes to the component.
const DialogueLine* findDialogueLine(const DialogueBoxComponent& box, std::string_view lineId) {
    for (const DialogueLine& line : box.lines) {
        if (line.id == lineId) {
            return &line;
        }
    }
    return nullptr;
}

DialogueSystem::DialogueSystem(DialogueSetup setup) : m_setup(std::move(setup)) {}

const DialogueBoxComponent* DialogueSystem::boxOf(const std::string& entityId) const {
    const EntityData* entity = m_setup.scene->find(entityId);
    return entity != nullptr ? entity->enabledComponent<DialogueBoxComponent>() : nullptr;
}

// The result points into m_active: adding or removing any conversation can invalidate it.
DialogueSystem::Active* DialogueSystem::find(const std::string& entityId) {
    for (auto& [id, active] : m_active) {
        if (id == entityId) {
            return &active;
        }
    }
    return nullptr;
}

const DialogueSystem::Active* DialogueSystem::find(const std::string& entityId) const {
    // Casting const away is harmless here, since the other overload changes nothing and the result
    // becomes a pointer to const again.
    return const_cast<DialogueSystem*>(this)->find(entityId);
}

void DialogueSystem::forget(const std::string& entityId) {
    std::erase_if(m_active, [&](const auto& entry) { return entry.first == entityId; });
}

void DialogueSystem::setSubtreeEnabled(const std::string& entityId, bool enabled) {
    LiveScene& scene = *m_setup.scene;
    if (!scene.contains(entityId)) {
        return;
    }
    // Each flag is set on its own: an entity's flag does not hide its children.
    for (const std::string& id : collectSubtree(scene, entityId)) {
        if (EntityData* entity = scene.find(id)) {
            entity->enabled = enabled;
        }
    }
    // Reported once after the whole subtree is done, not per entity.
    if (m_setup.structureChanged) {
        m_setup.structureChanged();
    }
}

void DialogueSystem::destroyButtons(Active& active) {
    // The ids are moved to a local list first, because destroying a button can run listeners that
    // end the conversation and erase `active`. The loop below does not touch `active`, and a
    // nested call finds no buttons left to destroy.
    const std::vector<std::string> buttons = std::move(active.buttons);
    active.buttons.clear();
    for (const std::string& id : buttons) {
        if (m_setup.scene->contains(id) && m_setup.entity) {
            m_setup.entity(id).destroy();
        }
    }
}

void DialogueSystem::writeText(const DialogueBoxComponent& box, const DialogueLine& line, std::size_t revealed) {
    if (!m_setup.entity) {
        return;
    }
    // Text and speaker are independent: a box naming just one of the two entities, or one that has
    // left the scene, still gets the other written.
    if (box.textEntityId && m_setup.scene->contains(*box.textEntityId)) {
        m_setup.entity(*box.textEntityId).setText(std::string(utf8Prefix(line.text, revealed)));
    }
    if (box.speakerEntityId && m_setup.scene->contains(*box.speakerEntityId)) {
        m_setup.entity(*box.speakerEntityId).setText(line.speaker);
    }
}

// The single way from line to line. No id, an unknown id or a vanished box all end the
// conversation, so a line without a successor needs no special case in the callers.
void DialogueSystem::enterLine(const std::string& entityId, const std::optional<std::string>& lineId) {
    Active* active = find(entityId);
    if (active == nullptr) {
        return;
    }
    destroyButtons(*active);
    active = find(entityId); // a destroyed button's listeners may have ended the conversation
    const DialogueBoxComponent* box = boxOf(entityId);
    const DialogueLine* line = box != nullptr && lineId ? findDialogueLine(*box, *lineId) : nullptr;
    if (active == nullptr || line == nullptr) {
        end(entityId);
        return;
    }
    const std::size_t length = utf8Length(line->text);
    active->lineId = line->id;
    // A speed of 0 or less shows the whole line at once; otherwise update reveals it from nothing.
    active->revealed = box->typewriterSpeed > 0 ? 0 : length;
    active->typewriter = 0;
    active->autoAdvance = 0;
    active->buttons.clear();
    writeText(*box, *line, active->revealed);
    // Only a line already fully shown gets its buttons here; for a typed line update spawns them
    // once the text is complete.
    if (active->revealed >= length && !line->choices.empty()) {
        spawnChoices(entityId, *box, *line);
    }
}

void DialogueSystem::spawnChoices(const std::string& entityId, const DialogueBoxComponent& box,
                                  const DialogueLine& line) {
    if (!box.choicesContainerId || !box.choiceButtonPrefabId || m_setup.project == nullptr || !m_setup.entity) {
        return;
    }
    const PrefabData* prefab = nullptr;
    for (const PrefabPtr& candidate : m_setup.project->prefabs) {
        if (candidate && candidate->id == *box.choiceButtonPrefabId) {
            prefab = candidate.get();
            break;
        }
    }
    // Giving up here leaves the button list empty, so update tries again each frame while the line
    // with choices is showing.
    if (prefab == nullptr || !m_setup.scene->contains(*box.choicesContainerId)) {
        return;
    }
    RuntimeEntity container = m_setup.entity(*box.choicesContainerId);
    std::vector<std::string> spawned;
    for (const DialogueChoice& choice : line.choices) {
        InstantiateOptions options;
        options.parent = &container;
        const RuntimeEntity instance = container.instantiate(*prefab, options);
        // Sets the flag on every entity of the copy, so a prefab stored hidden still appears.
        setSubtreeEnabled(instance.id(), true);
        // The label is the first entity with a TextRenderer, depth first from the instance itself.
        for (const std::string& id : collectSubtree(*m_setup.scene, instance.id())) {
            const EntityData* entity = m_setup.scene->find(id);
            if (entity != nullptr && entity->component<TextRendererComponent>() != nullptr) {
                m_setup.entity(id).setText(choice.text);
                break;
            }
        }
        // Position in this list equals position in line.choices; dispatchUIEvent depends on it.
        spawned.push_back(instance.id());
    }
    if (Active* active = find(entityId)) {
        active->buttons = spawned;
    }
    // Focus comes after the buttons are recorded, so whatever it sets off already finds them.
    if (!spawned.empty() && m_setup.focus) {
        m_setup.focus(spawned.front());
    }
}

// Starting a running conversation again goes back to its first line and keeps its place in
// m_active. Without a start line nothing changes.
void DialogueSystem::start(const std::string& entityId) {
    const DialogueBoxComponent* box = boxOf(entityId);
    if (box == nullptr || !box->startLineId) {
        return;
    }
    // Copied, because destroying buttons and changing the subtree below can run code that alters
    // the component.
    const std::string startLine = *box->startLineId;
    if (Active* running = find(entityId)) {
        destroyButtons(*running);
    } else {
        m_active.emplace_back(entityId, Active{});
    }
    // Shown before entering the line: if the start line does not exist, enterLine ends the
    // conversation and the box is hidden again last.
    setSubtreeEnabled(entityId, true);
    enterLine(entityId, startLine);
}

// Takes two calls on a line still being typed: the first shows the rest, the second moves on. A
// line with choices ignores both and waits for choose.
void DialogueSystem::advance(const std::string& entityId) {
    Active* active = find(entityId);
    const DialogueBoxComponent* box = boxOf(entityId);
    if (active == nullptr || box == nullptr) {
        return;
    }
    const DialogueLine* line = findDialogueLine(*box, active->lineId);
    if (line == nullptr || !line->choices.empty()) {
        return;
    }
    const std::size_t length = utf8Length(line->text);
    if (active->revealed < length) {
        active->revealed = length;
        writeText(*box, *line, length);
        return;
    }
    enterLine(entityId, line->nextLineId ? std::optional<std::string>(*line->nextLineId) : std::nullopt);
}

// Does not check how much text is shown, so a choice can be made while the line is still typing.
// Unknown choice ids change nothing.
void DialogueSystem::choose(const std::string& entityId, const std::string& choiceId) {
    const Active* active = find(entityId);
    const DialogueBoxComponent* box = boxOf(entityId);
    if (active == nullptr || box == nullptr) {
        return;
    }
    const DialogueLine* line = findDialogueLine(*box, active->lineId);
    if (line == nullptr) {
        return;
    }
    for (const DialogueChoice& choice : line->choices) {
        if (choice.id == choiceId) {
            // Hands over its own copy of the id, as enterLine destroys buttons before it looks the
            // line up.
            enterLine(entityId, choice.nextLineId ? std::optional<std::string>(*choice.nextLineId) : std::nullopt);
            return;
        }
    }
}

// Works by id throughout, so it does no harm if a destroyed button's listener has already ended
// the conversation. The box is hidden even when no conversation was running.
void DialogueSystem::end(const std::string& entityId) {
    if (Active* active = find(entityId)) {
        destroyButtons(*active);
    }
    forget(entityId);
    setSubtreeEnabled(entityId, false);
}

bool DialogueSystem::isActive(const std::string& entityId) const {
    return find(entityId) != nullptr;
}

std::optional<std::string> DialogueSystem::currentLineId(const std::string& entityId) const {
    const Active* active = find(entityId);
    return active != nullptr ? std::optional<std::string>(active->lineId) : std::nullopt;
}

std::vector<std::string> DialogueSystem::choiceButtons(const std::string& entityId) const {
    const Active* active = find(entityId);
    return active != nullptr ? active->buttons : std::vector<std::string>{};
}

void DialogueSystem::update(double seconds) {
    // Negative or non-finite time counts as no time, so progress never runs backwards.
    const double dt = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
    // Conversations started or ended during the pass are handled next frame.
    std::vector<std::string> running;
    running.reserve(m_active.size());
    for (const auto& [id, active] : m_active) {
        running.push_back(id);
    }
    // Goes through copied ids because enterLine and end can change m_active, which would break a
    // loop over it.
    for (const std::string& entityId : running) {
        Active* active = find(entityId);
        if (active == nullptr) {
            continue;
        }
        const DialogueBoxComponent* box = boxOf(entityId);
        if (box == nullptr) {
            forget(entityId);
            continue;
        }
        const DialogueLine* line = findDialogueLine(*box, active->lineId);
        if (line == nullptr) {
            end(entityId);
            continue;
        }
        const std::size_t length = utf8Length(line->text);
        if (active->revealed < length) {
            const double speed = std::isfinite(box->typewriterSpeed) ? std::max(0.0, box->typewriterSpeed) : 0.0;
            // Fractions carry over between frames: 20 characters a second at 1/60 s adds about
            // 0.33, so a new character appears every third frame.
            active->typewriter += dt * speed;
            // A hair of tolerance, so 0.5 s of 1/60 s frames at 20 characters a second shows all 10.
            const double owed = std::floor(active->typewriter + 1e-9);
            // Compared as doubles before the cast, since converting a value too large for size_t
            // is undefined.
            const std::size_t revealed =
                owed >= static_cast<double>(length) ? length : static_cast<std::size_t>(std::max(0.0, owed));
            if (revealed != active->revealed) {
                active->revealed = revealed;
                writeText(*box, *line, revealed);
            }
            // The frame that completes the text does nothing more; choices, delay and clicks start
            // with the next one.
            continue;
        }
        if (!line->choices.empty()) {
            if (active->buttons.empty()) {
                spawnChoices(entityId, *box, *line);
            }
            continue;
        }
        const std::optional<std::string> next =
            line->nextLineId ? std::optional<std::string>(*line->nextLineId) : std::nullopt;
        if (box->autoAdvance) {
            active->autoAdvance += dt;
            // Time beyond the delay is dropped, as enterLine resets the counter to 0. While
            // autoAdvance is on, clicks are not read here.
            if (active->autoAdvance >= box->autoAdvanceDelay) {
                enterLine(entityId, next);
            }
        } else if (m_setup.input != nullptr && m_setup.input->mouseButtonDown(0)) {
            // mouseButtonDown holds just for the frame of the press, so keeping the button down
            // does not run through several lines.
            enterLine(entityId, next);
        }
    }
}

void DialogueSystem::dispatchUIEvent(const std::string& entityId, const std::string& type) {
    if (type != "click") {
        return;
    }
    for (const auto& [dialogueId, active] : m_active) {
        const auto button = std::find(active.buttons.begin(), active.buttons.end(), entityId);
        if (button == active.buttons.end()) {
            continue;
        }
        const std::size_t position = static_cast<std::size_t>(button - active.buttons.begin());
        // Copied because choose can erase the entry that dialogueId refers to. The return below
        // also keeps the loop from going on over a changed vector.
        const std::string owner = dialogueId;
        const DialogueBoxComponent* box = boxOf(owner);
        const DialogueLine* line = box != nullptr ? findDialogueLine(*box, active.lineId) : nullptr;
        // The component may have fewer choices by now than when its buttons were spawned.
        if (line != nullptr && position < line->choices.size()) {
            choose(owner, line->choices[position].id);
        }
        return;
    }
}

} // namespace zantu::runtime
