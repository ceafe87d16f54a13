#pragma once

#include "shared/types/components/dialogue.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zantu {

/// The edits the dialogue editor makes to a Dialogue Box. Each returns a new box and leaves its argument
/// untouched; an id that names nothing gives an unchanged copy.

/// Whether two links (a start line or a next line, none meaning the end) name the same line.
bool sameDialogueLink(const Nullable<std::string>& a, const Nullable<std::string>& b);

/// The index of the line with this id, or -1.
int findDialogueLine(const DialogueBoxComponent& box, std::string_view lineId);

/// A copy with a new line appended: a fresh `dialogue_line` id, no speaker, the text "New line", no choices
/// and no next line. When the box has no start line (none, or one naming no line) the new line becomes it,
/// so a conversation that had lost its start can play again. `newLineId` receives the new line's id.
std::shared_ptr<DialogueBoxComponent> addDialogueLine(const DialogueBoxComponent& box,
                                                      std::string* newLineId = nullptr);

/// A copy without the line: every line's and choice's `nextLineId` naming it becomes null, and when it was
/// the start line the first remaining line becomes the start (null when none remain).
std::shared_ptr<DialogueBoxComponent> removeDialogueLine(const DialogueBoxComponent& box, std::string_view lineId);

/// A copy with a choice appended to the line: a fresh `dialogue_choice` id, the text "Choice", no next line.
std::shared_ptr<DialogueBoxComponent> addDialogueChoice(const DialogueBoxComponent& box, std::string_view lineId);

/// A copy with the choice removed from its line; the line's other fields stay as they were, so its
/// `nextLineId` applies again once it has no choices left.
std::shared_ptr<DialogueBoxComponent> removeDialogueChoice(const DialogueBoxComponent& box, std::string_view lineId,
                                                           std::string_view choiceId);

/// One flag per line: whether no path from the start line reaches it (through a line's `nextLineId` while
/// it has no choices, or through its choices). Without a start line that names a line, every line is
/// unreachable.
std::vector<bool> unreachableDialogueLines(const DialogueBoxComponent& box);

} // namespace zantu
