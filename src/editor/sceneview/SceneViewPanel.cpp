/*
 * Keeps one stacked area in step with the store's play mode, showing the scene view while editing
 * and a game surface while playing. Each mode change goes through followPlayMode, which starts,
 * pauses, resumes or ends the game and then refreshes the two text labels over it. Whether
 * m_surface is set decides what happens: it turns Playing into a start or a resume and decides
 * whether the labels show. A failed start leaves it null, so the scene view stays up and the
 * reason goes to the console.
 */
#include "editor/sceneview/SceneViewPanel.h"

#include "editor/sceneview/SceneView.h"

#include <QLabel>
#include <QStackedLayout>

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

namespace zantu::editor {
namespace {

constexpr const char* kConsoleSource = "Play Mode";

} // namespace

SceneViewPanel::SceneViewPanel(EditorStore& store, PlaySurfaceFactory playSurfaces, QWidget* parent)
    : QWidget(parent), m_store(store), m_playSurfaces(std::move(playSurfaces)) {
    setObjectName(QStringLiteral("sceneViewPanel"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_view = new SceneView(store, this);
    m_stack->addWidget(m_view);
    setFocusProxy(m_view);
    // The labels are children of the panel but not in the stack, so showGameTexts places them by
    // hand. Being transparent to the mouse, they let clicks through to the game below.
    const auto label = [this](const char* name, const QString& text) {
        auto* made = new QLabel(text, this);
        made->setObjectName(QString::fromLatin1(name));
        made->setAttribute(Qt::WA_TransparentForMouseEvents);
        made->setStyleSheet(QStringLiteral("color: #c8d2cc; background: rgba(16, 20, 24, 170); padding: 3px 7px;"
                                           "border-radius: 4px;"));
        made->hide();
        return made;
    };
    m_gameLine = label("playModeLine", QString());
    m_gameHint = label("playModeHint", QStringLiteral("A / D or arrows to move / Space to jump"));

    m_playSubscription = ScopedSubscription(subscribeSelector(
        m_store, [](const EditorState& s) { return s.playMode; },
        [this](PlayMode mode, PlayMode) { followPlayMode(mode); }));
    // Both values are selected although the callback reads just the first, so a change of
    // desktopPlayMode sends the flag to the forwarder again.
    m_touchSubscription = ScopedSubscription(subscribeSelector(
        m_store, [](const EditorState& s) { return std::make_tuple(s.previewTouchControls, s.desktopPlayMode); },
        [this](const auto& now, const auto&) {
            const bool visible = std::get<0>(now);
            if (m_surface) {
                m_surface->setTouchControlsPreview(visible);
            }
            if (m_forwardTouchControls) {
                m_forwardTouchControls(visible);
            }
        }));
    // Applies the mode the store already has, so a panel built during Play starts its game at
    // once.
    followPlayMode(m_store.getState().playMode);
}

SceneViewPanel::~SceneViewPanel() {
    // Subscriptions go first, so nothing that happens while the surface is torn down can call back
    // into the panel.
    m_playSubscription = ScopedSubscription();
    m_touchSubscription = ScopedSubscription();
    m_surface.reset();
}

void SceneViewPanel::setPreviewTouchControlsForwarder(std::function<void(bool visible)> forward) {
    m_forwardTouchControls = std::move(forward);
}

QString SceneViewPanel::gameText() const {
    // isVisibleTo looks at the label relative to the panel, so the text is reported even when the
    // panel itself is not on screen.
    return m_gameLine->isVisibleTo(this) ? m_gameLine->text() : QString();
}

void SceneViewPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    showGameTexts();
}

void SceneViewPanel::showGameTexts() {
    const PlayMode mode = m_store.getState().playMode;
    const bool shown = m_surface != nullptr;
    m_gameLine->setVisible(shown);
    m_gameHint->setVisible(shown);
    if (!shown) {
        return;
    }
    m_gameLine->setText(mode == PlayMode::Paused ? QStringLiteral("Game   Simulation paused")
                                                 : QStringLiteral("Game   Simulation running"));
    m_gameLine->adjustSize();
    m_gameHint->adjustSize();
    m_gameLine->move(8, 8);
    // Eight pixels above the bottom edge: a height of 400 and a hint of 24 give 368. The lower
    // bound of 0 keeps the hint's top inside a panel shorter than that.
    m_gameHint->move(8, std::max(0, height() - m_gameHint->height() - 8));
    // The game widget joins the panel after the labels were made and would otherwise cover them.
    m_gameLine->raise();
    m_gameHint->raise();
}

void SceneViewPanel::followPlayMode(PlayMode mode) {
    switch (mode) {
    case PlayMode::Editing:
        endGame();
        break;
    case PlayMode::Playing:
        if (!m_surface) {
            startGame();
        } else {
            m_surface->setPaused(false);
            m_surface->widget()->setFocus(Qt::OtherFocusReason);
        }
        break;
    case PlayMode::Paused:
        if (m_surface) {
            m_surface->setPaused(true);
        }
        break;
    }
    // Comes after the switch because the texts depend on whether a surface exists now.
    showGameTexts();
}

void SceneViewPanel::startGame() {
    // A game that cannot start leaves Play Mode on with the reason in the console; Stop returns to editing.
    const auto fail = [this](const std::string& message) {
        m_store.addConsole(ConsoleLevel::Error, message.empty() ? "Play Mode failed to start" : message,
                           kConsoleSource);
    };
    if (!m_playSurfaces) {
        fail("Play Mode needs the game player, which this build of the editor does not have");
        return;
    }
    PlaySurfaceSetup setup;
    setup.project = m_store.getState().project;
    // The callbacks capture the store and not the panel, so they hold no pointer to the panel.
    EditorStore* store = &m_store;
    setup.log = [store](ConsoleLevel level, const std::string& message, const std::optional<ConsoleLocation>& at) {
        store->addConsole(level, message, at ? at->file + ':' + std::to_string(at->line) : std::string("Runtime"), at);
    };
    setup.animatorDebug = [store](std::shared_ptr<const AnimatorDebugMap> states) {
        // States that arrive once the store is back in editing are dropped.
        if (store->getState().playMode != PlayMode::Editing) {
            store->setAnimatorDebug(std::move(states));
        }
    };
    try {
        if (!setup.project) {
            throw std::runtime_error("No project is open");
        }
        m_surface = m_playSurfaces(setup);
    } catch (const std::exception& error) {
        m_surface.reset();
        fail(error.what());
        return;
    }
    if (!m_surface) {
        // An empty message makes fail use its general text.
        fail({});
        return;
    }
    // followPlayMode starts a game for Playing alone, so Paused here means that the store changed
    // while the surface was being made.
    if (m_store.getState().playMode == PlayMode::Paused) {
        m_surface->setPaused(true);
    }
    // The touch subscription passes on later changes; a new surface needs the present value.
    m_surface->setTouchControlsPreview(m_store.getState().previewTouchControls);
    QWidget* game = m_surface->widget();
    m_stack->addWidget(game);
    m_stack->setCurrentWidget(game);
    setFocusProxy(game);
    game->setFocus(Qt::OtherFocusReason);
}

void SceneViewPanel::endGame() {
    if (!m_surface) {
        m_stack->setCurrentWidget(m_view);
        return;
    }
    // Read before the widget leaves the stack and the surface is dropped. The scene view then
    // takes focus only if the game had it, so stopping from another panel does not pull focus
    // away.
    const bool hadFocus = m_surface->widget()->hasFocus();
    m_stack->removeWidget(m_surface->widget());
    m_surface.reset();
    m_stack->setCurrentWidget(m_view);
    setFocusProxy(m_view);
    if (hadFocus) {
        m_view->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace zantu::editor
