/*
 * Keeps listeners in a map by id and turns each emit into a queued call on m_context, run by the
 * event loop of the thread that owns that object. The two emit methods differ only in the window
 * label they hand to post(), where an empty optional means every window. Registrations are matched
 * at delivery, so a listener added after the emit but before delivery still gets the event.
 */
#include "lib/commands/HostEvents.h"

#include <QObject>

#include <vector>

namespace zantu::host {

HostEvents::HostEvents() : m_context(std::make_unique<QObject>()) {}

HostEvents::~HostEvents() = default;

HostEvents::ListenerId HostEvents::listen(std::string windowLabel, std::string name, Listener listener) {
    // Ids only grow and the map is ordered by them, so listeners run in the order they registered.
    const ListenerId id = m_nextId++;
    m_registrations.emplace(
        id, Registration{std::move(windowLabel), std::move(name), std::make_shared<Listener>(std::move(listener))});
    return id;
}

void HostEvents::unlisten(ListenerId id) {
    m_registrations.erase(id);
}

void HostEvents::emitToAll(std::string name, Json payload) {
    post(std::nullopt, std::move(name), std::move(payload));
}

void HostEvents::emitTo(std::string windowLabel, std::string name, Json payload) {
    post(std::move(windowLabel), std::move(name), std::move(payload));
}

void HostEvents::post(std::optional<std::string> windowLabel, std::string name, Json payload) {
    // Posting to the main thread's object is safe from any thread; the functor is dropped with the object.
    QMetaObject::invokeMethod(
        m_context.get(),
        [this, windowLabel = std::move(windowLabel), name = std::move(name), payload = std::move(payload)] {
            deliver(windowLabel, name, payload);
        },
        Qt::QueuedConnection);
}

void HostEvents::deliver(const std::optional<std::string>& windowLabel, const std::string& name,
                         const Json& payload) {
    // A listener may add or remove registrations; walk a snapshot and skip those removed meanwhile.
    std::vector<std::pair<ListenerId, std::shared_ptr<Listener>>> targets;
    for (const auto& [id, registration] : m_registrations) {
        if (registration.name == name && (!windowLabel || registration.windowLabel == *windowLabel)) {
            // Sharing ownership keeps the function alive while it runs, even if it removes its own
            // registration.
            targets.emplace_back(id, registration.listener);
        }
    }
    for (const auto& [id, listener] : targets) {
        if (m_registrations.contains(id)) {
            (*listener)(payload);
        }
    }
}

} // namespace zantu::host
