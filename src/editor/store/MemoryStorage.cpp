/*
 * Holds values by key in an in-memory map, with one mutex around each access, and can be told to
 * make writes fail.
 */
#include "editor/store/EditorHost.h"

#include <stdexcept>

namespace zantu::editor {

std::optional<std::string> MemoryStorage::get(std::string_view key) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_values.find(key);
    return found == m_values.end() ? std::nullopt : std::optional<std::string>(found->second);
}

void MemoryStorage::set(std::string_view key, std::string_view text) {
    std::lock_guard lock(m_mutex);
    // Checked before the map is touched, so a failed write leaves the old value in place.
    if (m_writeFailure) {
        throw std::runtime_error(*m_writeFailure);
    }
    m_values.insert_or_assign(std::string(key), std::string(text));
}

void MemoryStorage::remove(std::string_view key) {
    std::lock_guard lock(m_mutex);
    if (const auto found = m_values.find(key); found != m_values.end()) {
        m_values.erase(found);
    }
}

// Passing nullopt lets writes succeed again.
void MemoryStorage::failWrites(std::optional<std::string> message) {
    std::lock_guard lock(m_mutex);
    m_writeFailure = std::move(message);
}

} // namespace zantu::editor
