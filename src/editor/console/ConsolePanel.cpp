/*
 * Shows the editor store's console entries as a filterable list with a counter for each level. The
 * model rebuilds its rows from the store when the entries change, and also when the text filter or
 * a level switch changes. Each rebuild resets the model, and that reset signal makes the panel
 * renew its counters and swap between the list and the empty notice. User input goes the other
 * way: the toolbar sets filters on the model, Clear acts on the store, and a click on a row hands
 * its location to the open callback.
 */
#include "editor/console/ConsolePanel.h"

#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace zantu::editor {
namespace {

// Left-to-right order of the toolbar buttons. The enum values also serve as indexes into the
// three-element counts, so they must stay within 0 to 2.
constexpr std::array<ConsoleLevel, 3> kLevels{ConsoleLevel::Info, ConsoleLevel::Warning, ConsoleLevel::Error};

QString levelName(ConsoleLevel level) {
    switch (level) {
    case ConsoleLevel::Warning:
        return QStringLiteral("warning");
    case ConsoleLevel::Error:
        return QStringLiteral("error");
    case ConsoleLevel::Info:
        break;
    }
    return QStringLiteral("info");
}

QIcon levelIcon(ConsoleLevel level) {
    QStyle* style = QApplication::style();
    switch (level) {
    case ConsoleLevel::Warning:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case ConsoleLevel::Error:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case ConsoleLevel::Info:
        break;
    }
    return style->standardIcon(QStyle::SP_MessageBoxInformation);
}

// Display fallback only: the text filter sees the stored empty source, so typing "editor" does not
// find such a row unless its message contains the word.
QString sourceOf(const ConsoleEntry& entry) {
    return entry.source.empty() ? QStringLiteral("Editor") : QString::fromStdString(entry.source);
}

} // namespace

// The first refresh loads what the store already holds; the subscription then handles later
// changes.
ConsoleModel::ConsoleModel(EditorStore& store, QObject* parent) : QAbstractListModel(parent), m_store(store) {
    refresh();
    m_subscription = ScopedSubscription(subscribeSelector(
        m_store, [](const EditorState& s) { return s.consoleEntries; },
        [this](const auto&, const auto&) { refresh(); }));
}

void ConsoleModel::refresh() {
    m_entries = m_store.getState().consoleEntries;
    // Rows borrow pointers to entries owned through m_entries, so a pointer from entry() must not
    // be kept past the next refresh.
    std::vector<const ConsoleEntry*> rows;
    m_counts = {0, 0, 0};
    if (m_entries) {
        for (const ConsoleEntryPtr& entry : *m_entries) {
            const int level = static_cast<int>(entry->level);
            // Counted before either filter, so a button shows its level's total even when switched
            // off. With three infos and one error and Info off, the counts are 3, 0, 1 but only
            // one row remains.
            ++m_counts[level];
            if (!m_shown[level])
                continue;
            // The filter reads the source as stored (empty when absent), a space, and the message.
            const QString text =
                QString::fromStdString(entry->source) + QLatin1Char(' ') + QString::fromStdString(entry->message);
            if (!m_filter.isEmpty() && !text.contains(m_filter, Qt::CaseInsensitive))
                continue;
            rows.push_back(entry.get());
        }
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void ConsoleModel::setFilter(const QString& text) {
    m_filter = text;
    refresh();
}

void ConsoleModel::setLevelShown(ConsoleLevel level, bool shown) {
    m_shown[static_cast<int>(level)] = shown;
    refresh();
}

// Returns null for a row out of range, including the -1 of an invalid index, which data() relies
// on.
const ConsoleEntry* ConsoleModel::entry(int row) const {
    return row >= 0 && row < static_cast<int>(m_rows.size()) ? m_rows[row] : nullptr;
}

int ConsoleModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant ConsoleModel::data(const QModelIndex& index, int role) const {
    const ConsoleEntry* e = entry(index.row());
    if (!e)
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        const QString time = QDateTime::fromMSecsSinceEpoch(e->timestamp).toString(QStringLiteral("HH:mm:ss"));
        // One arg() call with all four strings substitutes them in a single pass, so a "%1" inside
        // a message stays as written. A row reads like "ERROR  Editor  Load failed  14:05:09", in
        // local time.
        return QStringLiteral("%1  %2  %3  %4")
            .arg(levelName(e->level).toUpper(), sourceOf(*e), QString::fromStdString(e->message), time);
    }
    case Qt::DecorationRole:
        return levelIcon(e->level);
    case Qt::ToolTipRole: {
        if (!e->location)
            return {};
        // A non-empty stack trace takes precedence; otherwise the tip is file and line, such as
        // "main:12".
        QString tip =
            e->location->stack && !e->location->stack->empty()
                ? QString::fromStdString(*e->location->stack)
                : QStringLiteral("%1:%2").arg(QString::fromStdString(e->location->file)).arg(e->location->line);
        if (!m_canOpenLocations)
            tip += QStringLiteral("\nScripts open from here once the script workspace is available.");
        return tip;
    }
    case LocationRole:
        if (!e->location)
            return {};
        return QStringLiteral("%1:%2").arg(QString::fromStdString(e->location->file)).arg(e->location->line);
    default:
        return {};
    }
}

ConsolePanel::ConsolePanel(EditorStore& store, QWidget* parent) : QWidget(parent), m_store(store) {
    setObjectName(QStringLiteral("consolePanel"));
    m_model = new ConsoleModel(store, this);
    auto* toolbar = new QHBoxLayout;
    for (const ConsoleLevel level : kLevels) {
        auto* button = new QToolButton(this);
        button->setCheckable(true);
        // Checked before toggled is connected, so building the toolbar does not trigger a model
        // refresh.
        button->setChecked(true);
        button->setIcon(levelIcon(level));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setToolTip(QStringLiteral("Show %1 messages").arg(levelName(level)));
        connect(button, &QToolButton::toggled, this, [this, level](bool on) { m_model->setLevelShown(level, on); });
        m_levels[static_cast<int>(level)] = button;
        toolbar->addWidget(button);
    }
    m_filter = new QLineEdit(this);
    m_filter->setPlaceholderText(QStringLiteral("Filter messages"));
    m_filter->setClearButtonEnabled(true);
    connect(m_filter, &QLineEdit::textChanged, m_model, &ConsoleModel::setFilter);
    toolbar->addWidget(m_filter, 1);
    auto* clear = new QPushButton(QStringLiteral("Clear"), this);
    // Only the store is cleared here; the rows follow through the model's subscription.
    connect(clear, &QPushButton::clicked, this, [this] { m_store.clearConsole(); });
    toolbar->addWidget(clear);

    m_list = new QListView(this);
    m_list->setModel(m_model);
    // Lets the view measure one row and reuse its size, which keeps long logs cheap to lay out.
    m_list->setUniformItemSizes(true);
    m_list->setWordWrap(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        const ConsoleEntry* e = m_model->entry(index.row());
        if (e && e->location && m_open)
            m_open(*e->location);
    });
    m_empty = new QLabel(QStringLiteral("No messages match the current filters"), this);
    m_empty->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addLayout(toolbar);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_empty);
    // The model filled itself before this connection existed, so the first update is called by
    // hand. Both come last because refreshCounts uses the buttons, the list and the label.
    connect(m_model, &QAbstractItemModel::modelReset, this, &ConsolePanel::refreshCounts);
    refreshCounts();
}

void ConsolePanel::refreshCounts() {
    for (const ConsoleLevel level : kLevels) {
        m_levels[static_cast<int>(level)]->setText(QString::number(m_model->count(level)));
    }
    // True both when there are no entries and when the filters hide them all.
    const bool empty = m_model->rowCount() == 0;
    m_empty->setVisible(empty);
    m_list->setVisible(!empty);
    // Runs after every reset, so changing a filter also jumps to the last row.
    if (!empty)
        m_list->scrollToBottom();
}

} // namespace zantu::editor
