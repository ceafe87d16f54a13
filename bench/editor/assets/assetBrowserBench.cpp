// The asset browser on a project of 5,000 assets in 200 folders (offscreen): opening it, changing folder, one
// keystroke of the filter, and painting a screen of grid tiles whose thumbnails are still being decoded (the
// paint must never wait for a decode). Goals: folder change under 50 ms, a keystroke under 16 ms.

#include "editor/assets/AssetBrowserPanel.h"
#include "editor/assets/AssetCollectionView.h"
#include "editor/store/EditorHost.h"
#include "editor/store/EditorStore.h"
#include "editor/theme/theme.h"
#include "shared/types/project.h"

#include <QApplication>
#include <QLineEdit>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace zantu;
using namespace zantu::editor;

// With 5,000 assets dealt out by i % kFolders, each folder directly holds 25 of them.
constexpr int kFolders = 200;
constexpr int kAssets = 5000;

ProjectPtr largeProject() {
    auto project = std::make_shared<ProjectData>();
    project->id = "project_bench";
    project->name = "Bench";
    auto scene = std::make_shared<SceneData>();
    scene->id = "scene_bench";
    scene->name = "Main";
    project->scenes.push_back(scene);
    project->activeSceneId = scene->id;
    std::vector<AssetFolderPtr> folders;
    // Folders 0 to 9 are the roots and are added first, so a parent always stands in the list
    // before its children. For example, folder 37 goes under folder 7.
    for (int i = 0; i < kFolders; ++i) {
        auto folder = std::make_shared<AssetFolder>();
        folder->id = "asset_folder_" + std::to_string(i);
        folder->name = "Folder " + std::to_string(i);
        // Ten top-level folders, each holding nineteen.
        if (i >= 10) {
            folder->parentId = "asset_folder_" + std::to_string(i % 10);
        }
        folders.push_back(folder);
    }
    project->assetFolders = folders;
    for (int i = 0; i < kAssets; ++i) {
        auto asset = std::make_shared<AssetData>();
        asset->id = "asset_" + std::to_string(i);
        // Every third asset is an image. Since 200 is not a multiple of 3, the images spread over
        // all folders: folder 0 gets assets 0, 200, 400, 600 and so on, of which 0 and 600 are
        // images.
        asset->name = "asset " + std::to_string(i) + (i % 3 == 0 ? ".png" : ".json");
        asset->type = i % 3 == 0 ? "image" : "json";
        asset->mimeType = i % 3 == 0 ? "image/png" : "application/json";
        asset->size = 1000 + i;
        asset->folderId = "asset_folder_" + std::to_string(i % kFolders);
        project->assets.push_back(asset);
    }
    return project;
}

// The store is given a plain pointer to the storage, so the storage is declared first: members are
// destroyed in reverse order, and the store goes before what it points to.
struct Fixture {
    MemoryStorage storage;
    std::unique_ptr<EditorStore> store;

    Fixture() {
        EditorStoreOptions options;
        options.storage = &storage;
        store = std::make_unique<EditorStore>(std::move(options));
        store->replaceProject(largeProject());
    }
};

void BM_OpenBrowser(benchmark::State& state) {
    Fixture fixture;
    for (auto _ : state) {
        // The panel is built inside the loop, so its construction and destruction are both timed,
        // while the store and its project are made once outside.
        AssetBrowserPanel panel(*fixture.store);
        panel.resize(1400, 320);
        // Item views normally put their layout off until the event loop runs. None runs here, so
        // the layout is forced and its cost falls inside the measurement.
        panel.collection()->doItemsLayout();
        benchmark::DoNotOptimize(panel.model().rowCount());
    }
}
BENCHMARK(BM_OpenBrowser)->Unit(benchmark::kMillisecond);

void BM_ChangeFolder(benchmark::State& state) {
    Fixture fixture;
    AssetBrowserPanel panel(*fixture.store);
    panel.resize(1400, 320);
    int i = 0;
    for (auto _ : state) {
        // Consecutive iterations ask for different folders, wrapping from 199 to 0, so no step
        // sets the folder that is already current.
        panel.model().setFolder("asset_folder_" + std::to_string(i++ % kFolders));
        panel.collection()->doItemsLayout();
        benchmark::DoNotOptimize(panel.model().rowCount());
    }
}
BENCHMARK(BM_ChangeFolder)->Unit(benchmark::kMillisecond);

void BM_FilterKeystroke(benchmark::State& state) {
    Fixture fixture;
    AssetBrowserPanel panel(*fixture.store);
    panel.resize(1400, 320);
    const QString typed = QStringLiteral("asset 12");
    int length = 0;
    for (auto _ : state) {
        // The length runs from 1 to 8 and then starts again, as 8 % 8 + 1 is 1. The text therefore
        // differs at each step, which matters because QLineEdit signals a change only when its
        // text really changes.
        length = length % typed.size() + 1;
        panel.filterField()->setText(typed.left(length));
        panel.collection()->doItemsLayout();
        benchmark::DoNotOptimize(panel.model().rowCount());
    }
}
BENCHMARK(BM_FilterKeystroke)->Unit(benchmark::kMillisecond);

void BM_PaintScreenOfTiles(benchmark::State& state) {
    Fixture fixture;
    AssetBrowserPanel panel(*fixture.store);
    panel.resize(1400, 320);
    panel.filterField()->setText(QStringLiteral("asset"));
    AssetCollectionView* view = panel.collection();
    view->doItemsLayout();
    // The target takes its size from the viewport after the layout and is reused, which keeps its
    // allocation out of the timing.
    QPixmap target(view->viewport()->size());
    for (auto _ : state) {
        view->viewport()->render(&target);
    }
}
BENCHMARK(BM_PaintScreenOfTiles)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The last argument 0 keeps a platform already set in the environment. This has to come before
    // QApplication, which picks its platform plugin while it is constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    zantu::editor::theme::apply(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
