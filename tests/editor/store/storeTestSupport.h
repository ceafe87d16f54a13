#pragma once

#include "editor/store/EditorStore.h"
#include "engine/core/Scene.h"
#include "shared/types/components/transform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace zantu::editor::testing {

/// A host that keeps every call and answers when the test says so.
class FakeHost final : public EditorHost {
public:
    struct SaveCall {
        ProjectPtr project;
        bool saveAs = false;
        HostCallback done;
    };
    struct ReimportCall {
        ProjectPtr project;
        HostCallback done;
    };

    void saveProjectFile(const ProjectPtr& project, bool saveAs, HostCallback done) override {
        saves.push_back({project, saveAs, std::move(done)});
    }
    void reimportProjectAssets(const ProjectPtr& project, HostCallback done) override {
        reimports.push_back({project, std::move(done)});
    }

    /// Answers the oldest save with a file result at `path` holding `project` (what the host wrote).
    void answerSave(const ProjectPtr& written, const std::string& path = "/games/demo.zantu") {
        SaveCall call = std::move(saves.front());
        saves.pop_front();
        call.done(HostReply::done(Json{{"path", path}, {"project", writeProject(*written)}}));
    }
    void answerSave(HostReply reply) {
        SaveCall call = std::move(saves.front());
        saves.pop_front();
        call.done(std::move(reply));
    }

    std::deque<SaveCall> saves;
    std::deque<ReimportCall> reimports;
};

/// A store on memory storage with a clock the test moves, over a small project: one scene "Main" holding
/// Parent (at 10, 20) > Child, and Other.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        storage = std::make_unique<MemoryStorage>();
        store = makeStore();
        store->replaceProject(smallProject());
    }

    std::unique_ptr<EditorStore> makeStore(EditorHost* host = nullptr) {
        EditorStoreOptions options;
        options.storage = storage.get();
        options.host = host;
        options.clock = [this] { return clock; };
        return std::make_unique<EditorStore>(std::move(options));
    }

    ProjectPtr smallProject() {
        Scene scene(Scene::create("Main"));
        parent = scene.createEntity("Parent")->id;
        scene.updateComponent(parent, createTransform({10, 20}));
        child = scene.createEntity("Child", parent)->id;
        other = scene.createEntity("Other")->id;
        auto project = std::make_shared<ProjectData>();
        project->id = "project_test";
        project->name = "Test";
        project->scenes.push_back(scene.serialize());
        project->activeSceneId = project->scenes[0]->id;
        return project;
    }

    const EditorState& state() const { return store->getState(); }
    ScenePtr scene() const { return state().activeScene(); }
    const EntityData& entity(const std::string& id) const {
        const EntityData* found = scene()->findEntity(id);
        if (!found) {
            throw std::runtime_error("no entity " + id);
        }
        return *found;
    }
    Vector2 position(const std::string& id) const { return entity(id).transform()->position; }
    const Selection& selection() const { return *state().selectedIds; }
    /// The newest console entry.
    const ConsoleEntry& lastConsole() const { return *state().consoleEntries->back(); }
    /// Moves the clock on.
    void wait(std::int64_t milliseconds) { clock += milliseconds; }
    /// Renames an entity: a recorded change under the key entity:{id}.
    void rename(const std::string& id, const std::string& name) { store->updateEntity(id, {.name = name}); }

    std::int64_t clock = 1'700'000'000'000;
    std::unique_ptr<MemoryStorage> storage;
    std::unique_ptr<EditorStore> store;
    std::string parent;
    std::string child;
    std::string other;
};

} // namespace zantu::editor::testing
