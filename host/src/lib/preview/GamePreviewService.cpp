#include "lib/preview/GamePreviewService.h"

#include "lib/preview/GamePreviewWindow.h"
#include "lib/preview/previewLayout.h"

#include <QThread>
#include <QWidget>

#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <stdexcept>

namespace zantu::host {
namespace {

constexpr const char* kNotOpen = "Game Preview is not open";
constexpr const char* kNoProject = "No project is available for Game Preview";
constexpr const char* kWindowTimedOut = "The Game Preview window could not be opened: the editor did not respond";
constexpr std::chrono::seconds kWindowWait{30};

/// The host windows' background: red 15, green 18, blue 16.
const QColor kWindowBackground(15, 18, 16);

} // namespace

GamePreviewService::GamePreviewService(DesktopState& state, HostEvents& events, HostWindows& windows,
                                       ProjectCheck check)
    : m_state(state), m_events(events), m_windows(windows), m_check(std::move(check)),
      m_context(std::make_unique<QObject>()) {
    m_factory = [](HostCommands& commands, HostEvents& hostEvents) -> QWidget* {
        return new GamePreviewWindow(commands, hostEvents);
    };
}

GamePreviewService::~GamePreviewService() {
    delete m_window.data();
}

void GamePreviewService::setWindowFactory(WindowFactory factory) {
    m_factory = std::move(factory);
}

void GamePreviewService::registerCommands(HostCommands& commands) {
    m_commands = &commands;
    commands.setHandler("open_game_preview", [this](Json arguments) { return open(std::move(arguments["project"])); });
    commands.setHandler("get_game_preview_project", [this](Json) {
        auto project = m_state.withLock([](DesktopStateFields& fields) { return fields.previewProject; });
        if (!project) {
            throw std::runtime_error(kNoProject);
        }
        return std::move(*project);
    });
    commands.setHandler("set_game_preview_paused", [this](Json arguments) {
        setPaused(arguments["paused"].get<bool>());
        return Json();
    });
    commands.setHandler("set_game_preview_touch_controls", [this](Json arguments) {
        setTouchControls(arguments["visible"].get<bool>());
        return Json();
    });
    commands.setHandler("get_game_preview_touch_controls", [this](Json) {
        return Json(m_state.withLock([](DesktopStateFields& fields) { return fields.previewTouchControls; }));
    });
    commands.setHandler("close_game_preview", [this](Json) {
        close();
        return Json();
    });
}

Json GamePreviewService::open(Json project) {
    m_check(project);
    const WindowSize size = previewWindowSize(project);
    const std::string title = previewWindowTitle(project);
    m_state.withLock([&project](DesktopStateFields& fields) { fields.previewProject = std::move(project); });
    auto windowWork = [this, size, title] {
        openWindow(size.width, size.height, title);
        m_events.emitTo(kMainWindowLabel, events::kPreviewState, {{"state", "playing"}});
    };
    if (QThread::currentThread() == m_context->thread()) {
        windowWork();
    } else {
        // The window is made on the main thread; the command answers once it exists, or with the reason it
        // could not be made, so the editor hears of a failure. The main thread never waits for the pool, so
        // waiting here cannot deadlock; the wait is still bounded, for a main thread busy ending the program.
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> opened = done->get_future();
        QMetaObject::invokeMethod(
            m_context.get(),
            [windowWork, done] {
                try {
                    windowWork();
                    done->set_value();
                } catch (...) {
                    done->set_exception(std::current_exception());
                }
            },
            Qt::QueuedConnection);
        if (opened.wait_for(kWindowWait) != std::future_status::ready) {
            throw std::runtime_error(kWindowTimedOut);
        }
        try {
            opened.get();
        } catch (const std::future_error&) {
            throw std::runtime_error(kWindowTimedOut); // the main thread dropped the work while closing
        }
    }
    return Json();
}

void GamePreviewService::openWindow(int width, int height, const std::string& title) {
    QWidget* window = m_windows.find(kGamePreviewWindowLabel);
    // A preview window is only ever hidden by closing it; closed a moment ago, it waits for its deletion and
    // counts as gone.
    if (window != nullptr && !window->isVisible()) {
        window->deleteLater();
        window = nullptr;
    }
    if (window == nullptr) {
        if (m_commands == nullptr || !m_factory) {
            throw std::logic_error("The Game Preview window cannot be made before its commands are installed.");
        }
        window = m_factory(*m_commands, m_events);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(QString::fromStdString(title));
        window->setMinimumSize(kPreviewMinimumSize.width, kPreviewMinimumSize.height);
        window->resize(width, height);
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, kWindowBackground);
        window->setPalette(palette);
        window->setAutoFillBackground(true);
        m_windows.add(kGamePreviewWindowLabel, window);
        m_window = window;
        window->show();
        window->raise();
        window->activateWindow();
        return;
    }
    // The window keeps the title it was made with; the game in it starts again with the new project.
    window->resize(width, height);
    m_events.emitToAll(events::kPreviewReload, Json());
    window->show();
    if (window->isMinimized()) {
        window->showNormal();
    }
    window->raise();
    window->activateWindow();
}

void GamePreviewService::setPaused(bool paused) {
    if (m_windows.find(kGamePreviewWindowLabel) == nullptr) {
        throw std::runtime_error(kNotOpen);
    }
    m_events.emitToAll(events::kPreviewControl, {{"paused", paused}});
    m_events.emitTo(kMainWindowLabel, events::kPreviewState, {{"state", paused ? "paused" : "playing"}});
}

void GamePreviewService::setTouchControls(bool visible) {
    m_state.withLock([visible](DesktopStateFields& fields) { fields.previewTouchControls = visible; });
    if (m_windows.find(kGamePreviewWindowLabel) != nullptr) {
        m_events.emitToAll(events::kPreviewTouchControls, {{"visible", visible}});
    }
}

void GamePreviewService::close() {
    if (QWidget* window = m_windows.find(kGamePreviewWindowLabel)) {
        // Deleted on close; its end reports "closed".
        window->close();
        return;
    }
    m_events.emitTo(kMainWindowLabel, events::kPreviewState, {{"state", "closed"}});
}

} // namespace zantu::host
