#pragma once

#include "shared/types/components/component.h"

#include <memory>
#include <string>
#include <vector>

namespace zantu {

/// One choice offered by a dialogue line.
struct DialogueChoice : RecordBase {
    std::string id;
    std::string text;
    /// The line this choice leads to; none ends the conversation.
    Nullable<std::string> nextLineId;
};
ZANTU_DECLARE_RECORD(DialogueChoice);

/// One line of a conversation.
struct DialogueLine : RecordBase {
    std::string id;
    /// Empty hides the speaker label.
    std::string speaker;
    std::string text;
    /// Empty means continuing goes straight to `nextLineId`.
    std::vector<DialogueChoice> choices;
    /// Used only when there are no choices; none ends the conversation.
    Nullable<std::string> nextLineId;
};
ZANTU_DECLARE_RECORD(DialogueLine);

/// A conversation driven by the run-time dialogue system and started from a script; it draws nothing
/// itself but writes into text entities and spawns choice buttons from a prefab. The entities it names
/// should be descendants of its own entity.
struct DialogueBoxComponent final : ComponentOf<DialogueBoxComponent> {
    std::vector<DialogueLine> lines;
    Nullable<std::string> startLineId;
    /// Characters revealed per second; 0 shows the whole line at once.
    double typewriterSpeed = 40;
    /// Advance by itself once a line without choices has finished revealing.
    bool autoAdvance = false;
    /// Seconds.
    double autoAdvanceDelay = 1.5;
    /// Entity with a TextRenderer that shows the line's text.
    Nullable<std::string> textEntityId;
    /// Optional entity with a TextRenderer that shows the speaker's name.
    Nullable<std::string> speakerEntityId;
    /// Entity with a UIPanel into which choice buttons are instantiated.
    Nullable<std::string> choicesContainerId;
    /// Prefab instantiated once per choice.
    Nullable<std::string> choiceButtonPrefabId;
};
ZANTU_DECLARE_COMPONENT(DialogueBoxComponent);

/// A line with a fresh `dialogue_line` id, no choices and no next line.
DialogueLine createDialogueLine(std::string text = "Hello!", std::string speaker = "");
/// A choice with a fresh `dialogue_choice` id that ends the conversation.
DialogueChoice createDialogueChoice(std::string text = "");
/// A default dialogue box: one "Hello!" line, which is the start line.
std::shared_ptr<DialogueBoxComponent> createDialogueBox();

} // namespace zantu
