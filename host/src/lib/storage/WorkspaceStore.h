#pragma once

#include "engine/project/ProjectStorage.h"
#include "lib/storage/KeyValueStorage.h"

namespace zantu::host {

/// The editor's local workspace lives in the UI's key-value storage: this lets ProjectStorage use it.
class WorkspaceStore final : public TextStore {
public:
    explicit WorkspaceStore(KeyValueStorage& storage) : m_storage(storage) {}

    std::optional<std::string> get(std::string_view key) const override { return m_storage.get(std::string(key)); }
    void set(std::string_view key, std::string_view text) override {
        m_storage.set(std::string(key), std::string(text));
    }

private:
    KeyValueStorage& m_storage;
};

} // namespace zantu::host
