/*
 * Joins the script store, compiler, language service and panel to the editor's workspace. The
 * toolchain functions translate between the store's assets and the compiler's sources, and post
 * results back to the context object's thread. The workspace object owns the store and language
 * service, places the panel in the scene view's column and listens to the store. Each store change
 * decides whether the scene or the script panel is visible and whether the unsaved state has
 * flipped. The compiler and language service can be made late, and teardown must remove the panel
 * before the things it uses.
 */
#include "editor/scriptworkspace/ScriptWorkspace.h"

#include "editor/inspector/InspectorPanel.h"
#include "editor/scriptworkspace/CreateScriptDialog.h"
#include "editor/scriptworkspace/ScriptWorkspacePanel.h"
#include "editor/scriptworkspace/workspaceSupport.h"
#include "editor/shell/EditorWorkspace.h"
#include "editor/shell/SceneTabStrip.h"
#include "scripts/compiler/ScriptCompiler.h"
#include "scripts/compiler/scriptAssets.h"
#include "scripts/compiler/scriptTemplates.h"
#include "scripts/language/ScriptLanguageService.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

namespace zantu::editor {
namespace {

// Gives the saved text of the project's scripts, not their drafts. A script without source text is
// kept with empty text, and a missing project gives an empty list.
std::vector<scripts::ScriptSource> projectScripts(const ProjectPtr& project) {
    std::vector<scripts::ScriptSource> sources;
    if (project) {
        for (const AssetPtr& asset : project->assets) {
            if (asset->type == "script") {
                sources.push_back({"scripts/" + asset->name, asset->sourceText ? asset->sourceText->str() : ""});
            }
        }
    }
    return sources;
}

} // namespace

// `compilerOf` is called inside the compile and type-check functions, not here, so building the
// toolchain doesn't create a compiler.
ScriptToolchain makeScriptToolchain(std::function<scripts::ScriptCompiler&()> compilerOf, QObject* context) {
    ScriptToolchain toolchain;
    toolchain.compile = [compilerOf, context](AssetPtr asset, std::function<void(AssetPtr)> done) {
        scripts::ScriptCompiler* compiler = &compilerOf();
        scripts::ScriptCompileInput input{asset->id, asset->name, asset->sourceText ? asset->sourceText->str() : ""};
        // The asset is held by the callback, so the result is merged into the asset as it was when
        // compiling was asked for, even if the project has moved on.
        compiler->compileScriptAsset(std::move(input), [context, asset, done](scripts::ScriptCompileResult result) {
            postTo(context,
                   [asset, done, result = std::move(result)] { done(scripts::withCompileResult(*asset, result)); });
        });
    };
    // Checks the script together with the rest of the project, with `text` standing in for its
    // saved source, so unsaved changes are judged against the other scripts.
    toolchain.checkTypes = [compilerOf, context](ProjectPtr project, AssetPtr script, std::string text,
                                                 std::function<void(ScriptProblems)> done) {
        scripts::ScriptCompiler* compiler = &compilerOf();
        const std::string name = "scripts/" + script->name;
        std::vector<scripts::ScriptSource> sources = projectScripts(project);
        bool found = false;
        for (scripts::ScriptSource& source : sources) {
            if (source.name == name) {
                source.text = text;
                found = true;
            }
        }
        // A script that the project doesn't hold yet is added, so it is checked as well.
        if (!found) {
            sources.push_back({name, text});
        }
        const std::string assetId = script->id;
        compiler->checkTypes(
            std::move(sources),
            [context, done, name, assetId](scripts::ScriptTypeCheckResult result) {
                ScriptProblems problems;
                for (const scripts::ScriptDiagnostic& diagnostic : result.diagnostics) {
                    // The check covers the whole project, but the caller asked about one script;
                    // diagnostics for other files are dropped and the rest are tagged with its
                    // asset id.
                    if (diagnostic.file == name) {
                        problems.push_back(problemOf(diagnostic));
                        problems.back().assetId = assetId;
                    }
                }
                postTo(context, [done, problems = std::move(problems)] { done(problems); });
            },
            // Without a type check the transpiler's own diagnostics still decide.
            [context, done](const std::string&) { postTo(context, [done] { done({}); }); });
    };
    toolchain.newScript = [](std::string_view typedName, std::string_view templateId) {
        scripts::NewScript made = scripts::newScript(typedName, templateId);
        return NewScriptSource{std::move(made.fileName), std::move(made.sourceText)};
    };
    return toolchain;
}

ScriptWorkspace::ScriptWorkspace(EditorStore& store, EditorStorage& storage, EditorWorkspace& workspace,
                                 std::shared_ptr<scripts::ScriptCompiler> compiler)
    : m_store(store), m_workspace(workspace), m_compiler(std::move(compiler)) {
    // With the program's compiler given, TypeScript is warmed now, so it is ready by the time a script is opened;
    // otherwise (tests of the shell) both start when the workspace is first shown.
    const bool warmNow = m_compiler != nullptr;
    // The toolchain gets `this` both for reaching m_compiler and as the context that answers are
    // posted to.
    m_scripts = std::make_unique<ScriptEditorStore>(store, storage,
                                                    makeScriptToolchain(
                                                        [this]() -> scripts::ScriptCompiler& {
                                                            // Runs when a compile or type check first needs a
                                                            // compiler; later calls share the same one.
                                                            if (!m_compiler) {
                                                                m_compiler =
                                                                    std::make_shared<scripts::ScriptCompiler>();
                                                            }
                                                            return *m_compiler;
                                                        },
                                                        this));

    QWidget* centre = workspace.sceneView()->parentWidget();
    m_panel = new ScriptWorkspacePanel(store, *m_scripts, centre);
    // The panel joins the scene view's column as a stretching item, so it can fill the room left
    // when the scene view is hidden.
    if (auto* column = qobject_cast<QVBoxLayout*>(centre->layout())) {
        column->addWidget(m_panel, 1);
    }
    // Has to follow the creation of m_panel, because startLanguageService() hands the service to
    // it.
    if (warmNow) {
        startLanguageService();
    }
    m_panel->onCreateScript = [this] { openCreateDialog(); };
    if (auto* inspector = dynamic_cast<InspectorPanel*>(workspace.rightDock())) {
        ScriptHooks hooks;
        hooks.openScript = [this](const std::string& assetId) { m_scripts->openScript(assetId); };
        inspector->setScriptHooks(std::move(hooks));
    }
    // The store reports many kinds of change, so the last unsaved state is remembered and the
    // shell hears of flips alone. Going from one unsaved script to two keeps the value true and
    // calls nothing.
    m_subscription = m_scripts->subscribe([this](const ScriptEditorState&) {
        swapCentreStage();
        const bool unsaved = m_scripts->hasUnsavedDrafts();
        if (unsaved != m_lastUnsaved) {
            m_lastUnsaved = unsaved;
            if (onUnsavedChanged) {
                onUnsavedChanged();
            }
        }
    });
    // Sets the visible side at once, without waiting for a first store change.
    swapCentreStage();
}

// Unsubscribes first, so that no store change reaches a half-destroyed workspace. The panel
// pointer is null if the panel's parent has already deleted it, and deleting null does nothing.
ScriptWorkspace::~ScriptWorkspace() {
    if (m_subscription) {
        m_subscription();
    }
    // The panel works on the store and the language service, which go with this.
    delete m_panel.data();
}

// exec() returns when the dialog is closed, and the dialog is destroyed with this call, possibly
// while a creation is still being answered.
void ScriptWorkspace::openCreateDialog(std::optional<std::string> folderId) {
    CreateScriptDialog dialog(m_store, *m_scripts, std::move(folderId), m_panel->window());
    dialog.exec();
}

// Called whenever the workspace is shown, but makes the service once and keeps it until
// destruction.
void ScriptWorkspace::startLanguageService() {
    if (!m_language) {
        m_language = std::make_unique<scripts::ScriptLanguageService>();
        m_panel->setLanguageService(m_language.get());
    }
}

// The scene tabs and scene view share one visibility and the panel has the opposite one. Repeated
// calls with the same state are harmless.
void ScriptWorkspace::swapCentreStage() {
    const bool shown = m_scripts->workspaceShown();
    if (shown) {
        startLanguageService();
    }
    m_workspace.sceneTabs()->setVisible(!shown);
    m_workspace.sceneView()->setVisible(!shown);
    m_panel->setVisible(shown);
}

} // namespace zantu::editor
