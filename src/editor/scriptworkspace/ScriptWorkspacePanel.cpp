/*
 * Shows the open scripts as tabs around one code editor, with a toolbar, a problem list and a
 * status bar. User actions go to the script store, and its change notice runs refresh(), which
 * redraws the widgets from the state. Language requests send the project's scripts, drafts
 * included, to the language service, and the answers are posted back to the panel before they
 * touch widgets or the store. Changed drafts start a delayed problem check, whose results go into
 * the store and come back through the same refresh. Script files are matched by the name
 * "scripts/" plus the asset name throughout.
 */
#include "editor/scriptworkspace/ScriptWorkspacePanel.h"

#include "editor/scriptworkspace/CodeEditor.h"
#include "editor/scriptworkspace/workspaceSupport.h"
#include "scripts/language/ScriptLanguageService.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace zantu::editor {
namespace {

/// How long typing must pause before the open scripts are checked again.
constexpr int kProblemDelayMs = 250;

// Adds a plain "s" unless the count is exactly one: 1 gives "1 problem", 0 gives "0 problems".
QString plural(std::size_t count, const char* word) {
    return QStringLiteral("%1 %2%3").arg(count).arg(QLatin1String(word)).arg(count == 1 ? "" : "s");
}

QLabel* statusLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("scriptStatusItem"));
    return label;
}

} // namespace

// Builds the widgets first, then wires them, then subscribes and draws the current state. The
// order matters because refresh() uses the tabs, editor, labels and timer without checking that
// they exist.
ScriptWorkspacePanel::ScriptWorkspacePanel(EditorStore& editor, ScriptEditorStore& scripts, QWidget* parent)
    : QWidget(parent), m_store(editor), m_scripts(scripts) {
    setObjectName(QStringLiteral("scriptWorkspace"));
    // A QWidget subclass needs this attribute to paint a background given by a style sheet.
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Tabs, one per open script, and the reopen button.
    auto* tabRow = new QWidget(this);
    tabRow->setObjectName(QStringLiteral("scriptTabRow"));
    tabRow->setAttribute(Qt::WA_StyledBackground);
    auto* tabLayout = new QHBoxLayout(tabRow);
    tabLayout->setContentsMargins(4, 0, 4, 0);
    m_tabs = new QTabBar(tabRow);
    m_tabs->setObjectName(QStringLiteral("scriptTabs"));
    m_tabs->setDocumentMode(true);
    m_tabs->setTabsClosable(true);
    m_tabs->setMovable(true);
    m_tabs->setExpanding(false);
    m_tabs->setElideMode(Qt::ElideRight);
    // QTabBar has no signal for a middle click, so eventFilter() watches for it.
    m_tabs->installEventFilter(this);
    tabLayout->addWidget(m_tabs, 1);
    m_reopen = new QToolButton(tabRow);
    m_reopen->setText(QStringLiteral("↺"));
    m_reopen->setToolTip(QStringLiteral("Reopen recently closed script"));
    m_reopen->setAccessibleName(QStringLiteral("Reopen recently closed script"));
    m_reopen->setAutoRaise(true);
    tabLayout->addWidget(m_reopen);
    auto* create = new QToolButton(tabRow);
    create->setText(QStringLiteral("+"));
    create->setToolTip(QStringLiteral("Create TypeScript Script"));
    create->setAccessibleName(QStringLiteral("Create TypeScript Script"));
    create->setAutoRaise(true);
    tabLayout->addWidget(create);
    // The callback is looked up at the click, so it may be set after the panel is built.
    connect(create, &QToolButton::clicked, this, [this] {
        if (onCreateScript) {
            onCreateScript();
        }
    });
    layout->addWidget(tabRow);

    // The toolbar.
    auto* toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("scriptToolbar"));
    toolbar->setAttribute(Qt::WA_StyledBackground);
    auto* toolLayout = new QHBoxLayout(toolbar);
    toolLayout->setContentsMargins(8, 4, 8, 4);
    m_scene = new QPushButton(QStringLiteral(" Scene"), toolbar);
    m_scene->setToolTip(QStringLiteral("Show the scene view"));
    m_path = new QLabel(toolbar);
    m_path->setObjectName(QStringLiteral("scriptPath"));
    m_save = new QPushButton(QStringLiteral(" Save "), toolbar);
    m_save->setObjectName(QStringLiteral("scriptSave"));
    m_save->setToolTip(QStringLiteral("Save and compile the script (Ctrl+S)"));
    toolLayout->addWidget(m_scene);
    toolLayout->addSpacing(8);
    toolLayout->addWidget(m_path, 1);
    toolLayout->addWidget(m_save);
    layout->addWidget(toolbar);

    m_editor = new CodeEditor(this);
    layout->addWidget(m_editor, 1);

    // Problems of every open script.
    m_problemsTitle = new QLabel(this);
    m_problemsTitle->setObjectName(QStringLiteral("scriptProblemsTitle"));
    m_problemsTitle->setContentsMargins(10, 4, 10, 4);
    layout->addWidget(m_problemsTitle);
    m_problemList = new QListWidget(this);
    m_problemList->setObjectName(QStringLiteral("scriptProblems"));
    m_problemList->setAccessibleName(QStringLiteral("Problems"));
    m_problemList->setMaximumHeight(120);
    m_problemList->setUniformItemSizes(true);
    layout->addWidget(m_problemList);

    auto* status = new QWidget(this);
    status->setObjectName(QStringLiteral("scriptStatusBar"));
    status->setAttribute(Qt::WA_StyledBackground);
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(10, 2, 10, 2);
    statusLayout->setSpacing(16);
    statusLayout->addWidget(statusLabel(QStringLiteral("TypeScript"), status));
    m_statusProblems = statusLabel(QString(), status);
    statusLayout->addWidget(m_statusProblems);
    statusLayout->addStretch(1);
    for (const char* hint : {"F12 Definition", "⇧F12 References", "F2 Rename"}) {
        statusLayout->addWidget(statusLabel(QString::fromUtf8(hint), status));
    }
    statusLayout->addWidget(statusLabel(QStringLiteral("UTF-8"), status));
    statusLayout->addWidget(statusLabel(QStringLiteral("Spaces: 4"), status));
    m_statusKeys = statusLabel(QStringLiteral("Standard keys"), status);
    statusLayout->addWidget(m_statusKeys);
    layout->addWidget(status);

    setStyleSheet(
        QStringLiteral("#scriptTabRow, #scriptToolbar, #scriptStatusBar { background: #151a17; }"
                       "#scriptToolbar { border-bottom: 1px solid #2a332d; }"
                       "#scriptStatusBar QLabel { color: #8a968e; font-size: 11px; }"
                       "#scriptPath { color: #8a968e; }"
                       "#scriptProblemsTitle { color: #dce2de; background: #151a17; border-top: 1px solid #2a332d; "
                       "font-weight: 600; }"
                       "#scriptProblems { background: #101411; border: none; }"
                       "#scriptTabs::tab { padding: 5px 10px; }"));

    // Each start() begins the single-shot wait again. With draft changes at 0, 100 and 200 ms, the
    // check runs once, at about 450 ms.
    m_problemTimer = new QTimer(this);
    m_problemTimer->setSingleShot(true);
    m_problemTimer->setInterval(kProblemDelayMs);
    connect(m_problemTimer, &QTimer::timeout, this, [this] { requestProblems(); });

    // The editor reports text to the store rather than to the tabs or labels; those follow when
    // the store notifies the panel.
    m_editor->onTextEdited = [this](const std::string& assetId, std::string text) {
        m_scripts.updateDraft(assetId, std::move(text));
    };
    // Index -1 means the bar has no current tab. refreshTabs() blocks this signal, so redrawing
    // the bar isn't taken for the user choosing a script.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0 && static_cast<std::size_t>(index) < m_tabIds.size()) {
            m_scripts.openScript(m_tabIds[static_cast<std::size_t>(index)]);
        }
    });
    connect(m_tabs, &QTabBar::tabCloseRequested, this, [this](int index) {
        if (index >= 0 && static_cast<std::size_t>(index) < m_tabIds.size()) {
            // Passes a copy of the id: closing changes the store, and the refresh that follows can
            // replace m_tabIds during the call.
            m_scripts.closeScript(std::string(m_tabIds[static_cast<std::size_t>(index)]));
        }
    });
    connect(m_tabs, &QTabBar::tabMoved, this, [this](int from, int to) {
        // The bar has moved the tab already; keep our ids in its order, then tell the store.
        const auto f = static_cast<std::size_t>(from);
        const auto t = static_cast<std::size_t>(to);
        if (f < m_tabIds.size() && t < m_tabIds.size()) {
            std::string moved = m_tabIds[f];
            // `to` is the tab's final place, so it is right once the old entry is gone. Moving 0
            // to 2 in A, B, C first leaves B, C and then gives B, C, A.
            m_tabIds.erase(m_tabIds.begin() + from);
            m_tabIds.insert(m_tabIds.begin() + to, moved);
            // Told last, so that m_tabIds already has the new order when the store notifies;
            // refreshTabs() then finds equal lists and needn't rebuild the bar under the user's
            // drag.
            m_scripts.reorderTabs(f, t);
        }
    });
    connect(m_reopen, &QToolButton::clicked, this, [this] { m_scripts.reopenClosedScript(); });
    connect(m_scene, &QPushButton::clicked, this, [this] { m_scripts.showScene(); });
    connect(m_save, &QPushButton::clicked, this, [this] { m_scripts.saveScript(); });
    // The row carries the asset id, line and column in three data roles, written by
    // refreshProblems(). Both places must use the same roles in the same order.
    connect(m_problemList, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        m_scripts.navigateTo(item->data(Qt::UserRole).toString().toStdString(), item->data(Qt::UserRole + 1).toInt(),
                             item->data(Qt::UserRole + 2).toInt());
    });
    // Passes a single click on as an activation, so it opens the problem like Enter or a double
    // click.
    connect(m_problemList, &QListWidget::itemClicked, m_problemList, &QListWidget::itemActivated);
    auto* reopen = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+T")), this);
    // Window-wide, so the shortcut doesn't depend on the editor or another part of the panel
    // having the focus.
    reopen->setContext(Qt::WindowShortcut);
    connect(reopen, &QShortcut::activated, this, [this] { m_scripts.reopenClosedScript(); });

    m_subscription = m_scripts.subscribe([this](const ScriptEditorState& state) { refresh(state); });
    // A save changes the script's source, which clears its unsaved marks.
    m_projectSubscription = ScopedSubscription(subscribeSelector(
        m_store, [](const EditorState& state) { return state.project; },
        [this](const ProjectPtr&, const ProjectPtr&) { refresh(m_scripts.state()); }));
    // Draws the state that was there before the panel subscribed.
    refresh(m_scripts.state());
}

// Clears the shared flag that the delayed jump in followNavigation() checks, and ends the store
// subscription so that it can't call refresh() on a destroyed panel.
ScriptWorkspacePanel::~ScriptWorkspacePanel() {
    *m_alive = false;
    if (m_subscription) {
        m_subscription();
    }
}

// Null is allowed: it removes the editor's language hooks and no check is made. With a service,
// the scripts already open are checked at once instead of waiting for an edit.
void ScriptWorkspacePanel::setLanguageService(scripts::ScriptLanguageService* service) {
    m_language = service;
    connectLanguage();
    requestProblems();
}

// Covers the project's scripts, open or not, so the service can follow names from one script to
// another. A draft wins over the saved source, and a script with neither gives empty text.
std::vector<scripts::ScriptSource> ScriptWorkspacePanel::currentSources() const {
    std::vector<scripts::ScriptSource> sources;
    const ProjectPtr project = m_store.getState().project;
    if (!project) {
        return sources;
    }
    for (const AssetPtr& asset : project->assets) {
        if (asset->type == "script") {
            const auto text = m_scripts.draft(asset->id);
            sources.push_back({"scripts/" + asset->name,
                               text ? *text : (asset->sourceText ? asset->sourceText->str() : std::string())});
        }
    }
    return sources;
}

// A place outside the project's scripts matches no asset and nothing happens.
void ScriptWorkspacePanel::openPlace(const scripts::ScriptPlace& place) {
    const ProjectPtr project = m_store.getState().project;
    if (!project) {
        return;
    }
    for (const AssetPtr& asset : project->assets) {
        if (asset->type == "script" && "scripts/" + asset->name == place.file) {
            m_scripts.navigateTo(asset->id, place.line + 1, place.character + 1);
            return;
        }
    }
}

// Each edit holds the complete new text of one script, not a change to part of it. Edits for files
// that aren't scripts of the project are skipped.
void ScriptWorkspacePanel::applyEdits(const std::vector<scripts::ScriptSource>& edits) {
    const ProjectPtr project = m_store.getState().project;
    if (!project) {
        return;
    }
    // Every changed script becomes an open, unsaved tab, so the user sees and saves what the rename did.
    const std::optional<std::string> active = m_scripts.state().activeAssetId;
    for (const scripts::ScriptSource& edit : edits) {
        for (const AssetPtr& asset : project->assets) {
            if (asset->type == "script" && "scripts/" + asset->name == edit.name) {
                m_scripts.openScript(asset->id);
                m_scripts.updateDraft(asset->id, edit.text);
            }
        }
    }
    // Opening the changed scripts moves the user away from the one they were in. The id was copied
    // before the loop, so this leads back to it.
    if (active) {
        m_scripts.openScript(*active);
    }
}

// Gives the editor its language functions, which share one path: take the current sources and the
// cursor, ask the service, and use postTo() to bring the answer back before acting on it. Without
// a service the functions are cleared.
void ScriptWorkspacePanel::connectLanguage() {
    if (!m_language) {
        m_editor->language = {};
        return;
    }
    scripts::ScriptLanguageService* service = m_language;
    // Works out the file at the time of each request, so the functions stay right when another tab
    // becomes active and needn't be connected again.
    const auto activeFile = [this] {
        const auto& active = m_scripts.state().activeAssetId;
        return active ? "scripts/" + m_scripts.scriptName(*active) : std::string();
    };
    m_editor->language.completions = [this, service, activeFile](int line, int character) {
        service->completions(currentSources(), {activeFile(), line, character},
                             [this](std::vector<scripts::ScriptCompletion> entries) {
                                 QStringList names;
                                 for (const scripts::ScriptCompletion& entry : entries) {
                                     names << QString::fromStdString(entry.name);
                                 }
                                 postTo(this, [this, names] { m_editor->showCompletions(names); });
                             });
    };
    // When several definitions are found, the first one is opened; an empty answer does nothing.
    m_editor->language.definition = [this, service, activeFile](int line, int character) {
        service->definition(currentSources(), {activeFile(), line, character},
                            [this](std::vector<scripts::ScriptPlace> places) {
                                postTo(this, [this, places] {
                                    if (!places.empty()) {
                                        openPlace(places.front());
                                    }
                                });
                            });
    };
    m_editor->language.references = [this, service, activeFile](int line, int character) {
        service->references(
            currentSources(), {activeFile(), line, character}, [this](std::vector<scripts::ScriptPlace> places) {
                postTo(this, [this, places] {
                    // A menu of the uses at the cursor; choosing one opens it.
                    QMenu menu(this);
                    for (const scripts::ScriptPlace& place : places) {
                        // Keeps places whose file starts with "scripts/", since openPlace() can
                        // open nothing else.
                        if (place.file.rfind("scripts/", 0) != 0) {
                            continue;
                        }
                        // Shown counted from 1 like the editor's lines, while the place itself
                        // keeps the service's count from 0 for openPlace().
                        QAction* action = menu.addAction(
                            QStringLiteral("%1:%2").arg(QString::fromStdString(place.file)).arg(place.line + 1));
                        connect(action, &QAction::triggered, this, [this, place] { openPlace(place); });
                    }
                    if (!menu.isEmpty()) {
                        // Scintilla gives the cursor as a document position, which is turned into
                        // a point in the viewport and then on the screen. The cursor is read when
                        // the answer arrives, so the menu appears where it is now.
                        const long position = m_editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
                        const int x = static_cast<int>(
                            m_editor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, position));
                        const int y = static_cast<int>(
                            m_editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, position));
                        menu.exec(m_editor->viewport()->mapToGlobal(QPoint(x, y + 20)));
                    }
                });
            });
    };
    // Asks for the name before the service is called. Cancel and a name of nothing but spaces both
    // end here, and spaces around a real name are cut off.
    m_editor->language.rename = [this, service, activeFile](int line, int character) {
        bool accepted = false;
        const QString newName = QInputDialog::getText(this, QStringLiteral("Rename Symbol"), QStringLiteral("New name"),
                                                      QLineEdit::Normal, m_editor->wordAtCursor(), &accepted)
                                    .trimmed();
        if (!accepted || newName.isEmpty()) {
            return;
        }
        // The sources are collected after the dialog closes, so they hold the drafts as they are
        // at that moment.
        service->rename(currentSources(), {activeFile(), line, character}, newName.toStdString(),
                        [this](std::vector<scripts::ScriptSource> edits, std::string error) {
                            postTo(this, [this, edits = std::move(edits), error = std::move(error)] {
                                // A failed rename is reported in the console and none of its edits
                                // are applied.
                                if (!error.empty()) {
                                    m_store.addConsole(ConsoleLevel::Warning, error,
                                                       std::string(ScriptEditorStore::kConsoleSource));
                                    return;
                                }
                                applyEdits(edits);
                            });
                        });
    };
    m_editor->language.quickInfo = [this, service, activeFile](int line, int character, QPoint at) {
        service->quickInfo(currentSources(), {activeFile(), line, character}, [this, at](std::string text) {
            postTo(this, [this, at, text] {
                // The answer comes later than the hover that asked for it; if the mouse has left
                // the editor by then, no tooltip appears.
                if (!text.empty() && m_editor->underMouse()) {
                    QToolTip::showText(at, QString::fromStdString(text), m_editor);
                }
            });
        });
    };
}

// The dot marks unsaved text: a script called Player.ts reads "TS  Player.ts" when saved and gains
// "  ●" when changed. refreshTabs() compares this text to see whether a tab needs updating.
QString ScriptWorkspacePanel::tabText(const std::string& assetId) const {
    const QString name = QString::fromStdString(m_scripts.scriptName(assetId));
    return QStringLiteral("TS  %1%2").arg(name, m_scripts.isUnsaved(assetId) ? QStringLiteral("  ●") : QString());
}

// Brings the whole panel in line with the store and runs on script state and project changes. The
// active script goes into the editor before followNavigation() is called, so a jump lands in the
// right text.
void ScriptWorkspacePanel::refresh(const ScriptEditorState& state) {
    refreshTabs(state);
    const std::optional<std::string>& active = state.activeAssetId;
    if (active) {
        const auto text = m_scripts.draft(*active);
        m_editor->showScript(*active, text ? *text : std::string());
        auto problems = state.problems.find(*active);
        // A script without an entry gets an empty list, so marks from earlier problems don't stay
        // behind.
        m_editor->setProblems(problems == state.problems.end() ? ScriptProblems{} : problems->second);
        const bool unsaved = m_scripts.isUnsaved(*active);
        m_path->setText(QStringLiteral("scripts / %1%2")
                            .arg(QString::fromStdString(m_scripts.scriptName(*active)),
                                 unsaved ? QStringLiteral("   Modified") : QString()));
    }
    m_editor->keepOnly(state.openAssetIds);
    m_reopen->setEnabled(!state.recentlyClosedAssetIds.empty());
    m_statusKeys->setText(state.vimModeEnabled ? QStringLiteral("Vim enabled") : QStringLiteral("Standard keys"));
    refreshProblems(state);
    followNavigation(state);

    // Typing in any open script asks for fresh problems after a short pause.
    bool draftsChanged = false;
    // Compares with the drafts of the last check, not with the last refresh. Storing the results
    // of a check refreshes the panel too, but the drafts then still match, so checks don't set
    // each other off endlessly.
    for (const std::string& id : state.openAssetIds) {
        const auto text = m_scripts.draft(id);
        auto checked = m_checkedDrafts.find(id);
        if (checked == m_checkedDrafts.end() || checked->second != text) {
            draftsChanged = true;
        }
    }
    // While no service is set, nothing is scheduled; setLanguageService() asks for the first check
    // itself.
    if (draftsChanged && m_language) {
        m_problemTimer->start();
    }
}

// Rebuilds the bar when the list of open scripts differs from m_tabIds, and otherwise just updates
// the tabs in place. m_tabIds must match the bar index by index, because the tab handlers use it
// to turn an index into a script.
void ScriptWorkspacePanel::refreshTabs(const ScriptEditorState& state) {
    // Adding, removing and selecting tabs would otherwise emit currentChanged, whose handler opens
    // scripts in the store while its state is still being drawn.
    const QSignalBlocker blocker(m_tabs);
    if (m_tabIds != state.openAssetIds) {
        while (m_tabs->count() > 0) {
            m_tabs->removeTab(0);
        }
        m_tabIds = state.openAssetIds;
        for (std::size_t i = 0; i < m_tabIds.size(); ++i) {
            // Added without text; the loop below sees the difference and sets both label and
            // tooltip.
            m_tabs->addTab(QString());
        }
    }
    for (std::size_t i = 0; i < m_tabIds.size(); ++i) {
        const int index = static_cast<int>(i);
        const QString text = tabText(m_tabIds[i]);
        if (m_tabs->tabText(index) != text) {
            m_tabs->setTabText(index, text);
            m_tabs->setTabToolTip(
                index, QStringLiteral("scripts/%1").arg(QString::fromStdString(m_scripts.scriptName(m_tabIds[i]))));
        }
        // With no active script this matches no tab, and the bar keeps its own current tab.
        if (state.activeAssetId == m_tabIds[i]) {
            m_tabs->setCurrentIndex(index);
        }
    }
}

// Gathers pointers into `state.problems` instead of copies. They are good for this call because
// the state isn't changed here, and the list rows copy what they need.
void ScriptWorkspacePanel::refreshProblems(const ScriptEditorState& state) {
    std::vector<const ScriptProblem*> all;
    for (const auto& [id, problems] : state.problems) {
        for (const ScriptProblem& problem : problems) {
            all.push_back(&problem);
        }
    }
    std::stable_sort(all.begin(), all.end(), [](const ScriptProblem* a, const ScriptProblem* b) {
        return std::tie(a->assetId, a->startLine) < std::tie(b->assetId, b->startLine);
    });
    m_problemsTitle->setText(QStringLiteral("Problems  %1").arg(all.size()));
    m_statusProblems->setText(all.empty() ? QStringLiteral("No problems") : plural(all.size(), "problem"));
    m_problemList->clear();
    if (all.empty()) {
        auto* item = new QListWidgetItem(QStringLiteral(" No TypeScript problems in open scripts."), m_problemList);
        // Without flags the row is greyed out and can't be selected, so it reads as a note rather
        // than a problem.
        item->setFlags(Qt::NoItemFlags);
        return;
    }
    for (const ScriptProblem* problem : all) {
        std::string name = m_scripts.scriptName(problem->assetId);
        if (name.empty()) {
            name = "Unknown script";
        }
        // Severities other than "error" share the triangle and the yellow colour.
        const QString marker = problem->severity == "error" ? QStringLiteral("●") : QStringLiteral("▲");
        auto* item =
            new QListWidgetItem(QStringLiteral("%1  %2   %3   %4:%5")
                                    .arg(marker, QString::fromStdString(name), QString::fromStdString(problem->message))
                                    .arg(problem->startLine)
                                    .arg(problem->startColumn),
                                m_problemList);
        item->setForeground(problem->severity == "error" ? QColor(0xff, 0x8a, 0x80) : QColor(0xe6, 0xc0, 0x4d));
        // These three values are what the activation handler passes to navigateTo().
        item->setData(Qt::UserRole, QString::fromStdString(problem->assetId));
        item->setData(Qt::UserRole + 1, problem->startLine);
        item->setData(Qt::UserRole + 2, problem->startColumn);
        item->setToolTip(QString::fromStdString(problem->message));
    }
}

// The request stays in the state across refreshes, so its id is remembered and it is followed
// once. If its script isn't active yet it isn't marked as done, and a later refresh can still
// follow it.
void ScriptWorkspacePanel::followNavigation(const ScriptEditorState& state) {
    const auto& request = state.navigationRequest;
    if (!request || request->requestId == m_lastNavigation || state.activeAssetId != request->assetId) {
        return;
    }
    // Recorded now rather than in the delayed call, so that a refresh in between doesn't queue the
    // same jump twice.
    m_lastNavigation = request->requestId;
    // After the layout settles, so that centring uses the editor's real height.
    std::weak_ptr<bool> alive = m_alive;
    // Copied because the request may have been replaced in the state by the time the delayed call
    // runs.
    const int line = request->line;
    const int column = request->column;
    QTimer::singleShot(0, this, [this, alive, line, column] {
        if (auto live = alive.lock(); live && *live) {
            m_editor->goTo(line, column);
        }
    });
}

// Checks the open scripts and stores what is found for each. It needs a service, a project and at
// least one open script, and otherwise leaves the stored problems as they are.
void ScriptWorkspacePanel::requestProblems() {
    if (!m_language) {
        return;
    }
    const ScriptEditorState& state = m_scripts.state();
    const ProjectPtr project = m_store.getState().project;
    if (!project || state.openAssetIds.empty()) {
        return;
    }
    // Records the drafts this check is based on. refresh() compares against them, so text typed
    // while the check runs still starts another one.
    m_checkedDrafts.clear();
    for (const std::string& id : state.openAssetIds) {
        m_checkedDrafts[id] = m_scripts.draft(id);
    }
    // Numbers the requests so that late answers can be told apart. If request 5 is sent while 4 is
    // running, the answer to 4 finds 5 in m_problemRequest and is dropped.
    const std::uint64_t number = ++m_problemRequest;
    m_language->diagnostics(currentSources(), [this, number](std::vector<scripts::ScriptDiagnostic> found) {
        postTo(this, [this, number, found = std::move(found)] {
            if (number != m_problemRequest) {
                return;
            }
            // The service answers for many files in one list; grouping by file name lets each open
            // script pick out its own.
            std::map<std::string, ScriptProblems> byName;
            for (const scripts::ScriptDiagnostic& diagnostic : found) {
                byName[diagnostic.file].push_back(problemOf(diagnostic));
            }
            const ProjectPtr current = m_store.getState().project;
            // Read when the answer arrives, so a script closed meanwhile is left out. It is a copy
            // because setProblems() changes the store during the loop.
            const std::vector<std::string> open = m_scripts.state().openAssetIds;
            for (const std::string& id : open) {
                const auto found = byName.find("scripts/" + m_scripts.scriptName(id));
                // A script without diagnostics is given an empty list, which clears problems that
                // have been fixed.
                ScriptProblems problems = found == byName.end() ? ScriptProblems{} : found->second;
                for (ScriptProblem& problem : problems) {
                    // The problem list sorts, names and opens problems by this id, so it must be
                    // set before they are stored.
                    problem.assetId = id;
                }
                m_scripts.setProblems(id, std::move(problems));
            }
        });
    });
}

// Closes a tab on a middle click and consumes that release. A click beside the tabs gives index -1
// and, like other events, goes on to the normal handling.
bool ScriptWorkspacePanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_tabs && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::MiddleButton) {
            const int index = m_tabs->tabAt(mouse->position().toPoint());
            if (index >= 0 && static_cast<std::size_t>(index) < m_tabIds.size()) {
                // Copied for the same reason as for the close button: closing can replace m_tabIds
                // while the id is in use.
                m_scripts.closeScript(std::string(m_tabIds[static_cast<std::size_t>(index)]));
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zantu::editor
