/*
 * Builds the one-row texts that stand for a dialogue line in the editor's lists, shortening them
 * at whole visible characters.
 */
#include "editor/dialogue/dialogueLabels.h"

#include <QTextBoundaryFinder>

namespace zantu::editor {

QString leadingCharacters(const QString& text, int count, bool* cut) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int taken = 0;
    qsizetype end = 0;
    while (taken < count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0) {
            break;
        }
        end = next;
        ++taken;
    }
    // Running out of text early means that all of it fits: "ab" with a count of 3 ends at 2,
    // uncut, while "abc" with a count of 2 ends at 2 and is cut.
    if (taken < count) {
        end = text.size();
    }
    if (cut != nullptr) {
        *cut = end < text.size();
    }
    return text.left(end);
}

QString dialogueLineLabel(const std::string& speaker, const std::string& text, std::size_t number,
                          int characters) {
    const QString trimmed = QString::fromStdString(text).trimmed();
    bool cut = false;
    QString label = speaker.empty() ? QString() : QString::fromStdString(speaker) + QStringLiteral(": ");
    label += leadingCharacters(trimmed, characters, &cut);
    if (cut) {
        label += QStringLiteral("…");
    }
    // Only a line without a speaker can be blank here, since a speaker brings at least its colon.
    if (label.trimmed().isEmpty()) {
        return QStringLiteral("Line %1").arg(number);
    }
    // A text of several rows is listed on one.
    label.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QStringLiteral("%1. %2").arg(number).arg(label);
}

QString dialogueLineSummary(const DialogueLine& line) {
    // Inner runs of whitespace, line breaks included, shrink to one space, so "Hi\n  there"
    // becomes "Hi there".
    QString trimmed = QString::fromStdString(line.text).simplified();
    if (trimmed.isEmpty()) {
        trimmed = QStringLiteral("(empty)");
    }
    return line.speaker.empty() ? trimmed : QString::fromStdString(line.speaker) + QStringLiteral(": ") + trimmed;
}

} // namespace zantu::editor
