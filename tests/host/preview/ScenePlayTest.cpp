// Play inside the editor's scene view with the real game session, on a virtual display.
#include "lib/preview/ScenePlaySurface.h"

#include "../testSupport.h"
#include "editor/sceneview/SceneView.h"
#include "editor/sceneview/SceneViewPanel.h"
#include "editor/store/EditorHost.h"
#include "editor/store/EditorStore.h"
#include "engine/core/Scene.h"
#include "shared/types/components/colliders.h"
#include "shared/types/components/rigidbody.h"
#include "shared/types/components/sprite.h"
#include "shared/types/components/transform.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>

namespace zantu::host {
namespace {

// Builds an editor store holding one scene with a ball, and a scene view panel whose play surface
// is the real game's. The ball's id stays the same in the edited scene and in the played one, so a
// test can compare the two.
class ScenePlay : public ::testing::Test {
protected:
    ScenePlay() {
        editor::EditorStoreOptions options;
        // The store keeps a pointer to the storage, which is therefore declared before it and
        // outlives it.
        options.storage = &storage;
        store = std::make_unique<editor::EditorStore>(std::move(options));
        Scene scene(Scene::create("Main"));
        ball = scene.createEntity("Ball")->id;
        scene.updateComponent(ball, createTransform({0, 0}));
        scene.updateComponent(ball, createSpriteRenderer(std::nullopt, {32, 32}));
        // A rigid body with nothing beneath it: the ball starts at the origin and falls as soon as
        // the game runs.
        scene.updateComponent(ball, createRigidbody2D());
        scene.updateComponent(ball, createBoxCollider2D({32, 32}));
        auto project = std::make_shared<ProjectData>();
        project->id = "project_scene_play";
        project->name = "Scene Play";
        // The project receives the serialised scene, and its active scene id is taken from that
        // result.
        project->scenes.push_back(scene.serialize());
        project->activeSceneId = project->scenes[0]->id;
        store->replaceProject(project);
        panel = std::make_unique<editor::SceneViewPanel>(*store, scenePlaySurfaceFactory());
        panel->resize(640, 480);
        panel->show();
    }

    // The panel refers to the store, so it goes first.
    ~ScenePlay() override { panel.reset(); }

    // Serves as the explanation when play does not start; a missing or empty list gives an empty
    // string.
    std::string lastConsoleLine() const {
        const auto& entries = store->getState().consoleEntries;
        return entries && !entries->empty() ? entries->back()->message : std::string();
    }

    // Null while nothing is playing, which is how the test notices a start that failed.
    ScenePlaySurface* surface() const { return dynamic_cast<ScenePlaySurface*>(panel->playSurface()); }

    // Reads the position from the running game's scene, not the editor's. It may be called just
    // while a surface exists, as nothing here checks for null.
    Vector2 playedBall() const {
        return surface()->session().runtime().getScene().findEntity(ball)->component<TransformComponent>()->position;
    }

    editor::MemoryStorage storage;
    std::unique_ptr<editor::EditorStore> store;
    std::unique_ptr<editor::SceneViewPanel> panel;
    std::string ball;
};

TEST_F(ScenePlay, StopBringsBackTheEditorCameraAndTheUnchangedScene) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    editor::SceneView& view = panel->view();
    // An angle delta of 120 is one notch of an ordinary wheel, enough to change the zoom.
    QWheelEvent wheel(QPointF(100, 100), view.mapToGlobal(QPointF(100, 100)), {}, {0, 120}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &wheel);
    const editor::EditorCamera camera = view.camera();
    ASSERT_NE(camera.zoom, 0.85) << "the test starts from a moved camera";
    // Keeps the project pointer itself, so the later comparison is by identity and would notice
    // even a replacement with equal content.
    const ProjectPtr before = store->getState().project;

    store->startPlay();
    ASSERT_NE(surface(), nullptr) << lastConsoleLine();
    EXPECT_FALSE(view.isVisible()) << "the game takes the view's place";
    EXPECT_TRUE(surface()->widget()->isVisible());
    // The ball starts at y = 0, so any other value means that physics has stepped.
    ASSERT_TRUE(test::waitUntil([&] { return playedBall().y != 0; })) << "the ball falls in the game";

    store->pausePlay();
    EXPECT_TRUE(surface()->session().paused());
    // After a pause, the call that started play resumes the session.
    store->startPlay();
    EXPECT_FALSE(surface()->session().paused());

    store->stopPlay();
    EXPECT_EQ(panel->playSurface(), nullptr);
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(store->getState().project, before) << "the game played a copy";
    EXPECT_EQ(store->getState().activeScene()->findEntity(ball)->component<TransformComponent>()->position,
              (Vector2{0, 0}));
    // Position and zoom are compared with the moved camera saved before play, so falling back to
    // the default view would fail here.
    EXPECT_EQ(view.camera().position, camera.position);
    EXPECT_EQ(view.camera().zoom, camera.zoom);

    // The game's own lines reach the console under "Runtime", the last one saying the scene is back.
    const auto& console = *store->getState().consoleEntries;
    // Searches the whole console, since the game's line is followed by others, at least the one
    // about stopping.
    EXPECT_TRUE(std::any_of(console.begin(), console.end(), [](const auto& entry) {
        return entry->source == "Runtime" && entry->message == "Scene Main loaded";
    }));
    EXPECT_EQ(console.back()->message, "Play Mode stopped. Editor scene restored");
}

} // namespace
} // namespace zantu::host
