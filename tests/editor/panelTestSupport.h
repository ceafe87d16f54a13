/*
 * Gives panel tests a real editor store that keeps its data in memory. A test builds a scene,
 * passes it to open() and then reads entities back from the store's current state.
 */
#pragma once

#include "editor/store/EditorHost.h"
#include "editor/store/EditorStore.h"
#include "engine/core/Scene.h"
#include "shared/types/project.h"

#include <gtest/gtest.h>

#include <memory>

namespace zantu::editor::testing {

/// A panel test's store on memory storage. `open` puts a one-scene project built from `scene` in it.
class PanelTest : public ::testing::Test {
protected:
    PanelTest() {
        EditorStoreOptions options;
        // The store gets only a pointer, so the storage is declared before it and destroyed after
        // it.
        options.storage = &storage;
        store = std::make_unique<EditorStore>(std::move(options));
    }

    void open(const Scene& scene) {
        auto project = std::make_shared<ProjectData>();
        project->id = "project_panel_test";
        project->name = "Panel Test";
        project->scenes.push_back(scene.serialize());
        // Without this, entity() would have no active scene to search.
        project->activeSceneId = project->scenes[0]->id;
        store->replaceProject(project);
    }

    // The id must exist in the active scene, since the result is dereferenced directly.
    const EntityData& entity(const std::string& id) const {
        return *store->getState().activeScene()->findEntity(id);
    }

    MemoryStorage storage;
    std::unique_ptr<EditorStore> store;
};

} // namespace zantu::editor::testing
