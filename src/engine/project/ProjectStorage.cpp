/*
 * Turns JSON into normalized projects and keeps one project in a store, saved and loaded under the
 * same key. Parsing lets its errors reach the caller, while loading catches them, returns null and
 * keeps the message in `m_lastLoadError`. A null result without a message therefore means that
 * nothing was stored.
 */
#include "engine/project/ProjectStorage.h"

namespace zantu {

namespace {

ProjectPtr normalizeWith(Json document, const char* shapeMessage) {
    try {
        return normalizeProject(std::move(document));
    } catch (const ProjectShapeError&) {
        throw ProjectError(shapeMessage);
    }
}

ProjectPtr parseWith(std::string_view source, const char* shapeMessage) {
    Json value;
    try {
        value = parseJson(source);
    } catch (const std::runtime_error& error) {
        throw ProjectError(error.what());
    }
    return normalizeWith(std::move(value), shapeMessage);
}

constexpr const char* kNotAProjectFile = "This file is not a valid Zantu project";

} // namespace

ProjectPtr ProjectStorage::parse(std::string_view source) {
    return parseWith(source, kNotAProjectFile);
}

ProjectPtr ProjectStorage::parseDocument(Json document) {
    return normalizeWith(std::move(document), kNotAProjectFile);
}

void ProjectStorage::save(const ProjectData& project) {
    m_store.set(kWorkspaceKey, writeCompactJson(writeProject(project)));
}

ProjectPtr ProjectStorage::load() {
    // Cleared first, so a failure from an earlier load is not reported after this one.
    m_lastLoadError.reset();
    try {
        const auto stored = m_store.get(kWorkspaceKey);
        if (!stored) {
            return nullptr;
        }
        return parseWith(*stored, "The local workspace is not a valid Zantu project");
    } catch (const std::exception& error) {
        const std::string message = error.what();
        m_lastLoadError = message.empty() ? "The local workspace could not be loaded" : message;
    } catch (...) {
        m_lastLoadError = "The local workspace could not be loaded";
    }
    return nullptr;
}

} // namespace zantu
