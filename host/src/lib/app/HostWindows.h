#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zantu::host {

/// The host's top-level windows by label ("main", "game-preview"), and the window-destroyed notification.
/// Used on the main thread only.
class HostWindows {
public:
    /// Receives the label of a window that was destroyed.
    using DestroyedHandler = std::function<void(const std::string& label)>;

    HostWindows();
    ~HostWindows();
    HostWindows(const HostWindows&) = delete;
    HostWindows& operator=(const HostWindows&) = delete;

    /// Registers a window under a label (replacing an earlier window of that label). The window is not owned.
    void add(const std::string& label, QWidget* window);

    /// The live window of a label, or nullptr.
    QWidget* find(const std::string& label) const;

    /// Calls `handler` whenever a registered window is destroyed, unless a newer window took its label first.
    void onDestroyed(DestroyedHandler handler);

private:
    std::map<std::string, QPointer<QWidget>> m_windows;
    std::vector<DestroyedHandler> m_destroyedHandlers;
    std::unique_ptr<QObject> m_context;
};

} // namespace zantu::host
