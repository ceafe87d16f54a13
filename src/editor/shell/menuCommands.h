#pragma once

#include <span>
#include <string_view>

namespace zantu::editor {

/// One entry of a menu: a command of the command table (EditorCommands) by id, or a separator.
struct MenuEntry {
    /// "File", "Edit", "Scene", "GameObject", "Window" or "Help".
    std::string_view menu;
    /// The command id sent to menu listeners; empty for a separator.
    std::string_view id;
    /// The item's text in this menu (its keys come from the command table).
    std::string_view label;

    bool isSeparator() const { return id.empty(); }
};

/// The application menu of the desktop program, in menu and item order. (Quit, Minimize and Close Window are
/// the system's own items and are added by the shell.)
std::span<const MenuEntry> desktopMenu();

/// The in-window menu shown when the editor runs without the desktop bridge: the same groups whose entries run
/// the same commands, with their own texts.
std::span<const MenuEntry> inWindowMenu();

/// The menu groups in order.
std::span<const std::string_view> menuGroups();

} // namespace zantu::editor
