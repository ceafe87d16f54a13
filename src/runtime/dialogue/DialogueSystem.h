#pragma once

#include "runtime/core/RuntimeEntity.h"
#include "runtime/core/RuntimeSystems.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zantu {
class InputManager;
class LiveScene;
struct DialogueBoxComponent;
struct DialogueLine;
} // namespace zantu

namespace zantu::runtime {

/// The number of characters of UTF-8 text as a reader counts them (code points; a malformed byte counts as one).
std::size_t utf8Length(std::string_view text);
/// The first `count` characters of UTF-8 text, never cutting a character in two.
std::string_view utf8Prefix(std::string_view text, std::size_t count);

/// What the dialogue system of a scene works with.
struct DialogueSetup {
    std::shared_ptr<LiveScene> scene;
    /// Where choice button prefabs are found.
    const ProjectData* project = nullptr;
    /// The primary mouse button advances lines; none reads no clicks.
    const InputManager* input = nullptr;
    /// A view of an entity of the scene (setting text, instantiating, destroying).
    std::function<RuntimeEntity(const std::string& entityId)> entity;
    /// Asks UI focus navigation to focus a button.
    std::function<void(const std::string& entityId)> focus;
    /// The scene's structure changed (entities shown or hidden).
    std::function<void()> structureChanged;
};

/// Plays the conversations of the scene's DialogueBox components: writes each line's speaker and text (typed
/// out at `typewriterSpeed`) into the entities the box names, advances on a click, on `advance` or by
/// itself, spawns one button per choice from a prefab under the choices container and focuses the first,
/// and shows and hides the box's whole subtree as the conversation starts and ends. Missing ids never fail:
/// the conversation ends or the missing piece is skipped.
class DialogueSystem final : public RuntimeDialogue {
public:
    explicit DialogueSystem(DialogueSetup setup);

    /// One frame of scaled time for every running conversation.
    void update(double seconds) override;
    /// A "click" on a spawned choice button chooses that choice.
    void dispatchUIEvent(const std::string& entityId, const std::string& type) override;

    void start(const std::string& entityId) override;
    void advance(const std::string& entityId) override;
    void choose(const std::string& entityId, const std::string& choiceId) override;
    void end(const std::string& entityId) override;
    bool isActive(const std::string& entityId) const override;
    std::optional<std::string> currentLineId(const std::string& entityId) const override;

    /// The choice buttons spawned for the current line of a conversation.
    std::vector<std::string> choiceButtons(const std::string& entityId) const;

private:
    struct Active {
        std::string lineId;
        std::size_t revealed = 0;
        double typewriter = 0;
        double autoAdvance = 0;
        std::vector<std::string> buttons;
    };

    const DialogueBoxComponent* boxOf(const std::string& entityId) const;
    Active* find(const std::string& entityId);
    const Active* find(const std::string& entityId) const;
    void enterLine(const std::string& entityId, const std::optional<std::string>& lineId);
    void writeText(const DialogueBoxComponent& box, const DialogueLine& line, std::size_t revealed);
    void spawnChoices(const std::string& entityId, const DialogueBoxComponent& box, const DialogueLine& line);
    void destroyButtons(Active& active);
    void forget(const std::string& entityId);
    void setSubtreeEnabled(const std::string& entityId, bool enabled);

    DialogueSetup m_setup;
    /// Running conversations in the order they started.
    std::vector<std::pair<std::string, Active>> m_active;
};

/// The dialogue line with this id, or null.
const DialogueLine* findDialogueLine(const DialogueBoxComponent& box, std::string_view lineId);

} // namespace zantu::runtime
