#pragma once

#include "engine/project/normalizeProject.h"

#include <optional>
#include <string>
#include <string_view>

namespace zantu {

/// A persistent store of texts by key (the editor's local storage).
class TextStore {
public:
    virtual ~TextStore() = default;
    /// The text stored under a key, or nothing.
    virtual std::optional<std::string> get(std::string_view key) const = 0;
    /// Stores a text under a key; throws std::runtime_error when it cannot be written.
    virtual void set(std::string_view key, std::string_view text) = 0;
};

/// The way every stored or received document enters the editor: its text is parsed, its shape tested, and
/// it is completed, repaired and validated before anything else sees it.
class ProjectStorage {
public:
    /// The key of the local workspace.
    static constexpr std::string_view kWorkspaceKey = "zantu.phase-one.project";

    explicit ProjectStorage(TextStore& store) : m_store(store) {}

    /// Parses a document's JSON text and returns it normalised. Throws ProjectError with the user-facing
    /// text ("This file is not a valid Zantu project" for a value that is no project at all; the JSON
    /// reader's own message for text that is not JSON).
    static ProjectPtr parse(std::string_view source);
    /// `parse` for a document already read as JSON (the desktop host hands documents over parsed).
    static ProjectPtr parseDocument(Json document);

    /// Writes the project's JSON text under the workspace key.
    void save(const ProjectData& project);

    /// Reads the local workspace: null when nothing is stored or when it cannot be used; the reason of a
    /// failure is kept in `lastLoadError`. Never throws.
    ProjectPtr load();

    /// The message of the last failed `load`, cleared when a load begins.
    const std::optional<std::string>& lastLoadError() const { return m_lastLoadError; }

private:
    TextStore& m_store;
    std::optional<std::string> m_lastLoadError;
};

} // namespace zantu
