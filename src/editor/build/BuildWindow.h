#pragma once

#include "shared/utils/json.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;
class QToolButton;
class QWidget;

namespace zantu::editor {

/// The desktop host as the build window sees it. Without one (the editor started without the desktop host) the
/// window can show its options but not build. Answers arrive later on the UI thread, never inside the call, and
/// the build itself runs off the UI thread.
class BuildBridge {
public:
    /// A build's outcome: the BuildResult, or nothing and the host's error text.
    using BuildReply = std::function<void(std::optional<Json> result, std::string error)>;

    virtual ~BuildBridge() = default;
    /// The host's operating system: "linux", "win32" or "darwin".
    virtual std::string platform() const = 0;
    /// Asks the user for an output folder ("Choose build output directory", folders may be created); `done` gets
    /// nothing when cancelled.
    virtual void selectBuildDirectory(std::function<void(std::optional<std::string> folder)> done) = 0;
    /// Runs one build request {project, options}.
    virtual void buildProject(Json request, BuildReply done) = 0;
};

/// What the build window reads from and tells the editor.
class BuildEditorContext {
public:
    virtual ~BuildEditorContext() = default;
    /// The project exactly as the editor holds it, unsaved changes included.
    virtual Json project() const = 0;
    /// The name of the scene whose tab is open, or nothing when none is.
    virtual std::optional<std::string> activeSceneName() const = 0;
    /// Adds a console entry; level is "info" or "error".
    virtual void addConsole(const std::string& level, const std::string& message, const std::string& source) = 0;
};

/// The modal build window: collects the build options for one target, lets the user pick an output folder,
/// sends one build request through the bridge and shows progress, the result or the error.
///
/// The build runs in the host off the UI thread; the window stays responsive, counts the elapsed seconds, and
/// cannot be closed until the build has finished. Options hidden for a target keep their values and are still sent.
class BuildWindow : public QDialog {
    Q_OBJECT
public:
    /// `bridge` may be null. Both must outlive the window.
    BuildWindow(BuildEditorContext& editor, BuildBridge* bridge, QWidget* parent = nullptr);
    ~BuildWindow() override;

    /// The targets in display order: web, windows, macos, linux, android.
    static const std::vector<std::string>& targets();

    /// The options the Build button sends (with `outputDirectory` set to the chosen folder, or empty).
    Json options() const;
    /// The chosen target.
    const std::string& target() const { return m_target; }
    /// Chooses a target, as a press on its button does.
    void selectTarget(const std::string& target);
    /// Sets the output folder as if the user had picked it.
    void setOutputDirectory(const std::string& folder);
    /// Whether a build is running.
    bool isBuilding() const { return m_building; }
    /// The last error text shown, or empty.
    const std::string& lastError() const { return m_error; }

    /// Starts a build (the Build button).
    void build();

    /// Refuses to close while a build runs.
    void reject() override;

signals:
    /// A build ended, successfully or not.
    void buildFinished();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildLayout();
    QWidget* makeTargetButton(const std::string& target);
    void chooseFolder();
    void refresh();
    void refreshIconPreview();
    void finishBuild(std::optional<Json> result, std::string error);
    std::string hostTarget() const;
    std::string projectName() const;
    /// Why this host cannot build a target (shown on its disabled button), or nothing when it can.
    std::optional<QString> unavailableReason(const std::string& target) const;
    /// The last result's output folder, or empty.
    std::string resultPath() const;
    /// The program of the last result when it is this host's own portable game, or empty.
    std::string builtProgram() const;

    BuildEditorContext& m_editor;
    BuildBridge* m_bridge;

    // Options
    std::string m_target;
    std::string m_outputDirectory;

    // State
    bool m_building = false;
    std::optional<Json> m_result;
    std::string m_error;
    QElapsedTimer m_clock;
    QTimer* m_ticker = nullptr;
    // Tells a late answer which build it belongs to; a window closed meanwhile ignores it.
    int m_buildNumber = 0;

    // Widgets
    std::vector<std::pair<std::string, QToolButton*>> m_targetButtons;
    QToolButton* m_closeButton = nullptr;
    QLabel* m_sceneIcon = nullptr;
    QLabel* m_sceneLine = nullptr;
    QFrame* m_appSection = nullptr;
    QLabel* m_appSubtitle = nullptr;
    QLineEdit* m_appName = nullptr;
    QWidget* m_orientationRow = nullptr;
    QComboBox* m_orientation = nullptr;
    QLabel* m_runnerIconNote = nullptr;
    QWidget* m_iconRow = nullptr;
    QComboBox* m_icon = nullptr;
    QLabel* m_iconPreview = nullptr;
    QLabel* m_iconNote = nullptr;
    QFrame* m_windowSection = nullptr;
    QSpinBox* m_width = nullptr;
    QSpinBox* m_height = nullptr;
    QCheckBox* m_fullscreen = nullptr;
    QCheckBox* m_resizable = nullptr;
    QPushButton* m_folderButton = nullptr;
    QLabel* m_outputNote = nullptr;
    QLabel* m_warning = nullptr;
    QLabel* m_progress = nullptr;
    QLabel* m_errorBox = nullptr;
    QLabel* m_resultBox = nullptr;
    QPushButton* m_openFolder = nullptr;
    QPushButton* m_runGame = nullptr;
    QLabel* m_footerNote = nullptr;
    QPushButton* m_closeFooter = nullptr;
    QPushButton* m_buildButton = nullptr;
};

} // namespace zantu::editor
