#include "lib/app/HostWindows.h"

namespace zantu::host {

HostWindows::HostWindows() : m_context(std::make_unique<QObject>()) {}

HostWindows::~HostWindows() = default;

void HostWindows::add(const std::string& label, QWidget* window) {
    m_windows[label] = window;
    QObject::connect(window, &QObject::destroyed, m_context.get(), [this, label, window] {
        const auto found = m_windows.find(label);
        // A newer window may have taken the label meanwhile; only the registered one's end counts, so a
        // closing window replaced by a new one of its label does not announce the new one's end.
        if (found == m_windows.end() || (!found->second.isNull() && found->second.data() != window)) {
            return;
        }
        m_windows.erase(found);
        for (const DestroyedHandler& handler : m_destroyedHandlers) {
            handler(label);
        }
    });
}

QWidget* HostWindows::find(const std::string& label) const {
    const auto found = m_windows.find(label);
    return found == m_windows.end() ? nullptr : found->second.data();
}

void HostWindows::onDestroyed(DestroyedHandler handler) {
    m_destroyedHandlers.push_back(std::move(handler));
}

} // namespace zantu::host
