#pragma once

#include "editor/store/ScriptEditorStore.h"

#include <Qsci/qsciscintilla.h>

#include <functional>
#include <map>
#include <string>

class QsciLexerJavaScript;

namespace zantu::editor {

/// The TypeScript code editor of the script workspace: QScintilla with TypeScript colouring in the editor's dark
/// theme, line numbers, folding, bracket matching, multiple cursors (Ctrl+click adds one), tab size 4, no wrap,
/// and problems underlined with a hover text. Every script keeps its own document (and with it its own undo
/// history) while the editor lives.
class CodeEditor final : public QsciScintilla {
public:
    /// Indicator numbers of the problem underlines.
    static constexpr int kErrorIndicator = 8;
    static constexpr int kWarningIndicator = 9;

    explicit CodeEditor(QWidget* parent = nullptr);

    /// Shows a script: its own document, with `text` when the document holds something else.
    void showScript(const std::string& assetId, const std::string& text);
    /// Forgets the documents of scripts that are no longer open.
    void keepOnly(const std::vector<std::string>& assetIds);
    /// The script shown.
    const std::string& assetId() const { return m_assetId; }
    /// The text as UTF-8.
    std::string utf8Text() const;
    /// Underlines the shown script's problems (lines from 1, columns in UTF-16 units from 1).
    void setProblems(const ScriptProblems& problems);
    /// Moves the cursor to a line and UTF-16 column (from 1), centres it and takes the focus.
    void goTo(int line, int column);
    /// The byte position of a line and UTF-16 column (from 1), clamped to the document.
    int positionOf(int line, int column) const;

    /// Called when the user changed the shown script's text: its id and its text.
    std::function<void(const std::string&, std::string)> onTextEdited;

    /// The language service's requests at the cursor (or, for quick info, under the pointer): the line and the
    /// character, both from 0, characters in UTF-16 units.
    struct LanguageRequests {
        /// Ctrl+Space, or a typed ".".
        std::function<void(int line, int character)> completions;
        /// F12.
        std::function<void(int line, int character)> definition;
        /// Shift+F12.
        std::function<void(int line, int character)> references;
        /// F2.
        std::function<void(int line, int character)> rename;
        /// The pointer rests on code without a problem; `at` is where to show the answer.
        std::function<void(int line, int character, QPoint at)> quickInfo;
    };
    LanguageRequests language;
    /// Offers completions for the word being typed (best first).
    void showCompletions(const QStringList& names);
    /// The cursor's line and UTF-16 character, from 0.
    std::pair<int, int> cursorPlace() const;
    /// The word at the cursor.
    QString wordAtCursor() const;
    /// The line and UTF-16 character (from 0) of a byte position.
    std::pair<int, int> placeOf(int position) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyTheme();
    void showProblemAt(int position, int x, int y);

    QsciLexerJavaScript* m_lexer = nullptr;
    std::map<std::string, QsciDocument> m_documents;
    std::string m_assetId;
    ScriptProblems m_problems;
    bool m_settingText = false;
};

} // namespace zantu::editor
