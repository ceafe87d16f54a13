/*
 * Shows the dialog that collects build options, hands them with the project to a bridge, and
 * reports how the build went. Widgets are created once; after that, changes to the target, folder,
 * build state, error or result are written to members and one refresh redraws the window from
 * them. A build runs asynchronously: a timer repeats the refresh to animate progress, and a
 * numbered callback brings the outcome back. While a build runs, the window refuses to close and
 * the target and folder cannot be changed. Without a bridge the dialog still opens, but building
 * stays disabled.
 */
#include "editor/build/BuildWindow.h"

#include "shared/utils/runtimeViewport.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <array>
#include <exception>
#include <filesystem>

namespace zantu::editor {
namespace {

// The id is the value sent to the bridge and compared in the code; label and detail are display
// text.
struct TargetInfo {
    const char* id;
    const char* label;
    const char* detail;
};

// The Linux target is built by the host itself: a portable folder, like the Windows runner on Windows.
constexpr std::array<TargetInfo, 5> kTargets = {{
    {"web", "Web", "Static HTML + JavaScript"},
    {"windows", "Windows", "Portable .exe + game data"},
    {"macos", "macOS", "Portable .app + game data"},
    {"linux", "Linux", "Portable program + game data (.tar.gz)"},
    {"android", "Android", "Capacitor .apk"},
}};

// An unknown id yields the first entry, web, so a caller gets a valid reference whatever it
// passes. The entries are static, so the reference does not expire.
const TargetInfo& info(const std::string& target) {
    for (const TargetInfo& entry : kTargets) {
        if (target == entry.id) {
            return entry;
        }
    }
    return kTargets[0];
}

bool isDesktop(const std::string& target) {
    return target == "windows" || target == "macos" || target == "linux";
}

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

// The text format is left on automatic, so content with tags such as <h2> is rendered as rich
// text. Text from a project needs escaping before it is mixed with tags. The parent owns the
// label.
QLabel* makeLabel(const QString& content, const char* objectName, QWidget* parent) {
    auto* label = new QLabel(content, parent);
    label->setObjectName(QString::fromUtf8(objectName));
    label->setWordWrap(true);
    return label;
}

// Hands the subtitle label back through the reference so that the caller can fill it. The
// section's layout must stay a vertical box, because callers cast it to that type to append their
// rows.
QFrame* makeSection(const QString& title, QLabel*& subtitle, const char* objectName, QWidget* parent) {
    auto* section = new QFrame(parent);
    section->setObjectName(QString::fromUtf8(objectName));
    section->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(section);
    auto* heading = new QLabel("<b>" + title.toHtmlEscaped() + "</b>", section);
    subtitle = new QLabel(section);
    subtitle->setObjectName(QString::fromUtf8(objectName) + "Subtitle");
    auto* header = new QHBoxLayout;
    header->addWidget(heading);
    header->addStretch();
    header->addWidget(subtitle);
    layout->addLayout(header);
    return section;
}

/// The image of an asset whose `src` is a base64 data URL.
QPixmap assetPixmap(const Json& asset) {
    const std::string src = asset.value("src", std::string());
    // The payload starts after the first comma, and the header before it must name base64. In
    // "data:image/png;base64,AAAA" the comma is at index 21, so decoding starts at 22.
    const std::size_t comma = src.find(',');
    if (!src.starts_with("data:") || comma == std::string::npos ||
        src.substr(0, comma).find(";base64") == std::string::npos) {
        return {};
    }
    QPixmap pixmap;
    // Bytes that are no readable picture leave the pixmap null, which the preview shows as blank.
    pixmap.loadFromData(QByteArray::fromBase64(QByteArray::fromStdString(src.substr(comma + 1))));
    return pixmap;
}

} // namespace

// This order is the order of the buttons. Each id must also be in the table above, or its button
// would get the web label and detail.
const std::vector<std::string>& BuildWindow::targets() {
    static const std::vector<std::string> all = {"web", "windows", "macos", "linux", "android"};
    return all;
}

// The target is set before the layout is built, and the layout before the first refresh, which
// uses nearly all of its widgets. The ticker is created stopped; it runs during a build.
BuildWindow::BuildWindow(BuildEditorContext& editor, BuildBridge* bridge, QWidget* parent)
    : QDialog(parent), m_editor(editor), m_bridge(bridge) {
    setModal(true);
    setWindowTitle(QStringLiteral("Build Project"));
    setObjectName(QStringLiteral("buildWindow"));
    // The host's own desktop target is the one it builds itself, with nothing else to install.
    m_target = hostTarget();
    m_ticker = new QTimer(this);
    m_ticker->setInterval(125);
    connect(m_ticker, &QTimer::timeout, this, &BuildWindow::refresh);
    buildLayout();
    refresh();
}

BuildWindow::~BuildWindow() = default;

// Translates the bridge's platform name into a target id: win32 becomes windows and darwin becomes
// macos. Any other name, and a missing bridge, count as linux.
std::string BuildWindow::hostTarget() const {
    const std::string platform = m_bridge != nullptr ? m_bridge->platform() : std::string("linux");
    if (platform == "win32") {
        return "windows";
    }
    if (platform == "darwin") {
        return "macos";
    }
    return "linux";
}

// Web and Android pass on every host; a desktop target passes on its own system alone. On a Linux
// host, macos gives "Portable macOS builds must be created on macOS", as one argument fills both
// places.
std::optional<QString> BuildWindow::unavailableReason(const std::string& target) const {
    if (!isDesktop(target) || target == hostTarget()) {
        return std::nullopt;
    }
    // The host refuses these: a portable desktop game is assembled from the program that builds it.
    const QString label = QString::fromUtf8(info(target).label);
    return QStringLiteral("Portable %1 builds must be created on %1").arg(label);
}

// A missing or non-text name gives an empty string rather than an error, so it can be used
// directly in messages and as a placeholder.
std::string BuildWindow::projectName() const {
    const Json project = m_editor.project();
    return project.is_object() && project.contains("name") && project["name"].is_string()
               ? project["name"].get<std::string>()
               : std::string();
}

// Returns a cell holding the button and, for a desktop target other than the host, a tag below it.
// The button is also recorded in a list, through which refresh later sets its checked and enabled
// state.
QWidget* BuildWindow::makeTargetButton(const std::string& target) {
    const TargetInfo& entry = info(target);
    auto* button = new QToolButton(this);
    button->setObjectName(text("target-" + target));
    button->setProperty("buildTarget", true);
    button->setCheckable(true);
    // Exclusivity is handled by refresh, which checks the button matching the target and unchecks
    // the others. That also restores the mark when the selected button is clicked again, since a
    // click on a checkable button toggles it first.
    button->setAutoExclusive(false);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIcon(style()->standardIcon(isDesktop(target) ? QStyle::SP_ComputerIcon : QStyle::SP_DriveNetIcon));
    button->setText(QString::fromUtf8(entry.label) + "\n" + QString::fromUtf8(entry.detail));
    button->setAccessibleName(QString::fromUtf8(entry.label));
    if (const std::optional<QString> reason = unavailableReason(target)) {
        button->setToolTip(*reason);
    }
    connect(button, &QToolButton::clicked, this, [this, target] { selectTarget(target); });
    m_targetButtons.emplace_back(target, button);

    auto* cell = new QWidget(this);
    auto* layout = new QVBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button);
    if (isDesktop(target) && target != hostTarget()) {
        auto* tag = makeLabel(QStringLiteral("HOST"), "hostTag", cell);
        // The shared name given here is replaced at once by one for this target, so that each tag
        // can be found by name.
        tag->setObjectName(text("hostTag-" + target));
        tag->setProperty("hostTag", true);
        tag->setToolTip(
            unavailableReason(target).value_or(QStringLiteral("Best built on its target operating system")));
        tag->setAlignment(Qt::AlignCenter);
        layout->addWidget(tag);
    }
    return cell;
}

// Creates the widgets from top to bottom; the order of the blocks is the order on screen. Labels
// made with empty text get their content in refresh, which also decides what is visible. Runs
// once, from the constructor, and takes the icon list and the initial sizes from the project as it
// is at that moment.
void BuildWindow::buildLayout() {
    const Json project = m_editor.project();
    const Json settings = project.value("settings", Json::object());
    auto* layout = new QVBoxLayout(this);

    // Header
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->addWidget(makeLabel(QStringLiteral("EXPORT PIPELINE"), "kicker", this));
    titles->addWidget(makeLabel(QStringLiteral("<h2>Build Project</h2>"), "title", this));
    header->addLayout(titles);
    header->addStretch();
    m_closeButton = new QToolButton(this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setText(QStringLiteral("×"));
    m_closeButton->setToolTip(QStringLiteral("Close build window"));
    m_closeButton->setAccessibleName(QStringLiteral("Close build window"));
    // Both close buttons go through reject, so the guard against closing during a build covers
    // them.
    connect(m_closeButton, &QToolButton::clicked, this, &BuildWindow::reject);
    header->addWidget(m_closeButton, 0, Qt::AlignTop);
    layout->addLayout(header);

    // Platform
    const QString hostLabel = QString::fromUtf8(info(hostTarget()).label);
    auto* platformHeader = new QHBoxLayout;
    platformHeader->addWidget(makeLabel(QStringLiteral("<b>Platform</b>"), "platformTitle", this));
    platformHeader->addStretch();
    QLabel* platformNote = makeLabel(hostLabel + " uses the bundled portable runner", "platformNote", this);
    platformNote->setWordWrap(false);
    platformHeader->addWidget(platformNote);
    layout->addLayout(platformHeader);
    auto* targetsRow = new QHBoxLayout;
    for (const std::string& target : targets()) {
        targetsRow->addWidget(makeTargetButton(target), 0, Qt::AlignTop);
    }
    layout->addLayout(targetsRow);

    // Starting scene
    auto* sceneRow = new QHBoxLayout;
    m_sceneIcon = new QLabel(this);
    m_sceneIcon->setObjectName(QStringLiteral("sceneIcon"));
    m_sceneLine = makeLabel(QString(), "sceneLine", this);
    // Rich text is set explicitly because refresh puts the escaped scene name between bold tags.
    m_sceneLine->setTextFormat(Qt::RichText);
    sceneRow->addWidget(m_sceneIcon, 0, Qt::AlignTop);
    sceneRow->addWidget(m_sceneLine, 1);
    layout->addLayout(sceneRow);

    // App
    m_appSection = makeSection(QStringLiteral("App"), m_appSubtitle, "appSection", this);
    auto* app = static_cast<QVBoxLayout*>(m_appSection->layout());
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("App name"), m_appSection));
    m_appName = new QLineEdit(m_appSection);
    m_appName->setObjectName(QStringLiteral("appName"));
    // The project name is a hint, not a value: if the field is left empty, the request carries an
    // empty app name.
    m_appName->setPlaceholderText(text(projectName()));
    nameRow->addWidget(m_appName, 1);
    app->addLayout(nameRow);
    m_orientationRow = new QWidget(m_appSection);
    auto* orientationLayout = new QHBoxLayout(m_orientationRow);
    orientationLayout->setContentsMargins(0, 0, 0, 0);
    orientationLayout->addWidget(new QLabel(QStringLiteral("Orientation"), m_orientationRow));
    m_orientation = new QComboBox(m_orientationRow);
    m_orientation->setObjectName(QStringLiteral("orientation"));
    // The second argument is the value the request carries; the first is display text and can be
    // reworded freely.
    m_orientation->addItem(QStringLiteral("Auto (follow device rotation)"), QStringLiteral("auto"));
    m_orientation->addItem(QStringLiteral("Portrait"), QStringLiteral("portrait"));
    m_orientation->addItem(QStringLiteral("Landscape"), QStringLiteral("landscape"));
    orientationLayout->addWidget(m_orientation, 1);
    app->addWidget(m_orientationRow);
    m_runnerIconNote =
        makeLabel(QStringLiteral("The build uses Zantu's own runner icon and needs no compiler, no script "
                                 "runtime and no desktop build tools on this machine."),
                  "runnerIconNote", m_appSection);
    app->addWidget(m_runnerIconNote);
    m_iconRow = new QWidget(m_appSection);
    auto* iconLayout = new QHBoxLayout(m_iconRow);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    iconLayout->addWidget(new QLabel(QStringLiteral("App icon"), m_iconRow));
    m_icon = new QComboBox(m_iconRow);
    m_icon->setObjectName(QStringLiteral("appIcon"));
    // The invalid variant marks the default icon. It becomes a null icon id in the request and a
    // blank preview.
    m_icon->addItem(QStringLiteral("Zantu default icon"), QVariant());
    for (const Json& asset : project.value("assets", Json::array())) {
        // Entries without a text id are skipped, since the id is what identifies the chosen icon.
        // An asset without a name is listed under its id.
        if (asset.is_object() && asset.value("type", Json()) == "image" && asset.value("id", Json()).is_string()) {
            const std::string id = asset["id"].get<std::string>();
            m_icon->addItem(text(asset.value("name", id)), text(id));
        }
    }
    // Connected after the list is filled: adding the first item changes the current index, and the
    // handler would then use the preview label before it exists.
    connect(m_icon, &QComboBox::currentIndexChanged, this, &BuildWindow::refreshIconPreview);
    iconLayout->addWidget(m_icon, 1);
    m_iconPreview = new QLabel(m_iconRow);
    m_iconPreview->setObjectName(QStringLiteral("iconPreview"));
    m_iconPreview->setFixedSize(48, 48);
    iconLayout->addWidget(m_iconPreview);
    app->addWidget(m_iconRow);
    m_iconNote = makeLabel(QString(), "iconNote", m_appSection);
    app->addWidget(m_iconNote);
    layout->addWidget(m_appSection);

    // Game window
    QLabel* windowSubtitle = nullptr;
    m_windowSection = makeSection(QStringLiteral("Game window"), windowSubtitle, "windowSection", this);
    windowSubtitle->setText(QStringLiteral("Initial viewport"));
    auto* window = static_cast<QVBoxLayout*>(m_windowSection->layout());
    auto* sizeRow = new QHBoxLayout;
    // The range is set before the value, because a spin box clamps to its current range and the
    // default maximum of 99 would cut 1280 down. A setting outside the range is moved to the
    // nearest limit.
    const auto spin = [this](const char* name, int minimum, const Json& value, int fallback) {
        auto* box = new QSpinBox(m_windowSection);
        box->setObjectName(QString::fromUtf8(name));
        // The same sizes the build service accepts: a window and a texture can have them.
        box->setRange(minimum, kMaxViewportSide);
        // A fractional setting loses its fraction, so 799.9 becomes 799; a setting that is no
        // number gives way to the fallback.
        box->setValue(value.is_number() ? static_cast<int>(value.get<double>()) : fallback);
        return box;
    };
    m_width = spin("width", kMinViewportWidth, settings.value("width", Json()), 1280);
    m_height = spin("height", kMinViewportHeight, settings.value("height", Json()), 720);
    sizeRow->addWidget(new QLabel(QStringLiteral("Width"), m_windowSection));
    sizeRow->addWidget(m_width);
    sizeRow->addWidget(new QLabel(QStringLiteral("×"), m_windowSection));
    sizeRow->addWidget(new QLabel(QStringLiteral("Height"), m_windowSection));
    sizeRow->addWidget(m_height);
    window->addLayout(sizeRow);
    m_fullscreen = new QCheckBox(QStringLiteral(" Fullscreen"), m_windowSection);
    m_fullscreen->setObjectName(QStringLiteral("fullscreen"));
    m_resizable = new QCheckBox(QStringLiteral(" Resizable window"), m_windowSection);
    m_resizable->setObjectName(QStringLiteral("resizable"));
    m_resizable->setChecked(true);
    window->addWidget(m_fullscreen);
    window->addWidget(m_resizable);
    layout->addWidget(m_windowSection);

    // Output
    QLabel* outputSubtitle = nullptr;
    auto* outputSection = makeSection(QStringLiteral("Output"), outputSubtitle, "outputSection", this);
    outputSubtitle->setText(QStringLiteral("Managed build directory"));
    auto* output = static_cast<QVBoxLayout*>(outputSection->layout());
    m_folderButton = new QPushButton(outputSection);
    m_folderButton->setObjectName(QStringLiteral("folderButton"));
    m_folderButton->setIcon(style()->standardIcon(QStyle::SP_DirIcon));
    connect(m_folderButton, &QPushButton::clicked, this, &BuildWindow::chooseFolder);
    output->addWidget(m_folderButton);
    m_outputNote = makeLabel(QString(), "outputNote", outputSection);
    output->addWidget(m_outputNote);
    layout->addWidget(outputSection);

    // Warnings, progress, error and result
    m_warning = makeLabel(QString(), "warning", this);
    m_progress = makeLabel(QString(), "progress", this);
    m_errorBox = makeLabel(QString(), "errorBox", this);
    // Selectable, so that the message can be copied out of the dialog.
    m_errorBox->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_resultBox = makeLabel(QString(), "resultBox", this);
    m_resultBox->setTextInteractionFlags(Qt::TextSelectableByMouse);
    for (QLabel* label : {m_warning, m_progress, m_errorBox, m_resultBox}) {
        layout->addWidget(label);
    }
    auto* after = new QHBoxLayout;
    m_openFolder = new QPushButton(style()->standardIcon(QStyle::SP_DirOpenIcon), QStringLiteral("Open Folder"), this);
    m_openFolder->setObjectName(QStringLiteral("openFolderButton"));
    // The path is looked up when the button is clicked, so it belongs to the latest result rather
    // than to the time the button was made.
    connect(m_openFolder, &QPushButton::clicked, this,
            [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(resultPath()))); });
    m_runGame = new QPushButton(style()->standardIcon(QStyle::SP_MediaPlay), QStringLiteral("Run Game"), this);
    m_runGame->setObjectName(QStringLiteral("runGameButton"));
    // The game is started detached, so it is not tied to the life of the editor. Its own folder
    // becomes the working directory, and a failed start is reported in the console because the
    // dialog has no place for it.
    connect(m_runGame, &QPushButton::clicked, this, [this] {
        const QString program = QString::fromStdString(builtProgram());
        if (!QProcess::startDetached(program, {}, QFileInfo(program).absolutePath())) {
            m_editor.addConsole("error", "The built game could not be started: " + builtProgram(), "Builder");
        }
    });
    after->addWidget(m_openFolder);
    after->addWidget(m_runGame);
    after->addStretch(1);
    layout->addLayout(after);

    // Footer
    auto* footer = new QHBoxLayout;
    m_footerNote = makeLabel(QString(), "footerNote", this);
    footer->addWidget(m_footerNote, 1);
    m_closeFooter = new QPushButton(QStringLiteral("Close"), this);
    m_closeFooter->setObjectName(QStringLiteral("closeFooter"));
    connect(m_closeFooter, &QPushButton::clicked, this, &BuildWindow::reject);
    m_buildButton = new QPushButton(QStringLiteral("Build"), this);
    m_buildButton->setObjectName(QStringLiteral("buildButton"));
    // As the default button, it is also triggered by Enter in the dialog.
    m_buildButton->setDefault(true);
    connect(m_buildButton, &QPushButton::clicked, this, &BuildWindow::build);
    footer->addWidget(m_closeFooter);
    footer->addWidget(m_buildButton);
    layout->addLayout(footer);
    // The list was filled before its signal was connected, so the first preview has to be
    // requested here.
    refreshIconPreview();
}

// Goes through the table, so an unknown id selects web. Requests during a build, or for a target
// this host cannot build, leave the selection as it was.
void BuildWindow::selectTarget(const std::string& target) {
    if (m_building || unavailableReason(info(target).id)) {
        return;
    }
    m_target = info(target).id;
    refresh();
}

// Stores the folder without looking at the disk; build creates it if necessary and reports a
// failure.
void BuildWindow::setOutputDirectory(const std::string& folder) {
    m_outputDirectory = folder;
    refresh();
}

void BuildWindow::chooseFolder() {
    if (m_bridge == nullptr || m_building) {
        return;
    }
    // The answer may come after the dialog is gone, so the callback holds a guarded pointer that
    // then reads as null.
    QPointer<BuildWindow> window(this);
    m_bridge->selectBuildDirectory([window](std::optional<std::string> folder) {
        // The build state is tested again because a build may have started while the chooser was
        // open. No folder in the answer keeps the current one.
        if (window && folder && !window->m_building) {
            window->setOutputDirectory(*folder);
        }
    });
}

// Reads the widgets at the moment of the call. Values are included for every target even when
// their controls are hidden, so an Android request still carries the window size and a web request
// the orientation.
Json BuildWindow::options() const {
    const QVariant icon = m_icon->currentData();
    return Json{{"target", m_target},
                {"outputDirectory", m_outputDirectory},
                {"width", m_width->value()},
                {"height", m_height->value()},
                {"fullscreen", m_fullscreen->isChecked()},
                {"resizable", m_resizable->isChecked()},
                {"appName", m_appName->text().toStdString()},
                {"orientation", m_orientation->currentData().toString().toStdString()},
                {"iconAssetId", icon.isValid() ? Json(icon.toString().toStdString()) : Json()}};
}

// Finds the chosen asset in the current project by id. If it is no longer there, or its picture
// cannot be decoded, the preview is cleared instead of keeping the previous one.
void BuildWindow::refreshIconPreview() {
    const QVariant id = m_icon->currentData();
    QPixmap pixmap;
    if (id.isValid()) {
        for (const Json& asset : m_editor.project().value("assets", Json::array())) {
            if (asset.is_object() && asset.value("id", Json()) == id.toString().toStdString()) {
                pixmap = assetPixmap(asset);
                break;
            }
        }
    }
    // Scaling keeps the proportions within the 48 pixel square: a 96 × 48 picture is shown as 48 ×
    // 24.
    m_iconPreview->setPixmap(pixmap.isNull() ? QPixmap()
                                             : pixmap.scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Rebuilds the visible state from the members and the editor, and changes none of the members
// itself. It can therefore be called after any change, and the ticker calls it eight times a
// second during a build, so slow work does not belong here.
void BuildWindow::refresh() {
    const std::string host = hostTarget();
    // True when the selected target is the one the host assembles from its own runner. The icon
    // choice, notes and progress text below depend on it.
    const bool portable = m_target == host;
    const QString label = QString::fromUtf8(info(m_target).label);

    for (const auto& [target, button] : m_targetButtons) {
        button->setChecked(target == m_target);
        // Buttons of targets this host cannot build stay disabled between builds too, with the
        // tooltip giving the reason.
        button->setEnabled(!m_building && !unavailableReason(target));
    }
    m_closeButton->setEnabled(!m_building);
    m_closeFooter->setEnabled(!m_building);

    // The scene is asked for on each refresh, but switching tabs elsewhere does not cause one by
    // itself.
    const auto scene = m_editor.activeSceneName();
    m_sceneIcon->setPixmap(
        style()->standardIcon(scene ? QStyle::SP_DialogApplyButton : QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    m_sceneLine->setText(
        "Starting scene: " +
        (scene ? "<b>" + text(*scene).toHtmlEscaped() + "</b>"
               : QStringLiteral("none — select a scene tab in the editor first")) +
        " · this is whichever scene tab is currently open in the editor. Switch tabs before building to change it.");

    // Web builds hide this section, and Android builds hide the window section further down.
    // Hidden fields keep what was entered, so going back to another target shows it again.
    m_appSection->setVisible(m_target != "web");
    m_appSubtitle->setText(m_target == "android" ? QStringLiteral("Name, orientation & icon")
                           : portable            ? QStringLiteral("Portable runner name")
                                                 : QStringLiteral("Name & icon"));
    m_orientationRow->setVisible(m_target == "android");
    m_runnerIconNote->setVisible(portable);
    m_iconRow->setVisible(!portable);
    m_iconNote->setVisible(!portable);
    m_iconNote->setText(m_target == "android"
                            ? QStringLiteral("Square PNG images work best. Android builds always run fullscreen at the "
                                             "device’s native resolution; window settings below are ignored.")
                            : QStringLiteral("Square PNG images work best."));
    m_windowSection->setVisible(m_target != "android");

    m_folderButton->setText(!m_outputDirectory.empty() ? text(m_outputDirectory)
                            : m_bridge != nullptr      ? QStringLiteral("Choose a folder…")
                                                       : QStringLiteral("Desktop editor required"));
    m_folderButton->setEnabled(m_bridge != nullptr && !m_building);
    QString outputNote = QStringLiteral(" Existing Zantu builds are replaced safely; unrelated folders are never "
                                        "overwritten.");
    if (m_bridge != nullptr && portable) {
        outputNote += " Creates a portable folder containing the game executable and its game data directory.";
    }
    m_outputNote->setText(outputNote);

    QString warning;
    if (isDesktop(m_target) && !portable) {
        warning = "Cross-platform packaging depends on host tooling. For release builds, package " + label +
                  " on that operating system or CI.";
    } else if (m_target == "android") {
        warning = QStringLiteral("Android packaging requires the Android SDK and JDK 21. Newer Java releases may not "
                                 "yet be compatible with Gradle. The first build also needs network access.");
    }
    m_warning->setText(warning);
    m_warning->setVisible(!warning.isEmpty());

    if (m_building) {
        static constexpr std::array<const char*, 4> spinner = {"◐", "◓", "◑", "◒"};
        const qint64 elapsed = m_clock.elapsed();
        // The first matching case wins. The named Windows and macOS cases come before the general
        // portable one, which leaves that one for a Linux host.
        QString step = m_target == "windows" ? QStringLiteral("Assembling the portable Windows game")
                       : m_target == "macos" ? QStringLiteral("Assembling the portable macOS app")
                       : portable            ? "Assembling the portable " + label + " game"
                       : m_target == "android"
                           ? QStringLiteral("Compiling the Android APK… First builds can take several minutes.")
                           : "Compiling the " + text(m_target) + " package… First builds can take several minutes.";
        // The frame follows from the elapsed time, one step per ticker interval. At 1300 ms, 1300
        // / 125 is 10 and 10 modulo 4 is 2, so the third sign appears with "1s elapsed".
        m_progress->setText(QString::fromUtf8(spinner[static_cast<std::size_t>(elapsed / 125) % spinner.size()]) + " " +
                            step + " " + QString::number(elapsed / 1000) + "s elapsed.");
    }
    m_progress->setVisible(m_building);

    m_errorBox->setText(text(m_error));
    m_errorBox->setVisible(!m_error.empty());
    if (m_result) {
        // A missing or non-numeric count is shown as 0 assets, so an incomplete answer still
        // produces a readable line.
        const Json count = m_result->value("includedAssetCount", Json(0));
        const long long assets = count.is_number() ? count.get<long long>() : 0;
        const Json path = m_result->value("outputPath", Json(""));
        // A path that is not text is shown in its JSON form here, whereas the Open Folder button
        // stays hidden for it.
        m_resultBox->setText("Build complete: " + text(path.is_string() ? path.get<std::string>() : path.dump()) +
                             " · " + QString::number(assets) + (assets == 1 ? " asset" : " assets"));
    }
    m_resultBox->setVisible(m_result.has_value());
    m_openFolder->setVisible(m_result.has_value() && !resultPath().empty());
    // Shown just when the result names a program this machine can start. The check looks at the
    // file on disk, but not on every tick, because the result is cleared when a build begins.
    m_runGame->setVisible(m_result.has_value() && !builtProgram().empty());

    m_footerNote->setText(isDesktop(m_target) ? QStringLiteral("The portable runner opens directly in Game Mode.")
                                              : QStringLiteral("Editor UI is not loaded by game exports."));
    m_buildButton->setText(m_building ? QStringLiteral("◐ Building…") : QStringLiteral("Build"));
    m_buildButton->setEnabled(m_bridge != nullptr && !m_building);
}

// Checks what the build needs, from cheapest to the one that touches the disk; each failure sets
// the error text, refreshes and stops. Then the build state is set, and the request goes to the
// bridge, whose callback ends the build.
void BuildWindow::build() {
    if (m_building) {
        return;
    }
    if (m_bridge == nullptr) {
        m_error = "Open the desktop editor to build files on disk.";
        refresh();
        return;
    }
    if (m_outputDirectory.empty()) {
        m_error = "Choose an output directory before building.";
        refresh();
        return;
    }
    // A folder typed or chosen that does not exist yet is made, as the folder dialog would have.
    std::error_code folderError;
    // Missing parent folders are created too, and a folder that already exists is no error.
    // Failures come back in the error code instead of as an exception.
    std::filesystem::create_directories(std::filesystem::path(m_outputDirectory), folderError);
    if (folderError) {
        m_error = "Could not create the output folder " + m_outputDirectory + ": " + folderError.message();
        refresh();
        return;
    }
    // The clock and the building flag are set before the refresh below, which reads both to draw
    // the progress line. The old result and error are cleared so that they do not appear beside
    // it.
    m_clock.start();
    m_building = true;
    m_result.reset();
    m_error.clear();
    m_editor.addConsole("info", "Building " + projectName() + " for " + m_target + "…", "Builder");
    Json request{{"project", m_editor.project()}, {"options", options()}};
    // Each build gets its own number, which its callback carries. If build 1 answered while build
    // 2 was running, the numbers would differ and the answer would be ignored.
    const int number = ++m_buildNumber;
    QPointer<BuildWindow> window(this);
    // Started before the request is handed over: if the answer came back at once, finishing would
    // stop the ticker, and a start after that would leave it running.
    m_ticker->start();
    refresh();
    m_bridge->buildProject(std::move(request), [window, number](std::optional<Json> result, std::string error) {
        // The build must still be running as well, so a second answer for the same build has no
        // effect.
        if (window && window->m_building && window->m_buildNumber == number) {
            window->finishBuild(std::move(result), std::move(error));
        }
    });
}

// Ends the build on either outcome. The building flag is cleared before the refresh, so that the
// controls become usable again, and the signal comes last, so that listeners see the final state.
void BuildWindow::finishBuild(std::optional<Json> result, std::string error) {
    m_ticker->stop();
    // A result decides for success, and an error text that came with it is dropped. Without a
    // result, an empty error becomes a general message, since the error box is hidden when its
    // text is empty.
    if (result) {
        m_result = std::move(result);
        const Json path = m_result->value("outputPath", Json(""));
        m_editor.addConsole(
            "info", m_target + " build completed: " + (path.is_string() ? path.get<std::string>() : path.dump()),
            "Builder");
    } else {
        m_error = error.empty() ? std::string("Build failed") : std::move(error);
        m_editor.addConsole("error", m_error, "Builder");
    }
    m_building = false;
    refresh();
    emit buildFinished();
}

// Empty when there is no result or its path is not text; refresh uses that to hide the folder
// button.
std::string BuildWindow::resultPath() const {
    const Json path = m_result ? m_result->value("outputPath", Json()) : Json();
    return path.is_string() ? path.get<std::string>() : std::string();
}

// Returns the program to start, or an empty string when any check fails: the result must be for
// this host's target, its artifact list must begin with a text path, and that path must be an
// executable file now.
std::string BuildWindow::builtProgram() const {
    // The host's own portable game lists its program first; other targets have nothing this machine runs.
    if (!m_result || m_result->value("target", Json()) != Json(hostTarget())) {
        return {};
    }
    const Json artifacts = m_result->value("artifactPaths", Json::array());
    if (!artifacts.is_array() || artifacts.empty() || !artifacts.front().is_string()) {
        return {};
    }
    const std::string program = artifacts.front().get<std::string>();
    return QFileInfo(QString::fromStdString(program)).isExecutable() ? program : std::string();
}

// Escape in a dialog arrives here as well as the two close buttons, so one test keeps the window
// open until the build has finished.
void BuildWindow::reject() {
    if (m_building) {
        return;
    }
    QDialog::reject();
}

// The title bar's close button sends this event, so the same rule is applied here. Ignoring the
// event keeps the window open.
void BuildWindow::closeEvent(QCloseEvent* event) {
    if (m_building) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace zantu::editor
