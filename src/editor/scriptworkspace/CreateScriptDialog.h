#pragma once

#include "editor/store/ScriptEditorStore.h"

#include <QDialog>

#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace zantu::editor {

/// "Create TypeScript Script": a name, a template chosen from the template browser with a preview of the code it
/// makes, and "Create Script". The name's file line says which file it creates, or that the file exists (which
/// disables Create). Creating goes through the script workspace store, which opens the new script.
class CreateScriptDialog final : public QDialog {
public:
    /// New scripts go into `folderId` (none: the root).
    CreateScriptDialog(EditorStore& store, ScriptEditorStore& scripts, std::optional<std::string> folderId = {},
                       QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_name; }
    QLabel* fileLine() const { return m_fileLine; }
    QTreeWidget* templateBrowser() const { return m_templates; }
    QPlainTextEdit* preview() const { return m_preview; }
    QPushButton* createButton() const { return m_create; }
    /// The chosen template's id.
    const std::string& templateId() const { return m_templateId; }
    /// Chooses a template as a click in the browser does.
    void chooseTemplate(const std::string& templateId);
    /// Creates the script (Enter in the name field, or "Create Script").
    void create();

private:
    void refresh();

    EditorStore& m_store;
    ScriptEditorStore& m_scripts;
    std::optional<std::string> m_folderId;
    std::string m_templateId = "empty-script";
    bool m_nameTyped = false;
    bool m_busy = false;
    QLineEdit* m_name = nullptr;
    QLabel* m_fileLine = nullptr;
    QLabel* m_templateName = nullptr;
    QTreeWidget* m_templates = nullptr;
    QLabel* m_previewTitle = nullptr;
    QLabel* m_previewFile = nullptr;
    QPlainTextEdit* m_preview = nullptr;
    QPushButton* m_create = nullptr;
};

} // namespace zantu::editor
