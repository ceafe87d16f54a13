/*
 * Registers the dialogue box component with its line and choice records, and makes new ones. Lines
 * and choices refer to each other by id strings. The completion step fills in what plain field
 * defaults cannot express, a first line and a start id that matches it. It runs both after a
 * stored box is read and when a new one is created.
 */
#include "shared/types/components/dialogue.h"

#include "shared/types/components/component_io.h"

namespace zantu {

ZANTU_DEFINE_RECORD(DialogueChoice, "DialogueChoice",
                    field("id", &DialogueChoice::id),
                    field("text", &DialogueChoice::text),
                    field("nextLineId", &DialogueChoice::nextLineId))

ZANTU_DEFINE_RECORD(DialogueLine, "DialogueLine",
                    field("id", &DialogueLine::id),
                    field("speaker", &DialogueLine::speaker),
                    field("text", &DialogueLine::text),
                    field("choices", &DialogueLine::choices),
                    field("nextLineId", &DialogueLine::nextLineId))

namespace {

// A box stored without lines gets the factory's default line as its start. A box with lines but no start
// line starts at its first line: the factory's start id would name a line that does not exist.
void completeDialogueBox(const Json& stored, Component& record) {
    auto& box = static_cast<DialogueBoxComponent&>(record);
    // An absent `lines`, or one that is not an array, gets the default line, while a stored empty
    // array stays empty. An array with a damaged entry is read again one entry at a time, so
    // [{"id":"a"}, 5] still yields line "a".
    if (const Json* lines = storedArray(stored, "lines")) {
        if (!allObjects(*lines)) {
            box.lines = readEachObject<DialogueLine>(*lines);
        }
    } else {
        box.lines = {createDialogueLine()};
    }
    // Runs after the lines are settled, since the default line's id is made just above. Lines "a"
    // and "b" without a start id start at "a"; with no lines the start stays unset. The test is
    // for the key alone, so a stored null is not replaced by the first line.
    if (storedKey(stored, "startLineId") == nullptr) {
        box.startLineId.reset();
        if (!box.lines.empty()) {
            box.startLineId = box.lines.front().id;
        }
    }
}

} // namespace

// With no `idPrefix` the type is not a multiple one, so it has no `id` field and an entity holds
// at most one.
constexpr ComponentOptions kDialogueBoxOptions{
    .title = "Dialogue Box",
    .category = "Dialogue",
    .keywords = "dialogue conversation chat npc talk box ui narrative",
    .complete = &completeDialogueBox,
};

// `type` and `enabled` are not listed because ComponentDefinition adds them before these fields.
// "DialogueBox" is the name stored under `type`, so changing it would make existing records read
// as unknown components.
ZANTU_DEFINE_COMPONENT(DialogueBoxComponent, "DialogueBox", kDialogueBoxOptions,
                       field("textEntityId", &DialogueBoxComponent::textEntityId,
                             {.label = "Text entity", .entityReference = true}),
                       field("speakerEntityId", &DialogueBoxComponent::speakerEntityId,
                             {.label = "Speaker entity", .entityReference = true}),
                       field("choicesContainerId", &DialogueBoxComponent::choicesContainerId,
                             {.label = "Choices container", .entityReference = true}),
                       field("choiceButtonPrefabId", &DialogueBoxComponent::choiceButtonPrefabId,
                             {.label = "Choice button prefab"}),
                       field("startLineId", &DialogueBoxComponent::startLineId, {.label = "Start line"}),
                       field("typewriterSpeed", &DialogueBoxComponent::typewriterSpeed, {.min = 0}),
                       field("autoAdvance", &DialogueBoxComponent::autoAdvance, {.label = "Auto-advance"}),
                       field("autoAdvanceDelay", &DialogueBoxComponent::autoAdvanceDelay,
                             {.label = "Auto-advance delay", .min = 0, .step = 0.1}),
                       field("lines", &DialogueBoxComponent::lines))

DialogueLine createDialogueLine(std::string text, std::string speaker) {
    // `choices` and `nextLineId` keep their empty defaults, so the caller links the line to others
    // afterwards.
    DialogueLine line;
    line.id = createId("dialogue_line");
    line.speaker = std::move(speaker);
    line.text = std::move(text);
    return line;
}

DialogueChoice createDialogueChoice(std::string text) {
    DialogueChoice choice;
    choice.id = createId("dialogue_choice");
    choice.text = std::move(text);
    return choice;
}

// Goes through the registered create() so that the completion step runs with nothing stored; a box
// made directly would have neither a line nor a start id.
std::shared_ptr<DialogueBoxComponent> createDialogueBox() {
    return std::static_pointer_cast<DialogueBoxComponent>(componentTypeOf<DialogueBoxComponent>().create());
}

} // namespace zantu
