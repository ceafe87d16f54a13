#pragma once

#include "editor/store/EditorStore.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QWidget;

namespace zantu::editor {

class McpLiveHost;

/// The MCP setup dialog (Help > MCP Server Setup): the client configuration the user adds once to their MCP
/// client, asked of the host when the dialog opens and again whenever the project changes while it is open.
class McpSetupDialog : public QDialog {
public:
    McpSetupDialog(EditorStore& store, McpLiveHost& host, QWidget* parent = nullptr);
    ~McpSetupDialog() override;

    /// The configuration text shown (and copied), empty until the host answered.
    QString configText() const;
    /// The footer's counts line.
    QString footerText() const;
    /// The error box's text, empty when there is none.
    QString errorText() const;

    /// Writes the configuration text to the clipboard and shows "Copied" for a moment.
    void copyConfig();

private:
    void requestConfig();
    void showConfig(const Json& record);
    void showError(const QString& message);

    EditorStore& m_store;
    McpLiveHost& m_host;
    EditorStore::Unsubscribe m_unsubscribe;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QLabel* m_error = nullptr;
    QWidget* m_details = nullptr;
    QLabel* m_workspace = nullptr;
    QLabel* m_server = nullptr;
    QPlainTextEdit* m_config = nullptr;
    QPushButton* m_copy = nullptr;
    QLabel* m_footer = nullptr;
    QTimer* m_copiedTimer = nullptr;
};

} // namespace zantu::editor
