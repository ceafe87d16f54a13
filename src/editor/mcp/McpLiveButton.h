#pragma once

#include <QToolButton>

namespace zantu::editor {

class McpLiveSync;

/// The MCP live button of the menu bar, before the project name: pressed while Live is on, a click toggles it.
/// It shows "MCP", a status dot and "Live" or "Offline", and an ellipsis while a toggle runs.
class McpLiveButton : public QToolButton {
public:
    McpLiveButton(McpLiveSync& sync, QWidget* parent = nullptr);

    /// Redraws from the sync's state.
    void refresh();

private:
    McpLiveSync& m_sync;
};

} // namespace zantu::editor
