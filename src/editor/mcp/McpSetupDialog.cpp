/*
 * Builds the dialog that shows how to connect an MCP client, and fills it from the host's
 * configuration record. The constructor creates the widgets, subscribes to the store and makes the
 * first request; a later project change makes another. An answer leads either to the details panel
 * or to the error line, and showing one hides the other. Until the first answer, both stay hidden.
 * Answers hold a weak pointer to the dialog's life flag, so a late one does not touch destroyed
 * widgets.
 */
#include "editor/mcp/McpSetupDialog.h"

#include "editor/mcp/McpLiveSync.h"
#include "shared/utils/json.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zantu::editor {

namespace {

// How long the copy button shows its confirmation before the normal label returns.
constexpr int kCopiedMilliseconds = 1600;
// Shared by the button's creation and the timer that restores it, so both use the same text.
constexpr const char* kCopyLabel = "Copy Config";

QLabel* wrappedLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

McpSetupDialog::McpSetupDialog(EditorStore& store, McpLiveHost& host, QWidget* parent)
    : QDialog(parent), m_store(store), m_host(host) {
    setObjectName("mcpSetupDialog");
    setWindowTitle("Zantu MCP Server");
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    auto* header = new QHBoxLayout();
    auto* titles = new QVBoxLayout();
    titles->addWidget(new QLabel("DESKTOP INTEGRATION", this));
    auto* title = new QLabel("Zantu MCP Server", this);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    title->setFont(titleFont);
    titles->addWidget(title);
    header->addLayout(titles, 1);
    auto* close = new QToolButton(this);
    close->setText(QString::fromUtf8("\u2715"));
    close->setToolTip("Close MCP setup");
    close->setAccessibleName("Close MCP setup");
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(header);

    layout->addWidget(wrappedLabel("Control every project with one MCP configuration", this));
    layout->addWidget(wrappedLabel("Zantu keeps an internal workspace synchronized with the active project. Your "
                                   "project does not need to be saved as a JSON file.",
                                   this));

    // Starts empty and hidden; showError gives it its text, and showConfig hides it again.
    m_error = wrappedLabel({}, this);
    m_error->setObjectName("mcpSetupError");
    m_error->hide();
    layout->addWidget(m_error);

    // Groups everything that depends on a usable configuration, so one call shows or hides it all.
    m_details = new QWidget(this);
    auto* details = new QVBoxLayout(m_details);
    details->setContentsMargins(0, 0, 0, 0);
    auto* facts = new QFormLayout();
    m_workspace = new QLabel(m_details);
    m_server = new QLabel(m_details);
    for (QLabel* label : {m_workspace, m_server}) {
        // Lets the user select and copy the paths, which a plain label does not allow.
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setWordWrap(true);
    }
    facts->addRow("Workspace", m_workspace);
    facts->addRow("Server", m_server);
    facts->addRow("Transport", new QLabel(QString::fromUtf8("stdio \u00b7 spawned by client"), m_details));
    details->addLayout(facts);
    details->addWidget(new QLabel("MCP client configuration", m_details));
    // Read-only because its text is what the copy button puts on the clipboard. The stretch of 1
    // gives this box the panel's spare height.
    m_config = new QPlainTextEdit(m_details);
    m_config->setReadOnly(true);
    m_config->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    details->addWidget(m_config, 1);
    m_copy = new QPushButton(kCopyLabel, m_details);
    connect(m_copy, &QPushButton::clicked, this, [this] { copyConfig(); });
    details->addWidget(m_copy, 0, Qt::AlignLeft);
    details->addWidget(wrappedLabel("Add this configuration once, then use the MCP button beside the project name. "
                                    "Live mode follows whichever project is active and applies external MCP changes "
                                    "directly in the editor.",
                                    m_details));
    m_details->hide();
    layout->addWidget(m_details, 1);

    auto* footer = new QHBoxLayout();
    m_footer = new QLabel(this);
    footer->addWidget(m_footer, 1);
    auto* done = new QPushButton("Done", this);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    footer->addWidget(done);
    layout->addLayout(footer);

    // A single-shot timer owned by the dialog; it puts the copy label back after each
    // confirmation.
    m_copiedTimer = new QTimer(this);
    m_copiedTimer->setSingleShot(true);
    m_copiedTimer->setInterval(kCopiedMilliseconds);
    connect(m_copiedTimer, &QTimer::timeout, this, [this] { m_copy->setText(kCopyLabel); });

    resize(620, 560);
    // The project can change while the dialog is open, for instance when McpLiveSync applies a
    // received project to the same store. The record is then requested again, as it is asked for
    // per project.
    m_unsubscribe = m_store.subscribe([this](const EditorState& next, const EditorState& previous) {
        if (next.project != previous.project) {
            requestConfig();
        }
    });
    // Comes last because the answer may arrive during the call, and its handlers use the labels,
    // the panel and the footer made above.
    requestConfig();
}

McpSetupDialog::~McpSetupDialog() {
    *m_alive = false;
    // The store's callback holds a plain pointer to the dialog, so it has to be removed before the
    // dialog is gone.
    m_unsubscribe();
}

QString McpSetupDialog::configText() const {
    return m_config->toPlainText();
}

QString McpSetupDialog::footerText() const {
    return m_footer->text();
}

QString McpSetupDialog::errorText() const {
    // The text stays in the label after showConfig hides it, so the hidden flag decides whether
    // there is an error. Unlike isVisible, isHidden also gives the right answer before the dialog
    // itself is shown.
    return m_error->isHidden() ? QString() : m_error->text();
}

void McpSetupDialog::copyConfig() {
    QApplication::clipboard()->setText(configText());
    m_copy->setText(QString::fromUtf8("\u2713 Copied"));
    // Starting a running timer restarts it, so a second click keeps the confirmation up for the
    // full 1600 ms from that click.
    m_copiedTimer->start();
}

void McpSetupDialog::requestConfig() {
    std::weak_ptr<bool> alive = m_alive;
    m_host.getConfig(m_store.getState().project, [this, alive](HostReply reply) {
        if (alive.expired()) {
            return;
        }
        // A completed call whose value is not an object has no record to read, so it takes the
        // error path like a failed one.
        if (reply.status == HostReply::Status::Done && reply.value.is_object()) {
            showConfig(reply.value);
        } else {
            showError(QString::fromStdString(reply.error));
        }
    });
}

void McpSetupDialog::showConfig(const Json& record) {
    const Json tables = record.value("serverTables", Json::object());
    const auto count = [](const Json& value, const char* one, const char* many) {
        // A value that is not an integer, or is negative, counts as 0, which reads "0 tools".
        const long long n = value.is_number_integer() ? std::max(0LL, value.get<long long>()) : 0;
        return QString::number(n) + " " + (n == 1 ? one : many);
    };
    // Holds the separator first and then becomes the whole prefix. With 12 tools and 1 resource
    // the footer reads "12 tools · 1 resource · active-project access"; without a tools entry the
    // prefix is cleared and just the last part remains.
    QString footer = QString::fromUtf8(" \u00b7 ");
    if (tables.contains("tools")) {
        footer = count(tables["tools"], "tool", "tools") + footer +
                 count(tables["resources"], "resource", "resources") + footer;
    } else {
        footer.clear();
    }
    // Set before the availability check, so the footer is filled in even when the record says the
    // configuration cannot be used.
    m_footer->setText(footer + "active-project access");
    if (!record.value("available", false)) {
        const Json reason = record.value("reason", Json());
        // A missing or non-text reason is passed on as an empty string, for which showError puts
        // in its general sentence.
        showError(reason.is_string() ? QString::fromStdString(reason.get<std::string>()) : QString());
        return;
    }
    // Clears away the error of an earlier answer, so a project change can bring the dialog back
    // from unavailable to usable.
    m_error->hide();
    m_workspace->setText(QString::fromStdString(record.value("projectPath", std::string())));
    m_server->setText(QString::fromStdString(record.value("serverPath", std::string())));
    // Two-space indentation, keys sorted: the text the user pastes into the client is exactly what is shown.
    m_config->setPlainText(QString::fromStdString(record.value("config", Json::object()).dump(2)));
    m_details->show();
}

// Hides the details without emptying them; the next usable record overwrites their text before
// they are shown again.
void McpSetupDialog::showError(const QString& message) {
    m_error->setText(message.isEmpty() ? QString("MCP configuration is unavailable") : message);
    m_error->show();
    m_details->hide();
}

} // namespace zantu::editor
