/*
 * Keeps one JSON object in the key-value storage, mapping project ids to file paths. Lookups parse
 * it afresh and writes merge into the stored text, so no copy is cached here; storage and parse
 * exceptions stay inside.
 */
#include "lib/bridge/PathMemory.h"

#include "lib/storage/KeyValueStorage.h"
#include "shared/utils/json.h"

#include <exception>

namespace zantu::host {

std::optional<std::string> PathMemory::pathFor(const std::string& projectId) const {
    if (m_storage == nullptr) {
        return std::nullopt;
    }
    try {
        const auto text = m_storage->get(kStorageKey);
        if (!text) {
            return std::nullopt;
        }
        const Json map = parseJson(*text);
        // The key is checked before indexing because a const map cannot insert a missing one.
        if (map.is_object() && map.contains(projectId) && map[projectId].is_string()) {
            return map[projectId].get<std::string>();
        }
    } catch (const std::exception&) {
        // An unreadable entry means no remembered path.
    }
    return std::nullopt;
}

void PathMemory::remember(const std::string& projectId, const std::string& path) {
    if (m_storage == nullptr) {
        return;
    }
    try {
        // Merging inside the update callback starts from the stored text, so other projects'
        // entries survive.
        m_storage->update(kStorageKey, [&](std::optional<std::string> stored) {
            Json map = Json::object();
            if (stored) {
                try {
                    map = parseJson(*stored);
                } catch (const std::exception&) {
                    map = Json::object();
                }
                // Valid JSON such as [1] parses without throwing but cannot take a string key, so
                // it is replaced too.
                if (!map.is_object()) {
                    map = Json::object();
                }
            }
            map[projectId] = path;
            return writeCompactJson(map);
        });
    } catch (const std::exception&) {
        // Ignored on purpose: a lost memory entry only means the next save asks for a file again.
    }
}

} // namespace zantu::host
