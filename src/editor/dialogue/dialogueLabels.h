#pragma once

#include "shared/types/components/dialogue.h"

#include <QString>

#include <cstddef>

namespace zantu::editor {

/// How many characters of a line's text the next-line lists show, and the inspector's start line list.
inline constexpr int kLineLabelCharacters = 28;
inline constexpr int kStartLineLabelCharacters = 24;

/// The first `count` user-perceived characters of a text (an emoji, a letter with its accents, a flag count
/// as one), never a half of one; `cut` tells whether anything was left out.
QString leadingCharacters(const QString& text, int count, bool* cut = nullptr);

/// A line's label in the lists that pick a line: "{n}. " followed by the speaker and ": " (when there is a
/// speaker), then the first `characters` characters of the trimmed text and "…" when the trimmed text is
/// longer; "Line {n}" when that label is blank. `number` is the line's one-based position.
QString dialogueLineLabel(const std::string& speaker, const std::string& text, std::size_t number,
                          int characters = kLineLabelCharacters);

/// A line's text in the editor's line list: the speaker and ": " (when there is one), then the trimmed text
/// on one row, or "(empty)" for a blank text.
QString dialogueLineSummary(const DialogueLine& line);

} // namespace zantu::editor
