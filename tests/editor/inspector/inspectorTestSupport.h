#pragma once

#include "../panelTestSupport.h"
#include "editor/inspector/InspectorPanel.h"
#include "shared/types/assets.h"
#include "shared/types/prefab.h"
#include "shared/utils/json.h"

#include <QAbstractButton>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zantu::editor::testing {

/// An inspector over a store whose clock the test moves, with a project that may carry assets and prefabs.
class InspectorFixture : public PanelTest {
protected:
    InspectorFixture() {
        EditorStoreOptions options;
        options.storage = &storage;
        options.clock = [this] { return now; };
        store = std::make_unique<EditorStore>(std::move(options));
    }

    /// Opens a one-scene project with these assets (stored JSON records) and prefab names.
    void openWith(const Scene& scene, const std::vector<Json>& assets = {},
                  const std::vector<std::string>& prefabs = {}) {
        auto project = std::make_shared<ProjectData>();
        project->id = "project_inspector_test";
        project->name = "Inspector Test";
        project->scenes.push_back(scene.serialize());
        project->activeSceneId = project->scenes[0]->id;
        for (const Json& stored : assets) {
            auto asset = std::make_shared<AssetData>();
            readJson(stored, *asset);
            project->assets.push_back(asset);
        }
        for (const std::string& name : prefabs) {
            auto prefab = std::make_shared<PrefabData>();
            prefab->id = "prefab_" + name;
            prefab->name = name;
            project->prefabs.push_back(prefab);
        }
        store->replaceProject(project);
        panel = std::make_unique<InspectorPanel>(*store);
    }

    /// The button under `root` with this accessible name or tooltip, or null.
    template <class Button = QAbstractButton> static Button* buttonNamed(QWidget* root, const QString& name) {
        for (Button* button : root->findChildren<Button*>()) {
            if (button->accessibleName() == name || button->toolTip() == name || button->text() == name)
                return button;
        }
        return nullptr;
    }

    std::int64_t now = 1'000'000;
    std::unique_ptr<InspectorPanel> panel;
};

} // namespace zantu::editor::testing
