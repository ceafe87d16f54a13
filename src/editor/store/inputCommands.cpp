// The input map: actions, their bindings and the touch layout.

#include "editor/store/storeInternals.h"
#include "engine/input/inputMap.h"
#include "shared/utils/text.h"

#include <algorithm>
#include <cctype>

namespace zantu::editor {

namespace {

// Each command copies the input configuration of the current project, changes the copy, puts it
// into a copied project with withInput and passes that to commitEdit under a key that tells the
// kind of edit. A request that matches nothing returns before a draft is made and leaves the state
// alone. Existing actions are looked up by their exact name, while a new name is compared ignoring
// case, so two names cannot be created that differ only in case.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes must be compared first, because std::equal reads as many characters from b as a
    // has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, which a plain char can hold, hence the
               // casts.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool isIdentifier(std::string_view name) {
    const auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; };
    // The empty check must come before front(). "jump_2" passes, "2jump" fails on its first
    // character.
    return !name.empty() && letter(name.front()) && std::all_of(name.begin(), name.end(), [&](char c) {
        return letter(c) || std::isdigit(static_cast<unsigned char>(c));
    });
}

// The starting binding for each kind a user can add. An unknown kind gives nullopt, which
// addInputBinding takes as nothing to do.
std::optional<InputBinding> defaultBinding(std::string_view kind) {
    if (kind == "key") {
        return keyBinding("");
    }
    if (kind == "mouse") {
        return mouseBinding(0);
    }
    if (kind == "gamepad-button") {
        return gamepadButtonBinding(0, 0);
    }
    if (kind == "gamepad-axis") {
        return gamepadAxisBinding(0, 0, 1, 0.25);
    }
    if (kind == "touch") {
        return touchBinding("primary");
    }
    return std::nullopt;
}

ProjectPtr withInput(const ProjectData& project, InputConfiguration input) {
    // Every edit makes a new project object and leaves the current one untouched. A desktop save
    // under way relies on this: it compares project pointers to learn whether edits were made
    // meanwhile.
    auto next = std::make_shared<ProjectData>(project);
    next->input = std::move(input);
    return next;
}

} // namespace

std::optional<std::string> actionNameError(std::string_view name, const InputConfiguration& input) {
    // Checks run on the trimmed name, so " Jump " is judged as "Jump". The first problem found is
    // returned, and nullopt means the name can be used.
    const std::string trimmed = trimText(name);
    if (trimmed.empty()) {
        return "Enter an action name.";
    }
    if (!isIdentifier(trimmed)) {
        return "Use letters, numbers, and underscores; start with a letter or underscore.";
    }
    for (const InputActionDefinition& action : input.actions) {
        if (equalIgnoringCase(action.name, trimmed)) {
            return "Action \u201c" + trimmed + "\u201d already exists.";
        }
    }
    return std::nullopt;
}

void EditorStore::updateInputBinding(std::string_view actionName, std::size_t bindingIndex,
                                     const InputBinding& binding) {
    InputConfiguration input = m_state->project->input;
    for (InputActionDefinition& action : input.actions) {
        // An index past the end is treated like an unknown action: the loop runs out and nothing
        // is committed.
        if (action.name == actionName && bindingIndex < action.bindings.size()) {
            action.bindings[bindingIndex] = binding;
            EditorState next = draft();
            next.project = withInput(*m_state->project, std::move(input));
            commitEdit(std::move(next), "input:" + std::string(actionName) + ":" + std::to_string(bindingIndex));
            // The loop must end here, since the list it walks was moved into the new project.
            return;
        }
    }
}

bool EditorStore::createInputAction(std::string_view name) {
    InputConfiguration input = m_state->project->input;
    if (actionNameError(name, input)) {
        return false;
    }
    // The check above trims for itself, so the name has to be trimmed again here to store exactly
    // what was checked.
    const std::string trimmed = trimText(name);
    InputActionDefinition action;
    action.name = trimmed;
    // A new action starts with one binding, the same that defaultBinding gives for "key".
    action.bindings.push_back(keyBinding(""));
    input.actions.push_back(std::move(action));
    EditorState next = draft();
    next.project = withInput(*m_state->project, std::move(input));
    commitEdit(std::move(next), "input:create:" + trimmed);
    return true;
}

void EditorStore::removeInputAction(std::string_view name) {
    InputConfiguration input = m_state->project->input;
    // Removes every action with exactly this name; a count of zero means there is nothing to
    // commit.
    if (std::erase_if(input.actions, [&](const InputActionDefinition& action) { return action.name == name; }) == 0) {
        return;
    }
    EditorState next = draft();
    next.project = withInput(*m_state->project, std::move(input));
    commitEdit(std::move(next), "input:remove:" + std::string(name));
}

void EditorStore::addInputBinding(std::string_view actionName, std::string_view kind) {
    const std::optional<InputBinding> binding = defaultBinding(kind);
    if (!binding) {
        return;
    }
    InputConfiguration input = m_state->project->input;
    for (InputActionDefinition& action : input.actions) {
        if (action.name == actionName) {
            // Added at the end, so the indexes of the existing bindings stay the same.
            action.bindings.push_back(*binding);
            EditorState next = draft();
            next.project = withInput(*m_state->project, std::move(input));
            commitEdit(std::move(next), "input:add-binding:" + std::string(actionName));
            return;
        }
    }
}

void EditorStore::removeInputBinding(std::string_view actionName, std::size_t bindingIndex) {
    InputConfiguration input = m_state->project->input;
    for (InputActionDefinition& action : input.actions) {
        if (action.name == actionName && bindingIndex < action.bindings.size()) {
            // Later bindings move down by one: removing index 1 from [a, b, c] leaves [a, c], and
            // c is now at index 1. Indexes a caller kept from before no longer fit.
            action.bindings.erase(action.bindings.begin() + static_cast<std::ptrdiff_t>(bindingIndex));
            EditorState next = draft();
            next.project = withInput(*m_state->project, std::move(input));
            commitEdit(std::move(next),
                       "input:remove-binding:" + std::string(actionName) + ":" + std::to_string(bindingIndex));
            return;
        }
    }
}

void EditorStore::updateTouchControls(const Json& partial) {
    if (!partial.is_object()) {
        return;
    }
    InputConfiguration input = m_state->project->input;
    // A project without touch settings of its own starts from the defaults, so the partial update
    // always has a full set beneath it.
    Json merged = toJson(input.touchControls.value_or(DEFAULT_TOUCH_CONTROLS));
    for (const auto& [key, value] : partial.items()) {
        // The merge is one level deep: a nested object in the update replaces the old one whole,
        // and its absent keys are not filled in from the old value.
        merged[key] = value;
    }
    TouchControlsSettings controls;
    readJson(merged, controls);
    input.touchControls = std::move(controls);
    EditorState next = draft();
    next.project = withInput(*m_state->project, std::move(input));
    commitEdit(std::move(next), "input:touch-controls");
}

} // namespace zantu::editor
