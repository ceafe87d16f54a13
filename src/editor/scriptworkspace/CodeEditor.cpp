/*
 * Builds a script editor on QScintilla that swaps in a separate document for each asset id. Text
 * enters through showScript and leaves through onTextEdited, with m_settingText marking the
 * changes made by code so they are not reported as edits. Scintilla addresses text by UTF-8 byte
 * while problems and language requests use lines and UTF-16 columns, so positionOf and placeOf
 * translate at that border. Switching scripts clears the stored problems, so setProblems has to
 * follow showScript. Keys and pointer rests become calls to the callbacks in language, and
 * completion names come back through showCompletions.
 */
#include "editor/scriptworkspace/CodeEditor.h"

#include "scripts/language/textPositions.h"

#include <Qsci/qscilexerjavascript.h>

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QToolTip>

#include <algorithm>

namespace zantu::editor {
namespace {

// The code editor's palette: a dark green-grey ground with soft token colours.
const QColor kBackground{0x10, 0x14, 0x11};
const QColor kForeground{0xd7, 0xdd, 0xd8};
const QColor kLineNumber{0x59, 0x63, 0x5b};
const QColor kCursor{0x9f, 0xe8, 0x70};
const QColor kSelection{0x34, 0x4b, 0x2f};
const QColor kCurrentLine{0x17, 0x1d, 0x18};
const QColor kGuide{0x25, 0x2d, 0x27};
const QColor kKeyword{0xc5, 0xa6, 0xe8};
const QColor kString{0xa9, 0xd1, 0x8e};
const QColor kNumber{0xe6, 0xb6, 0x73};
const QColor kTypeName{0x8f, 0xc5, 0xc7};
const QColor kComment{0x6f, 0x7b, 0x72};
const QColor kError{0xff, 0x6b, 0x61};
const QColor kWarning{0xe6, 0xc0, 0x4d};

/// The JavaScript lexer taught TypeScript's words: its keywords, and the built-in and engine type names shown
/// in the type colour.
class TypeScriptLexer final : public QsciLexerJavaScript {
public:
    using QsciLexerJavaScript::QsciLexerJavaScript;

    // Set 1 is drawn in the Keyword style and set 2 in KeywordSet2, which applyTheme colours;
    // other sets come from the base lexer. Scintilla splits the string at spaces, so each joined
    // literal needs its trailing space or two words would fuse.
    const char* keywords(int set) const override {
        if (set == 1) {
            return "abstract any as async await boolean break case catch class const constructor continue "
                   "debugger declare default delete do else enum export extends false finally for from function "
                   "get if implements import in infer instanceof interface is keyof let module namespace never new "
                   "null number object of override private protected public readonly return set static string "
                   "super switch symbol this throw true try type typeof undefined unique unknown var void while "
                   "with yield";
        }
        if (set == 2) {
            return "Array Boolean Date Error Map Math Number Object Promise Record Set String "
                   "Script Entity Vector2 Transform Input SceneManager Debug Time RuntimeEntity property";
        }
        return QsciLexerJavaScript::keywords(set);
    }
};

QFont codeFont() {
    // QScintilla takes one family name: the first of the preferred code fonts that is installed, else the system's
    // fixed-pitch font.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QStringList installed = QFontDatabase::families();
    for (const char* family :
         {"SFMono-Regular", "Cascadia Code", "Roboto Mono", "JetBrains Mono", "DejaVu Sans Mono"}) {
        if (installed.contains(QLatin1String(family))) {
            font.setFamily(QLatin1String(family));
            break;
        }
    }
    font.setStyleHint(QFont::Monospace);
    // QScintilla sizes fonts in points; 10 points is the 13 pixels of a 96 dpi screen.
    font.setPointSizeF(10);
    return font;
}

} // namespace

CodeEditor::CodeEditor(QWidget* parent) : QsciScintilla(parent) {
    setObjectName(QStringLiteral("codeEditor"));
    setAccessibleName(QStringLiteral("Script editor"));
    // The byte offsets worked out in this class assume a UTF-8 document.
    setUtf8(true);
    // The editor is the lexer's parent, so Qt deletes it with the editor. It must exist before
    // applyTheme, which uses m_lexer without a null check.
    m_lexer = new TypeScriptLexer(this);
    setLexer(m_lexer);
    applyTheme();

    setTabWidth(4);
    setIndentationsUseTabs(false);
    setAutoIndent(true);
    setIndentationGuides(true);
    setWrapMode(WrapNone);
    setBraceMatching(SloppyBraceMatch);
    setFolding(BoxedTreeFoldStyle, 2);
    // Margin 0 is made wide enough for five digits. Margin 1, which QScintilla shows by default
    // for symbols, is collapsed, and margin 2 holds the fold boxes.
    setMarginType(0, NumberMargin);
    setMarginWidth(0, QStringLiteral("00000"));
    setMarginWidth(1, 0);
    setCaretLineVisible(true);
    setCaretWidth(2);
    // Ctrl+click adds a cursor; typing and pasting go to every one.
    SendScintilla(SCI_SETMULTIPLESELECTION, 1);
    SendScintilla(SCI_SETADDITIONALSELECTIONTYPING, 1);
    SendScintilla(SCI_SETMULTIPASTE, SC_MULTIPASTE_EACH);
    SendScintilla(SCI_SETEXTRAASCENT, 2);
    SendScintilla(SCI_SETEXTRADESCENT, 2);
    // No scrolling past the last line.
    SendScintilla(SCI_SETENDATLASTLINE, 1);
    // Tracking widens the horizontal scroll range to the longest line displayed. Starting from 1
    // matters because Scintilla's default width would let short code scroll sideways into empty
    // space.
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1);
    SendScintilla(SCI_SETSCROLLWIDTH, 1);

    // Scintilla leaves indicators from 8 upwards to the application, the lower ones being meant
    // for lexers.
    indicatorDefine(SquiggleLowIndicator, kErrorIndicator);
    setIndicatorForegroundColor(kError, kErrorIndicator);
    indicatorDefine(SquiggleLowIndicator, kWarningIndicator);
    setIndicatorForegroundColor(kWarning, kWarningIndicator);
    // Scintilla sends no dwell notifications until a time is set; here the pointer must rest for
    // 400 ms.
    SendScintilla(SCI_SETMOUSEDWELLTIME, 400);
    connect(this, &QsciScintillaBase::SCN_DWELLSTART, this,
            [this](int position, int x, int y) { showProblemAt(position, x, y); });
    connect(this, &QsciScintillaBase::SCN_DWELLEND, this, [] { QToolTip::hideText(); });

    // This signal also fires when code replaces the text, so the flag keeps a script being loaded
    // from being reported as the user's edit. Before the first showScript the id is empty and
    // nothing is reported either.
    connect(this, &QsciScintilla::textChanged, this, [this] {
        if (!m_settingText && !m_assetId.empty() && onTextEdited) {
            onTextEdited(m_assetId, utf8Text());
        }
    });
}

// Runs once at construction and again after each document switch. It only assigns settings, so a
// repeat gives the same look.
void CodeEditor::applyTheme() {
    const QFont font = codeFont();
    m_lexer->setDefaultPaper(kBackground);
    m_lexer->setDefaultColor(kForeground);
    m_lexer->setDefaultFont(font);
    // Style -1 means all styles at once, so these three calls must come before the colours of
    // single styles, which they would otherwise overwrite.
    m_lexer->setPaper(kBackground, -1);
    m_lexer->setFont(font, -1);
    m_lexer->setColor(kForeground, -1);
    for (int style : {QsciLexerCPP::Keyword}) {
        m_lexer->setColor(kKeyword, style);
    }
    for (int style : {QsciLexerCPP::DoubleQuotedString, QsciLexerCPP::SingleQuotedString, QsciLexerCPP::RawString,
                      QsciLexerCPP::UnclosedString, QsciLexerCPP::Regex}) {
        m_lexer->setColor(kString, style);
    }
    m_lexer->setColor(kNumber, QsciLexerCPP::Number);
    m_lexer->setColor(kTypeName, QsciLexerCPP::KeywordSet2);
    m_lexer->setColor(kTypeName, QsciLexerCPP::GlobalClass);
    QFont italic = font;
    italic.setItalic(true);
    for (int style : {QsciLexerCPP::Comment, QsciLexerCPP::CommentLine, QsciLexerCPP::CommentDoc,
                      QsciLexerCPP::CommentLineDoc, QsciLexerCPP::CommentDocKeyword}) {
        m_lexer->setColor(kComment, style);
        m_lexer->setFont(italic, style);
    }
    m_lexer->setColor(kForeground, QsciLexerCPP::Operator);
    // Template strings in backquotes are strings too.
    m_lexer->setProperty("lexer.cpp.backquoted.strings", "1");

    setPaper(kBackground);
    setColor(kForeground);
    setCaretForegroundColor(kCursor);
    setCaretLineBackgroundColor(kCurrentLine);
    setSelectionBackgroundColor(kSelection);
    setSelectionForegroundColor(kForeground);
    setMarginsBackgroundColor(kBackground);
    setMarginsForegroundColor(kLineNumber);
    setMarginsFont(font);
    setFoldMarginColors(kBackground, kBackground);
    setIndentationGuidesBackgroundColor(kGuide);
    setIndentationGuidesForegroundColor(kGuide);
    setMatchedBraceBackgroundColor(QColor(0x2c, 0x3a, 0x2e));
    setMatchedBraceForegroundColor(kCursor);
    setUnmatchedBraceForegroundColor(kError);
    SendScintilla(SCI_SETADDITIONALCARETFORE, kCursor);
    SendScintilla(SCI_SETADDITIONALSELBACK, kSelection);
}

std::string CodeEditor::utf8Text() const {
    return text().toStdString();
}

// Works in two steps: swap the document if the id differs, then replace the text if that differs.
// A call with the shown id and unchanged text therefore does nothing, which keeps the cursor where
// the user left it.
void CodeEditor::showScript(const std::string& assetId, const std::string& text) {
    if (assetId != m_assetId) {
        m_settingText = true;
        // A first visit makes an empty document, which the comparison further down then fills; a
        // later visit finds the earlier document again.
        auto [place, made] = m_documents.try_emplace(assetId);
        setDocument(place->second);
        // The code page and the lexer belong to the document: a new one needs both again.
        setUtf8(true);
        setLexer(m_lexer);
        // Setting a lexer restyles the margins from its defaults.
        applyTheme();
        // The id changes while the flag is still up, so no text change raised by the swap can be
        // reported under the wrong script.
        m_assetId = assetId;
        m_settingText = false;
        // These hold lines and columns of the previous script, and hovering would match them
        // against the new text.
        m_problems.clear();
        (void)made;
    }
    // QScintilla's setText clears the undo history, so it runs only when the text really differs.
    if (utf8Text() != text) {
        m_settingText = true;
        const int line = SendScintilla(SCI_LINEFROMPOSITION, SendScintilla(SCI_GETCURRENTPOS));
        setText(QString::fromStdString(text));
        // Only the line survives the replacement, not the column. From line index 40 into a text
        // of 10 lines the cursor lands on index 9, the last one.
        SendScintilla(SCI_GOTOLINE, std::min<long>(line, SendScintilla(SCI_GETLINECOUNT) - 1));
        m_settingText = false;
    }
}

void CodeEditor::keepOnly(const std::vector<std::string>& assetIds) {
    for (auto it = m_documents.begin(); it != m_documents.end();) {
        const bool open = std::find(assetIds.begin(), assetIds.end(), it->first) != assetIds.end();
        // The shown script stays even when the list leaves it out, because the widget is still
        // displaying its document.
        if (!open && it->first != m_assetId) {
            it = m_documents.erase(it);
        } else {
            ++it;
        }
    }
}

// Clamps the line, converts the column on that line's UTF-8 text, then caps the result. If a line
// starts at byte 100 and reads "é = 1", column 3 lies two UTF-16 units but three bytes in, giving
// 103.
int CodeEditor::positionOf(int line, int column) const {
    auto* self = const_cast<CodeEditor*>(this);
    const int lines = static_cast<int>(self->SendScintilla(SCI_GETLINECOUNT));
    const int lineIndex = std::clamp(line - 1, 0, std::max(0, lines - 1));
    const QByteArray lineText = self->text(lineIndex).toUtf8();
    const int start = static_cast<int>(self->SendScintilla(SCI_POSITIONFROMLINE, lineIndex));
    const int offset = scripts::utf8OffsetOfUtf16Column(std::string_view(lineText.constData(), lineText.size()),
                                                        std::max(0, column - 1));
    // The line's text includes its line break, but this end position does not, so a column that is
    // too large stops before the break instead of reaching the next line.
    const int lineEnd = static_cast<int>(self->SendScintilla(SCI_GETLINEENDPOSITION, lineIndex));
    return std::min(start + offset, lineEnd);
}

// Replaces the earlier set entirely: both indicators are wiped over the whole document before the
// new ranges are filled. Places are resolved against the text as it is now, so the problems must
// belong to the script being shown.
void CodeEditor::setProblems(const ScriptProblems& problems) {
    m_problems = problems;
    const int length = static_cast<int>(SendScintilla(SCI_GETLENGTH));
    for (int indicator : {kErrorIndicator, kWarningIndicator}) {
        SendScintilla(SCI_SETINDICATORCURRENT, indicator);
        SendScintilla(SCI_INDICATORCLEARRANGE, 0, length);
    }
    for (const ScriptProblem& problem : problems) {
        // These get no underline but remain in m_problems, so hovering over them still shows their
        // message.
        if (problem.severity == "info") {
            continue;
        }
        int start = positionOf(problem.startLine, problem.startColumn);
        int end = positionOf(problem.endLine, problem.endColumn);
        if (end <= start) {
            // A problem with no width (a missing token) still needs something to underline.
            end = std::min(length, start + 1);
            // At the very end of the text there is nothing to the right: with start and length
            // both 50, end stays 50 and the range becomes 49 to 50. In an empty document the range
            // stays empty.
            if (end <= start && start > 0) {
                start = end - 1;
            }
        }
        // The fill applies to whichever indicator is current, so it is chosen for each problem.
        // Any severity other than error or info is drawn as a warning.
        SendScintilla(SCI_SETINDICATORCURRENT, problem.severity == "error" ? kErrorIndicator : kWarningIndicator);
        SendScintilla(SCI_INDICATORFILLRANGE, start, end - start);
    }
}

void CodeEditor::goTo(int line, int column) {
    const int position = positionOf(line, column);
    SendScintilla(SCI_GOTOPOS, position);
    // Centring works from the caret's line, so it has to follow the move.
    SendScintilla(SCI_VERTICALCENTRECARET);
    setFocus(Qt::OtherFocusReason);
}

// Goes the opposite way to positionOf but counts from 0, so both numbers need 1 added before they
// can be passed to positionOf or goTo.
std::pair<int, int> CodeEditor::placeOf(int position) const {
    const int line = static_cast<int>(SendScintilla(SCI_LINEFROMPOSITION, position));
    const int start = static_cast<int>(SendScintilla(SCI_POSITIONFROMLINE, line));
    const QByteArray lineText = text(line).toUtf8();
    return {line, scripts::utf16ColumnOfUtf8Offset(std::string_view(lineText.constData(), lineText.size()),
                                                   position - start)};
}

std::pair<int, int> CodeEditor::cursorPlace() const {
    return placeOf(static_cast<int>(SendScintilla(SCI_GETCURRENTPOS)));
}

void CodeEditor::showCompletions(const QStringList& names) {
    // Names can arrive after the user has gone to another widget, and a list popping up there
    // would be out of place.
    if (names.isEmpty() || !hasFocus()) {
        return;
    }
    // What is typed of the word so far filters the list.
    const int position = static_cast<int>(SendScintilla(SCI_GETCURRENTPOS));
    // The 1 restricts the search to word characters. With the cursor after "obj.le" the word
    // starts behind the dot, so a length of 2 is passed on as already typed.
    const int wordStart = static_cast<int>(SendScintilla(SCI_WORDSTARTPOSITION, position, 1L));
    // Must match the character the names are joined with below; Scintilla's default separator is a
    // space.
    SendScintilla(SCI_AUTOCSETSEPARATOR, static_cast<unsigned long>('\n'));
    // By default Scintilla expects an alphabetical list. Custom order displays the names as given,
    // so the best-first ranking survives.
    SendScintilla(SCI_AUTOCSETORDER, static_cast<unsigned long>(SC_ORDER_CUSTOM));
    SendScintilla(SCI_AUTOCSETIGNORECASE, 1UL);
    SendScintilla(SCI_AUTOCSETMAXHEIGHT, 12UL);
    const QByteArray list = names.join(QLatin1Char('\n')).toUtf8();
    SendScintilla(SCI_AUTOCSHOW, static_cast<unsigned long>(position - wordStart), list.constData());
}

QString CodeEditor::wordAtCursor() const {
    const long position = SendScintilla(SCI_GETCURRENTPOS);
    const long start = SendScintilla(SCI_WORDSTARTPOSITION, static_cast<unsigned long>(position), 1L);
    const long end = SendScintilla(SCI_WORDENDPOSITION, static_cast<unsigned long>(position), 1L);
    // The positions count bytes, so the UTF-8 form is cut before it is converted back; cutting the
    // QString would slip after the first non-ASCII character. With no word at the cursor, start
    // equals end and the result is empty.
    return QString::fromUtf8(text().toUtf8().mid(static_cast<qsizetype>(start), static_cast<qsizetype>(end - start)));
}

// A shortcut is consumed only when its callback is set; otherwise the key continues to the later
// tests and finally to QScintilla.
void CodeEditor::keyPressEvent(QKeyEvent* event) {
    const auto place = [this] { return cursorPlace(); };
    if (event->key() == Qt::Key_Space && (event->modifiers() & Qt::ControlModifier) && language.completions) {
        const auto [line, character] = place();
        language.completions(line, character);
        return;
    }
    if (event->key() == Qt::Key_F12 && (event->modifiers() & Qt::ShiftModifier) && language.references) {
        const auto [line, character] = place();
        language.references(line, character);
        return;
    }
    if (event->key() == Qt::Key_F2 && language.rename) {
        const auto [line, character] = place();
        language.rename(line, character);
        return;
    }
    // Shift is not tested here, so the Shift+F12 test has to come first. Without a references
    // callback, Shift+F12 ends up here as well.
    if (event->key() == Qt::Key_F12 && language.definition) {
        const auto [line, character] = place();
        language.definition(line, character);
        return;
    }
    // The base class inserts the typed character first, so the request for a dot is made from
    // behind it: after "ab." at the start of a line the character is 3.
    QsciScintilla::keyPressEvent(event);
    if (event->text() == QStringLiteral(".") && language.completions) {
        const auto [line, character] = place();
        language.completions(line, character);
    }
}

void CodeEditor::showProblemAt(int position, int x, int y) {
    // Scintilla reports -1 when the pointer rests away from any text.
    if (position < 0) {
        return;
    }
    QStringList messages;
    for (const ScriptProblem& problem : m_problems) {
        const int start = positionOf(problem.startLine, problem.startColumn);
        // A problem without width still gets a span to hover over. Both ends count as hits, so one
        // at byte 10 answers at 10 and 11, and overlapping problems each add their message.
        const int end = std::max(start + 1, positionOf(problem.endLine, problem.endColumn));
        if (position >= start && position <= end) {
            messages << QString::fromStdString(problem.message);
        }
    }
    if (!messages.isEmpty()) {
        QToolTip::showText(mapToGlobal(QPoint(x, y)), messages.join(QLatin1Char('\n')), this);
    } else if (language.quickInfo) {
        // Quick info is asked for only when no problem matched. The screen point goes along with
        // the request, so the receiver knows where to show its answer.
        const auto [line, character] = placeOf(position);
        language.quickInfo(line, character, mapToGlobal(QPoint(x, y)));
    }
}

} // namespace zantu::editor
