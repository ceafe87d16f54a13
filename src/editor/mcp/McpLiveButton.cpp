/*
 * Shows the state of the live sync as a checkable button and passes clicks on to it. Each redraw
 * reads the state back from the sync, whether a click or a later host answer caused it.
 */
#include "editor/mcp/McpLiveButton.h"

#include "editor/mcp/McpLiveSync.h"

namespace zantu::editor {

McpLiveButton::McpLiveButton(McpLiveSync& sync, QWidget* parent) : QToolButton(parent), m_sync(sync) {
    setObjectName("mcpLiveButton");
    setCheckable(true);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setAccessibleName("MCP live project sync");
    // The button shows what the host answered, never what a click hoped for.
    connect(this, &QToolButton::clicked, this, [this] {
        // Qt has already flipped the checked state by the time clicked arrives. The refresh sets
        // it back to the sync's state, even when toggle ignored the click and reported no change.
        m_sync.toggle();
        refresh();
    });
    m_sync.setOnStateChange([this] { refresh(); });
    refresh();
}

void McpLiveButton::refresh() {
    const bool live = m_sync.live();
    // Setting the state from code does not emit clicked, so a redraw cannot start another toggle.
    setChecked(live);
    setEnabled(!m_sync.busy());
    setToolTip(live ? "Stop MCP live project sync" : "Start MCP live project sync");
    if (m_sync.busy()) {
        setText(QString::fromUtf8("MCP \u2026"));
    } else {
        setText(QString::fromUtf8(live ? "\u25cf MCP \u2022 Live" : "\u25cb MCP \u2022 Offline"));
    }
}

} // namespace zantu::editor
