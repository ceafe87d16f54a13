#pragma once

#include "editor/sceneview/PlaySurface.h"
#include "editor/store/EditorStore.h"
#include "editor/store/StoreSelectors.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QStackedLayout;

namespace zantu::editor {

class SceneView;

/// The scene view's dock content: the scene view while editing and, in Play Mode without the desktop program,
/// the game in its place. Play starts a game on a play surface over the project as it stands; Pause and
/// Resume freeze and continue it; Stop drops the game and shows the scene view again, whose camera and scene
/// nothing in the game touched. With the desktop program the game plays in the Game Preview window and the
/// store stays in editing, so this panel keeps showing the scene view.
class SceneViewPanel final : public QWidget {
public:
    /// Without a factory Play leaves the scene view in place and says that the game cannot run here.
    SceneViewPanel(EditorStore& store, PlaySurfaceFactory playSurfaces, QWidget* parent = nullptr);
    ~SceneViewPanel() override;

    SceneView& view() { return *m_view; }
    /// The running game's surface, or null while editing.
    PlaySurface* playSurface() const { return m_surface.get(); }
    /// With the desktop bridge: receives the touch-controls preview flag whenever it or the Game Preview's state
    /// changes, for the Game Preview window (the panel itself never plays then).
    void setPreviewTouchControlsForwarder(std::function<void(bool visible)> forward);

    /// The line over the game at the top left ("Game   Simulation running"); empty while editing.
    QString gameText() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void followPlayMode(PlayMode mode);
    void startGame();
    void endGame();
    void showGameTexts();

    EditorStore& m_store;
    PlaySurfaceFactory m_playSurfaces;
    QStackedLayout* m_stack = nullptr;
    SceneView* m_view = nullptr;
    std::unique_ptr<PlaySurface> m_surface;
    QLabel* m_gameLine = nullptr;
    QLabel* m_gameHint = nullptr;
    ScopedSubscription m_playSubscription;
    ScopedSubscription m_touchSubscription;
    std::function<void(bool visible)> m_forwardTouchControls;
};

} // namespace zantu::editor
