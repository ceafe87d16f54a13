/*
 * Feeds a Qt list view with the lines of one dialogue box, marking the start line and the lines
 * that cannot be reached. setBox takes a whole new box and works out a reachability flag for its
 * lines, and data then answers each role from the box and those flags. The box and the flags are
 * both read by row number, so they have to be replaced together.
 */
#include "editor/dialogue/DialogueLineModel.h"

#include "editor/dialogue/dialogueLabels.h"
#include "editor/theme/theme.h"
#include "engine/dialogue/dialogueEdits.h"

#include <algorithm>

namespace zantu::editor {

namespace {

// Ids are compared in order, so a moved, added or removed line makes the boxes differ.
bool sameIds(const DialogueBoxComponent& a, const DialogueBoxComponent& b) {
    return std::equal(a.lines.begin(), a.lines.end(), b.lines.begin(), b.lines.end(),
                      [](const DialogueLine& x, const DialogueLine& y) { return x.id == y.id; });
}

bool isStart(const DialogueBoxComponent& box, const DialogueLine& line) {
    return box.startLineId && *box.startLineId == line.id;
}

} // namespace

DialogueLineModel::DialogueLineModel(QObject* parent) : QAbstractListModel(parent) {}

int DialogueLineModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_box ? 0 : static_cast<int>(m_box->lines.size());
}

QVariant DialogueLineModel::data(const QModelIndex& index, int role) const {
    // Without a box rowCount is 0, so this check also keeps the code below from reading a null
    // m_box.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const auto row = static_cast<std::size_t>(index.row());
    const DialogueLine& line = m_box->lines[row];
    const bool unreachable = m_unreachable[row];
    switch (role) {
    case Qt::DisplayRole:
        // The text goes in last, so a "%1" typed in a line is shown as it is.
        return QStringLiteral("%1   %2").arg(index.row() + 1).arg(dialogueLineSummary(line));
    case Qt::DecorationRole:
        if (unreachable) {
            return theme::icon(QStringLiteral("warning"));
        }
        return isStart(*m_box, line) ? theme::icon(QStringLiteral("play")) : QVariant();
    case Qt::ToolTipRole:
        if (unreachable) {
            return QStringLiteral("Unreachable: not the start line, and no line or choice leads here");
        }
        return isStart(*m_box, line) ? QStringLiteral("Start line") : QVariant();
    case Qt::ForegroundRole:
        return unreachable ? QVariant(theme::colors::kTextDim) : QVariant();
    case UnreachableRole:
        return unreachable;
    case StartRole:
        return isStart(*m_box, line);
    case LineIdRole:
        return QString::fromStdString(line.id);
    default:
        return {};
    }
}

void DialogueLineModel::setBox(std::shared_ptr<const DialogueBoxComponent> box) {
    if (box == m_box) {
        return;
    }
    // Worked out before the box is moved into the member, which leaves `box` null.
    std::vector<bool> unreachable = box ? unreachableDialogueLines(*box) : std::vector<bool>{};
    if (!box || !m_box || !sameIds(*box, *m_box)) {
        beginResetModel();
        m_box = std::move(box);
        m_unreachable = std::move(unreachable);
        endResetModel();
        return;
    }
    // The ids match position by position here, so index i means the same line in both boxes.
    const auto previous = std::exchange(m_box, std::move(box));
    const std::vector<bool> wasUnreachable = std::exchange(m_unreachable, std::move(unreachable));
    const bool startMoved = !sameDialogueLink(previous->startLineId, m_box->startLineId);
    for (std::size_t i = 0; i < m_box->lines.size(); ++i) {
        const DialogueLine& before = previous->lines[i];
        const DialogueLine& now = m_box->lines[i];
        // If the start moves from row 0 to row 2, both refresh, one losing the mark and the other
        // gaining it; row 1 is left alone unless its own text, speaker or flag changed.
        if (before.text != now.text || before.speaker != now.speaker || wasUnreachable[i] != m_unreachable[i] ||
            (startMoved && (isStart(*previous, before) || isStart(*m_box, now)))) {
            const QModelIndex changed = index(static_cast<int>(i));
            emit dataChanged(changed, changed);
        }
    }
}

} // namespace zantu::editor
