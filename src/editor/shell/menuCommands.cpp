/*
 * Keeps two fixed menus as constant tables and hands them out as spans, so callers read them
 * without copying. Each row ties a group to a command id and a label, and the id is the link to
 * the command table, where the action and its keys are defined. That lets one command carry
 * different texts in the two menus. In both tables the rows of a group stand together and follow
 * the order of the group list.
 */
#include "editor/shell/menuCommands.h"

#include <array>

namespace zantu::editor {

namespace {

// The first column of both tables has to use these exact spellings, since groups are plain text
// and the compiler does not compare them.
constexpr std::array kGroups{std::string_view("File"),       std::string_view("Edit"),   std::string_view("Scene"),
                             std::string_view("GameObject"), std::string_view("Window"), std::string_view("Help")};

// Separators still name their group, because the flat list has no other way to show which menu
// they divide. Renaming an id in the command table means renaming it here too.
constexpr MenuEntry kDesktopMenu[] = {
    {"File", "new-project", "New Project…"},
    {"File", "open-project", "Open Project File…"},
    {"File", "", ""},
    {"File", "save-project", "Save Project File"},
    {"File", "save-project-as", "Save Project As…"},
    {"File", "save-local", "Save Locally"},
    {"File", "open-local", "Open Local Save"},
    {"File", "", ""},
    {"File", "export-project", "Export Project…"},
    {"File", "import-project", "Import Project…"},
    {"File", "", ""},
    {"File", "build-project", "Build Project…"},
    {"Edit", "undo", "Undo"},
    {"Edit", "redo", "Redo"},
    {"Edit", "", ""},
    {"Edit", "copy", "Copy"},
    {"Edit", "paste", "Paste"},
    {"Scene", "new-scene", "New Scene"},
    {"Scene", "duplicate-scene", "Duplicate Scene"},
    {"Scene", "rename-scene", "Rename Scene…"},
    {"Scene", "", ""},
    {"Scene", "delete-scene", "Delete Scene"},
    {"GameObject", "create-sprite", "Empty Sprite"},
    {"GameObject", "create-text", "Text"},
    {"GameObject", "", ""},
    {"GameObject", "duplicate-selection", "Duplicate Selection"},
    {"GameObject", "delete-selection", "Delete Selection"},
    {"Window", "keyboard-shortcuts", "Keyboard Shortcuts"},
    {"Help", "scripting-api", "Scripting API"},
    {"Help", "engine-classes", "Engine Classes"},
    {"Help", "components-help", "Components"},
    {"Help", "events-help", "Events"},
    {"Help", "examples-help", "Examples"},
    {"Help", "", ""},
    {"Help", "mcp-setup", "MCP Server Setup"},
};

// This menu has no separators, and "keyboard-shortcuts" appears under both Window and Help, so an
// id does not identify a single row here. Labels may differ from the desktop ones:
// "delete-selection" reads "Delete".
constexpr MenuEntry kInWindowMenu[] = {
    {"File", "new-project", "New Project"},
    {"File", "save-project", "Save locally"},
    {"File", "open-local", "Open local save"},
    {"File", "export-project", "Export project"},
    {"File", "import-project", "Import project"},
    {"File", "build-project", "Build Project"},
    {"Edit", "undo", "Undo"},
    {"Edit", "redo", "Redo"},
    {"Edit", "copy", "Copy"},
    {"Edit", "paste", "Paste"},
    {"Scene", "new-scene", "New scene"},
    {"Scene", "duplicate-scene", "Duplicate scene"},
    {"Scene", "rename-scene", "Rename scene"},
    {"Scene", "delete-scene", "Delete scene"},
    {"GameObject", "create-sprite", "Empty Sprite"},
    {"GameObject", "create-text", "Text"},
    {"GameObject", "duplicate-selection", "Duplicate"},
    {"GameObject", "delete-selection", "Delete"},
    {"Window", "keyboard-shortcuts", "Keyboard Shortcuts"},
    {"Help", "scripting-api", "Scripting API"},
    {"Help", "engine-classes", "Engine Classes"},
    {"Help", "components-help", "Components"},
    {"Help", "events-help", "Events"},
    {"Help", "examples-help", "Examples"},
    {"Help", "keyboard-shortcuts", "Keyboard Shortcuts"},
};

} // namespace

// The span refers to static storage and stays valid for the whole run of the program.
std::span<const MenuEntry> desktopMenu() {
    return kDesktopMenu;
}

std::span<const MenuEntry> inWindowMenu() {
    return kInWindowMenu;
}

std::span<const std::string_view> menuGroups() {
    return kGroups;
}

} // namespace zantu::editor
