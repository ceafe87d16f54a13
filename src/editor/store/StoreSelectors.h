#pragma once

#include "editor/store/EditorStore.h"

#include <functional>
#include <type_traits>
#include <utility>

namespace zantu::editor {

/// Subscribes to one value derived from the state: `onChange(next, previous)` runs only when the value a
/// selector picks is no longer equal to the last one (for shared pointers that means a new identity).
/// Selectors should be cheap: they run after every change of the store.
///
///     auto stop = subscribeSelector(store, [](const EditorState& s) { return s.selectedIds; },
///                                   [](const SelectionPtr& now, const SelectionPtr&) { ... });
template <class Select, class OnChange>
[[nodiscard]] EditorStore::Unsubscribe subscribeSelector(EditorStore& store, Select select, OnChange onChange) {
    using Value = std::decay_t<std::invoke_result_t<Select&, const EditorState&>>;
    return store.subscribe([select = std::move(select), onChange = std::move(onChange),
                            last = select(store.getState())](const EditorState& next, const EditorState&) mutable {
        Value current = select(next);
        if (current == last) {
            return;
        }
        Value previous = std::exchange(last, current);
        onChange(current, previous);
    });
}

/// Holds a subscription and ends it when destroyed (for a panel's lifetime).
class ScopedSubscription {
public:
    ScopedSubscription() = default;
    explicit ScopedSubscription(EditorStore::Unsubscribe unsubscribe) : m_unsubscribe(std::move(unsubscribe)) {}
    ScopedSubscription(ScopedSubscription&& other) noexcept : m_unsubscribe(std::exchange(other.m_unsubscribe, {})) {}
    ScopedSubscription& operator=(ScopedSubscription&& other) noexcept {
        if (this != &other) {
            reset();
            m_unsubscribe = std::exchange(other.m_unsubscribe, {});
        }
        return *this;
    }
    ScopedSubscription(const ScopedSubscription&) = delete;
    ScopedSubscription& operator=(const ScopedSubscription&) = delete;
    ~ScopedSubscription() { reset(); }

    /// Ends the subscription now.
    void reset() {
        if (m_unsubscribe) {
            std::exchange(m_unsubscribe, {})();
        }
    }

private:
    EditorStore::Unsubscribe m_unsubscribe;
};

} // namespace zantu::editor
