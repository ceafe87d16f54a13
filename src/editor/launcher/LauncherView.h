#pragma once

#include "editor/launcher/recentProjects.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QFrame;

namespace zantu::editor {

/// What the launcher's buttons ask for; the shell answers them.
struct LauncherActions {
    std::function<void()> newProject;
    std::function<void()> openProject;
    std::function<void(const RecentProjectEntry& entry)> openEntry;
    std::function<void()> recover;
    std::function<void()> dismissRecovery;
};

/// An unsaved workspace the launcher offers to bring back.
struct RecoveryOffer {
    std::string projectName;
    /// When it was written, milliseconds since the epoch, when known.
    std::optional<double> savedAtMs;
};

/// The start screen: the brand, New Project and Open Project, the recent projects with a scene preview each,
/// loading placeholders, the empty-list text, the launcher error, and the offer to recover unsaved changes.
/// It only shows what it is given and reports clicks; the shell runs the launcher's steps.
class LauncherView : public QWidget {
public:
    explicit LauncherView(LauncherActions actions, QWidget* parent = nullptr);

    /// Shows the recent list (ends loading).
    void setEntries(std::vector<RecentProjectEntry> entries);
    /// Shows three placeholder rows while the list loads.
    void setLoading(bool loading);
    /// The error shown under the list; empty hides it.
    void setError(const QString& error);
    /// The path of the entry being opened: its line reads "Opening..." and every entry is disabled.
    void setOpeningPath(std::optional<std::string> path);
    /// Shows or hides the recovery offer.
    void setRecoveryOffer(std::optional<RecoveryOffer> offer);
    /// The clock for relative times (tests pin it).
    void setClock(std::function<double()> nowMs);

    /// What is shown, for tests and accessibility.
    QString countText() const;
    QString errorText() const;
    const std::vector<RecentProjectEntry>& entries() const { return m_entries; }
    bool isLoading() const { return m_loading; }
    /// The entry buttons in list order.
    std::vector<QWidget*> entryButtons() const;

private:
    void rebuildList();
    QWidget* makeEntryButton(const RecentProjectEntry& entry);

    LauncherActions m_actions;
    std::function<double()> m_now;
    std::vector<RecentProjectEntry> m_entries;
    bool m_loading = false;
    std::optional<std::string> m_openingPath;
    QLabel* m_count = nullptr;
    QLabel* m_error = nullptr;
    QVBoxLayout* m_list = nullptr;
    QFrame* m_recovery = nullptr;
    QLabel* m_recoveryText = nullptr;
    std::optional<RecoveryOffer> m_recoveryOffer;
};

} // namespace zantu::editor
