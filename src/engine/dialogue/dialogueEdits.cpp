/*
 * Edits a dialogue box by cloning it, changing the clone and returning it, so the caller's box is
 * never touched. Lines refer to each other by id, and findDialogueLine() turns an id into a
 * position by linear search. Adding and removing lines also repairs the start link, and removal
 * clears the links that named the line. The reachability check only reads the box, following links
 * from the start line.
 */
#include "engine/dialogue/dialogueEdits.h"

#include "shared/utils/id.h"

#include <algorithm>
#include <unordered_map>

namespace zantu {

namespace {

std::shared_ptr<DialogueBoxComponent> copyOf(const DialogueBoxComponent& box) {
    return std::static_pointer_cast<DialogueBoxComponent>(box.clone());
}

void clearLinkTo(Nullable<std::string>& link, std::string_view lineId) {
    if (link && *link == lineId) {
        link.reset();
    }
}

} // namespace

// Two empty links are equal, and an empty link never equals a set one; the strings are compared
// only when both exist.
bool sameDialogueLink(const Nullable<std::string>& a, const Nullable<std::string>& b) {
    return a.has_value() == b.has_value() && (!a || *a == *b);
}

int findDialogueLine(const DialogueBoxComponent& box, std::string_view lineId) {
    for (std::size_t i = 0; i < box.lines.size(); ++i) {
        if (box.lines[i].id == lineId) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::shared_ptr<DialogueBoxComponent> addDialogueLine(const DialogueBoxComponent& box, std::string* newLineId) {
    auto edited = copyOf(box);
    DialogueLine line = createDialogueLine("New line", "");
    // Tested before the new line is appended, so a start link left naming no line is seen as lost
    // and redirected.
    if (!edited->startLineId || findDialogueLine(*edited, *edited->startLineId) < 0) {
        edited->startLineId = line.id;
    }
    if (newLineId != nullptr) {
        *newLineId = line.id;
    }
    edited->lines.push_back(std::move(line));
    return edited;
}

std::shared_ptr<DialogueBoxComponent> removeDialogueLine(const DialogueBoxComponent& box, std::string_view lineId) {
    auto edited = copyOf(box);
    const int index = findDialogueLine(*edited, lineId);
    if (index < 0) {
        return edited;
    }
    // Keep the id: the erase below destroys the string lineId may point into.
    const std::string removed(lineId);
    edited->lines.erase(edited->lines.begin() + index);
    for (DialogueLine& line : edited->lines) {
        clearLinkTo(line.nextLineId, removed);
        // Choices are cleared even though they override the line's own next link, so no link to
        // the removed id survives in either place.
        for (DialogueChoice& choice : line.choices) {
            clearLinkTo(choice.nextLineId, removed);
        }
    }
    // With lines a, b, c and start a, removing a makes b the start. Removing the only line leaves
    // no start.
    if (edited->startLineId && *edited->startLineId == removed) {
        edited->startLineId.reset();
        if (!edited->lines.empty()) {
            edited->startLineId = edited->lines.front().id;
        }
    }
    return edited;
}

std::shared_ptr<DialogueBoxComponent> addDialogueChoice(const DialogueBoxComponent& box, std::string_view lineId) {
    auto edited = copyOf(box);
    const int index = findDialogueLine(*edited, lineId);
    if (index >= 0) {
        edited->lines[static_cast<std::size_t>(index)].choices.push_back(createDialogueChoice("Choice"));
    }
    return edited;
}

std::shared_ptr<DialogueBoxComponent> removeDialogueChoice(const DialogueBoxComponent& box, std::string_view lineId,
                                                           std::string_view choiceId) {
    auto edited = copyOf(box);
    const int index = findDialogueLine(*edited, lineId);
    if (index >= 0) {
        auto& choices = edited->lines[static_cast<std::size_t>(index)].choices;
        choices.erase(std::remove_if(choices.begin(), choices.end(),
                                     [&](const DialogueChoice& choice) { return choice.id == choiceId; }),
                      choices.end());
    }
    return edited;
}

// Assumes every line unreachable, then clears the flag of each line found from the start. The
// returned flags follow the order of box.lines.
std::vector<bool> unreachableDialogueLines(const DialogueBoxComponent& box) {
    std::vector<bool> unreachable(box.lines.size(), true);
    std::unordered_map<std::string_view, std::size_t> indexById;
    indexById.reserve(box.lines.size());
    for (std::size_t i = 0; i < box.lines.size(); ++i) {
        indexById.emplace(box.lines[i].id, i); // the first of duplicated ids wins, as in a lookup by id
    }
    std::vector<std::size_t> pending;
    const auto visit = [&](const Nullable<std::string>& id) {
        if (!id) {
            return;
        }
        const auto found = indexById.find(*id);
        // A line is unflagged when it is queued, so it is queued at most once and conversations
        // that loop back still end. Links naming no line are ignored.
        if (found != indexById.end() && unreachable[found->second]) {
            unreachable[found->second] = false;
            pending.push_back(found->second);
        }
    };
    visit(box.startLineId);
    while (!pending.empty()) {
        const DialogueLine& line = box.lines[pending.back()];
        pending.pop_back();
        if (line.choices.empty()) {
            visit(line.nextLineId);
        }
        for (const DialogueChoice& choice : line.choices) {
            visit(choice.nextLineId);
        }
    }
    return unreachable;
}

} // namespace zantu
