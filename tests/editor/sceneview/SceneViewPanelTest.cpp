// The scene view's panel following Play, Pause and Stop with a stand-in game surface.
#include "editor/sceneview/SceneViewPanel.h"

#include "../panelTestSupport.h"
#include "editor/sceneview/SceneView.h"
#include "shared/types/components/transform.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <stdexcept>

namespace zantu::editor {
namespace {

/// What the stand-in surfaces saw.
struct SurfaceLog {
    // Kept as a pointer so that a test can check for the very same project object, not just an
    // equal one.
    ProjectPtr project;
    std::vector<std::string> calls;
    // Raised in the surface's constructor and lowered in its destructor, so zero means that no
    // game is left running.
    int alive = 0;
};

// Writes what it is told into a log owned by the fixture, because Stop destroys the surface and
// the test still has to read the calls afterwards.
class FakeSurface final : public PlaySurface {
public:
    FakeSurface(SurfaceLog& log, const PlaySurfaceSetup& setup) : m_log(log) {
        m_log.project = setup.project;
        ++m_log.alive;
        m_widget->setObjectName(QStringLiteral("fakeGame"));
        m_widget->setFocusPolicy(Qt::StrongFocus);
    }
    // The surface owns its widget. A QWidget leaves its parent when deleted, so this works inside
    // a panel as long as the surface goes first; a parent destroyed earlier would already have
    // deleted the widget.
    ~FakeSurface() override {
        --m_log.alive;
        delete m_widget;
    }
    QWidget* widget() override { return m_widget; }
    void setPaused(bool paused) override { m_log.calls.push_back(paused ? "pause" : "resume"); }
    void setTouchControlsPreview(bool visible) override { m_log.calls.push_back(visible ? "touch on" : "touch off"); }

private:
    SurfaceLog& m_log;
    QWidget* m_widget = new QWidget();
};

class SceneViewPanelTest : public testing::PanelTest {
protected:
    void SetUp() override {
        Scene scene(Scene::create("Main"));
        player = scene.createEntity("Player")->id;
        scene.updateComponent(player, createTransform({0, 80}));
        open(scene);
    }

    // The factory is taken by value and moved into the panel, so one case's factory can be passed
    // in without being used up. A failed ASSERT here ends this helper but not the test that called
    // it.
    void show(PlaySurfaceFactory factory) {
        panel = std::make_unique<SceneViewPanel>(*store, std::move(factory));
        panel->resize(640, 480);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }

    PlaySurfaceFactory fakes() {
        return [this](const PlaySurfaceSetup& setup) { return std::make_unique<FakeSurface>(log, setup); };
    }

    // Gives an empty string both when the console list has not been created and when it has no
    // entries.
    std::string lastConsoleLine() const {
        const auto& entries = store->getState().consoleEntries;
        return entries && !entries->empty() ? entries->back()->message : std::string();
    }

    // The panel has to go first: log is declared after it and would otherwise be destroyed
    // earlier, while a surface still alive writes to it in its destructor.
    void TearDown() override { panel.reset(); }

    std::unique_ptr<SceneViewPanel> panel;
    SurfaceLog log;
    std::string player;
};

TEST_F(SceneViewPanelTest, PlayShowsTheGameAndStopBringsBackTheSameCameraAndScene) {
    show(fakes());
    SceneView& view = panel->view();
    // One notch of zooming out, away from the middle of the view, moves the camera off its default
    // position and zoom. Without that, a camera reset by Stop would look the same as one that was
    // kept.
    QWheelEvent wheel(QPointF(100, 100), view.mapToGlobal(QPointF(100, 100)), {}, {0, -120}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &wheel);
    const EditorCamera camera = view.camera();
    const ProjectPtr project = store->getState().project;
    const ScenePtr scene = store->getState().activeScene();

    // Set before Play, so the new surface has to be told the current flag when it starts, not just
    // when the flag changes.
    store->setPreviewTouchControls(true);
    store->startPlay();
    ASSERT_EQ(log.alive, 1);
    EXPECT_EQ(log.project, project) << "the game starts from the project as it stands";
    EXPECT_FALSE(view.isVisible());
    EXPECT_TRUE(panel->playSurface()->widget()->isVisible());
    EXPECT_EQ(log.calls, std::vector<std::string>{"touch on"});

    EXPECT_EQ(panel->gameText(), "Game   Simulation running");
    store->pausePlay();
    EXPECT_EQ(panel->gameText(), "Game   Simulation paused");
    // Play after Pause resumes the running game. A fresh surface would have logged a second "touch
    // on", since the flag is still set at this point.
    store->startPlay();
    store->setPreviewTouchControls(false);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"touch on", "pause", "resume", "touch off"}));

    store->stopPlay();
    EXPECT_EQ(log.alive, 0);
    EXPECT_EQ(panel->gameText(), "");
    EXPECT_EQ(panel->playSurface(), nullptr);
    EXPECT_TRUE(view.isVisible());
    // These compare pointers: Play and Stop leave the same project and scene objects in the store,
    // not rebuilt copies.
    EXPECT_EQ(store->getState().project, project);
    EXPECT_EQ(store->getState().activeScene(), scene);
    EXPECT_EQ(view.camera().position, camera.position);
    EXPECT_EQ(view.camera().zoom, camera.zoom);

    store->startPlay(); // a second run starts a fresh game
    EXPECT_EQ(log.alive, 1);
    store->stopPlay();
    EXPECT_EQ(log.alive, 0);
}

TEST_F(SceneViewPanelTest, TheGamePreviewWindowPlayingLeavesTheSceneViewEditing) {
    show(fakes());
    std::vector<bool> forwarded;
    panel->setPreviewTouchControlsForwarder([&](bool visible) { forwarded.push_back(visible); });
    store->setDesktopPlayMode("playing");
    store->setPreviewTouchControls(true);
    store->setDesktopPlayMode("paused");
    EXPECT_EQ(log.alive, 0);
    EXPECT_TRUE(panel->view().isVisible());
    // The flag was switched on once but true arrives twice, so the panel also sends the value
    // again without a change to it. A forwarder must accept repeats.
    EXPECT_EQ(forwarded, (std::vector<bool>{false, true, true})) << "the flag follows the Game Preview";
}

TEST_F(SceneViewPanelTest, AGameThatCannotStartIsReportedAndStopReturnsToEditing) {
    // Three ways to end up without a surface: the factory throws, there is no factory, or it
    // returns null. The store is shared by the cases, and their messages differ so that an old
    // console line cannot satisfy a later case.
    struct Case {
        const char* name;
        PlaySurfaceFactory factory;
        std::string message;
    };
    const std::vector<Case> cases{
        {"throws",
         [](const PlaySurfaceSetup&) -> std::unique_ptr<PlaySurface> {
             // The exception's text reaches the console word for word.
             throw std::runtime_error("The project has no scenes");
         },
         "The project has no scenes"},
        {"no factory", {}, "Play Mode needs the game player, which this build of the editor does not have"},
        {"no surface", [](const PlaySurfaceSetup&) { return std::unique_ptr<PlaySurface>(); },
         "Play Mode failed to start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(c.factory);
        store->startPlay();
        EXPECT_EQ(panel->playSurface(), nullptr);
        EXPECT_EQ(lastConsoleLine(), c.message);
        EXPECT_TRUE(panel->view().isVisible());
        // A failed start is reported but not rolled back. The store stays in Playing until
        // stopPlay, though the scene view is already showing.
        EXPECT_EQ(store->getState().playMode, PlayMode::Playing);
        store->stopPlay();
        EXPECT_TRUE(panel->view().isVisible());
        // Dropped before the next case because show builds the new panel before its assignment
        // destroys the old one, and both would then follow the same store.
        panel.reset();
    }
}

} // namespace
} // namespace zantu::editor
