/*
 * Builds the start screen once in the constructor and afterwards changes it through the setters.
 * The setters that affect the recent list store their value and rebuild all its rows from the
 * entries, the loading flag, the path being opened and the clock; the error and the recovery offer
 * update their own widgets in place. Clicks leave through the callbacks in `m_actions`, each
 * tested before the call, so a button whose callback is unset does nothing.
 */
#include "editor/launcher/LauncherView.h"

#include "editor/launcher/PreviewThumbnail.h"
#include "editor/theme/theme.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zantu::editor {

namespace {

QLabel* label(const QString& text, const char* objectName, QWidget* parent) {
    auto* widget = new QLabel(text, parent);
    widget->setObjectName(QString::fromLatin1(objectName));
    return widget;
}

// The singular is for exactly 1: 0 gives "0 projects", 1 gives "1 project".
QString countOf(std::size_t n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromLatin1(n == 1 ? one : many));
}

/// Labels inside a button must let its clicks through.
void passClicks(QWidget* widget) {
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
}

} // namespace

LauncherView::LauncherView(LauncherActions actions, QWidget* parent)
    : QWidget(parent), m_actions(std::move(actions)),
      m_now([] { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()); }) {
    setObjectName(QStringLiteral("launcher"));
    setAttribute(Qt::WA_StyledBackground);

    // The content sits a little above the middle of the window and stops growing on wide screens.
    auto* vertical = new QVBoxLayout(this);
    vertical->setContentsMargins(48, 32, 48, 32);
    // The stretch factors divide the height into 17 parts, 2 above the content, 12 for it and 3
    // below, as far as the widgets' minimum sizes allow.
    vertical->addStretch(2);
    auto* outer = new QHBoxLayout;
    vertical->addLayout(outer, 12);
    vertical->addStretch(3);
    outer->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->setSpacing(56);
    outer->addLayout(columns, 12);
    outer->addStretch(1);

    // The brand and the two ways in.
    auto* hero = new QVBoxLayout;
    hero->setSpacing(0);
    auto* brand = new QHBoxLayout;
    brand->setSpacing(10);
    auto* mark = new QLabel(this);
    // The size is in logical pixels; passing the device pixel ratio gets a pixmap with enough
    // detail for scaled screens.
    mark->setPixmap(theme::icon(QStringLiteral("product")).pixmap(QSize(34, 34), devicePixelRatioF()));
    auto* brandText = new QVBoxLayout;
    brandText->setSpacing(0);
    brandText->addWidget(label(QStringLiteral("ZANTU"), "brandName", this));
    brandText->addWidget(label(QStringLiteral("2D GAME ENGINE"), "brandTag", this));
    brand->addWidget(mark);
    brand->addLayout(brandText);
    brand->addStretch(1);
    // A layout cannot carry an accessible name, so the brand gets a widget of its own. Setting the
    // layout also makes the mark, created as a child of the launcher, a child of this box.
    auto* brandBox = new QWidget(this);
    brandBox->setLayout(brand);
    brandBox->setAccessibleName(QStringLiteral("Zantu 2D Game Engine"));
    hero->addWidget(brandBox);
    hero->addSpacing(56);
    hero->addWidget(label(QStringLiteral("PROJECT LAUNCHER"), "eyebrow", this));
    hero->addSpacing(10);
    auto* title = label(QStringLiteral("Bring your next 2D world to life."), "launcherTitle", this);
    title->setWordWrap(true);
    hero->addWidget(title);
    hero->addSpacing(12);
    auto* line = label(QStringLiteral("Start a new project or continue where you left off."), "launcherLine", this);
    line->setWordWrap(true);
    hero->addWidget(line);
    hero->addSpacing(28);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto* newProject = new QPushButton(QStringLiteral("New Project"), this);
    newProject->setObjectName(QStringLiteral("primaryButton"));
    auto* openProject =
        new QPushButton(theme::icon(QStringLiteral("open-project")), QStringLiteral("Open Project"), this);
    openProject->setObjectName(QStringLiteral("secondaryButton"));
    for (QPushButton* button : {newProject, openProject}) {
        button->setIconSize(QSize(18, 18));
        button->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    hero->addLayout(buttons);
    hero->addStretch(1);
    columns->addLayout(hero, 5);
    // Passing `this` as the context ends the connection with the view, so the lambda cannot run on
    // a destroyed launcher.
    connect(newProject, &QPushButton::clicked, this, [this] {
        if (m_actions.newProject) {
            m_actions.newProject();
        }
    });
    connect(openProject, &QPushButton::clicked, this, [this] {
        if (m_actions.openProject) {
            m_actions.openProject();
        }
    });

    // The recovery offer, then the recent list.
    auto* side = new QVBoxLayout;
    side->setSpacing(12);
    m_recovery = new QFrame(this);
    m_recovery->setObjectName(QStringLiteral("recoveryOffer"));
    auto* recoveryLayout = new QHBoxLayout(m_recovery);
    recoveryLayout->setContentsMargins(16, 12, 12, 12);
    auto* recoveryIcon = new QLabel(m_recovery);
    recoveryIcon->setPixmap(theme::icon(QStringLiteral("warning")).pixmap(QSize(22, 22), devicePixelRatioF()));
    auto* recoveryTexts = new QVBoxLayout;
    recoveryTexts->setSpacing(2);
    recoveryTexts->addWidget(label(QStringLiteral("Recover unsaved changes"), "recoveryTitle", m_recovery));
    m_recoveryText = label({}, "recoveryDetail", m_recovery);
    recoveryTexts->addWidget(m_recoveryText);
    auto* recover = new QPushButton(QStringLiteral("Recover"), m_recovery);
    recover->setObjectName(QStringLiteral("primaryButton"));
    auto* dismiss = new QPushButton(QStringLiteral("Dismiss"), m_recovery);
    dismiss->setObjectName(QStringLiteral("secondaryButton"));
    recoveryLayout->addWidget(recoveryIcon);
    recoveryLayout->addLayout(recoveryTexts, 1);
    recoveryLayout->addWidget(recover);
    recoveryLayout->addWidget(dismiss);
    // Stays hidden until setRecoveryOffer receives an offer; the detail label is empty until then.
    m_recovery->hide();
    side->addWidget(m_recovery);
    connect(recover, &QPushButton::clicked, this, [this] {
        if (m_actions.recover) {
            m_actions.recover();
        }
    });
    connect(dismiss, &QPushButton::clicked, this, [this] {
        if (m_actions.dismissRecovery) {
            m_actions.dismissRecovery();
        }
    });

    auto* header = new QHBoxLayout;
    header->addWidget(label(QStringLiteral("Recent Projects"), "sectionTitle", this));
    header->addStretch(1);
    m_count = label({}, "sectionCount", this);
    header->addWidget(m_count);
    side->addLayout(header);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("recentScroll"));
    // Lets the list host follow the width of the scroll area, so rows stretch with the window
    // while their total height can still exceed it and scroll.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* listHost = new QWidget(scroll);
    listHost->setObjectName(QStringLiteral("recentList"));
    m_list = new QVBoxLayout(listHost);
    m_list->setContentsMargins(0, 0, 6, 0);
    m_list->setSpacing(8);
    // Comes after the layout is installed on the host, the order QScrollArea requires. The scroll
    // area owns the host from here on.
    scroll->setWidget(listHost);
    side->addWidget(scroll, 1);

    m_error = label({}, "launcherError", this);
    m_error->setWordWrap(true);
    m_error->setAccessibleDescription(QStringLiteral("alert"));
    m_error->hide();
    side->addWidget(m_error);
    columns->addLayout(side, 6);

    // Must come last, since it writes to `m_count` and `m_list`, both created above. With no
    // entries and no loading yet, it shows the empty-list text.
    rebuildList();
}

// Clears the loading flag before the rebuild, so the placeholders give way to the entries in one
// step. The error and the path being opened stay as they are.
void LauncherView::setEntries(std::vector<RecentProjectEntry> entries) {
    m_entries = std::move(entries);
    m_loading = false;
    rebuildList();
}

// Keeps the stored entries, so turning loading off without new ones brings the former list back.
void LauncherView::setLoading(bool loading) {
    m_loading = loading;
    rebuildList();
}

void LauncherView::setError(const QString& error) {
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
}

// The rebuild is what disables or enables the rows, because makeEntryButton reads the path as it
// creates each one; an empty optional makes them clickable again.
void LauncherView::setOpeningPath(std::optional<std::string> path) {
    m_openingPath = std::move(path);
    rebuildList();
}

// The relative time is worked out once, when the offer is set. Without an offer the frame is
// hidden and the label keeps its old text.
void LauncherView::setRecoveryOffer(std::optional<RecoveryOffer> offer) {
    m_recoveryOffer = std::move(offer);
    if (m_recoveryOffer) {
        QString text = QString::fromStdString(m_recoveryOffer->projectName);
        if (m_recoveryOffer->savedAtMs) {
            text += QStringLiteral(" · ") + relativeTimeText(*m_recoveryOffer->savedAtMs, m_now());
        } else {
            text += QStringLiteral(" · left unsaved when the editor last closed");
        }
        m_recoveryText->setText(text);
    }
    m_recovery->setVisible(m_recoveryOffer.has_value());
}

// `nowMs` must hold a function: unlike the actions, the clock is called without a test, and the
// rebuild may call it at once.
void LauncherView::setClock(std::function<double()> nowMs) {
    m_now = std::move(nowMs);
    rebuildList();
}

QString LauncherView::countText() const {
    return m_count->text();
}

QString LauncherView::errorText() const {
    return m_error->text();
}

// Finds the rows by the object name makeEntryButton gives them, which leaves out the placeholders,
// the empty-list frame and the closing stretch, whose layout item has no widget.
std::vector<QWidget*> LauncherView::entryButtons() const {
    std::vector<QWidget*> buttons;
    for (int i = 0; i < m_list->count(); ++i) {
        QWidget* widget = m_list->itemAt(i)->widget();
        if (widget != nullptr && widget->objectName() == QLatin1String("recentEntry")) {
            buttons.push_back(widget);
        }
    }
    return buttons;
}

// Empties the layout and fills it for one of three states. Loading is tested first and hides
// stored entries; next comes the empty list, then one button per entry.
void LauncherView::rebuildList() {
    while (QLayoutItem* item = m_list->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Deletion waits for the event loop because a rebuild can start inside a row's own
            // click, when the openEntry action calls setOpeningPath; deleting at once would
            // destroy the button while its signal is being delivered. The old row has already left
            // the layout, so entryButtons no longer returns it.
            widget->deleteLater();
        }
        // takeAt hands over the layout item, which is separate from its widget and has to be freed
        // here.
        delete item;
    }
    if (m_loading) {
        m_count->clear();
        for (int i = 0; i < 3; ++i) {
            auto* placeholder = new QFrame;
            placeholder->setObjectName(QStringLiteral("recentPlaceholder"));
            // Matches the minimum height of an entry row, so the list does not jump when the
            // entries replace the placeholders.
            placeholder->setFixedHeight(106);
            m_list->addWidget(placeholder);
        }
    } else if (m_entries.empty()) {
        m_count->setText(countOf(0, "project", "projects"));
        auto* empty = new QFrame;
        empty->setObjectName(QStringLiteral("recentEmpty"));
        auto* layout = new QVBoxLayout(empty);
        layout->setContentsMargins(20, 28, 20, 28);
        auto* icon = new QLabel(empty);
        icon->setPixmap(theme::icon(QStringLiteral("recent")).pixmap(QSize(28, 28), devicePixelRatioF()));
        icon->setAlignment(Qt::AlignHCenter);
        layout->addWidget(icon);
        auto* first = label(QStringLiteral("No recent projects yet."), "emptyTitle", empty);
        auto* second =
            label(QStringLiteral("Your saved projects will appear here with a scene preview."), "emptyLine", empty);
        for (QLabel* text : {first, second}) {
            text->setAlignment(Qt::AlignHCenter);
            text->setWordWrap(true);
            layout->addWidget(text);
        }
        m_list->addWidget(empty);
    } else {
        m_count->setText(countOf(m_entries.size(), "project", "projects"));
        for (const RecentProjectEntry& entry : m_entries) {
            m_list->addWidget(makeEntryButton(entry));
        }
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    m_list->addStretch(1);
}

// Creates the button without a parent; adding it to `m_list` makes it a child of the list host,
// which then owns it.
QWidget* LauncherView::makeEntryButton(const RecentProjectEntry& entry) {
    auto* button = new QPushButton;
    button->setObjectName(QStringLiteral("recentEntry"));
    button->setCursor(Qt::PointingHandCursor);
    // A QPushButton sizes itself by its own text and icon, not by a layout inside it, so the
    // height is set by hand: 90 for the thumbnail plus margins of 8 above and below give 106.
    button->setMinimumHeight(106);
    button->setEnabled(!m_openingPath.has_value());
    button->setToolTip(entry.isLocal() ? QStringLiteral("Local workspace") : QString::fromStdString(entry.path));
    button->setAccessibleName(QString::fromStdString(entry.name));

    auto* layout = new QHBoxLayout(button);
    layout->setContentsMargins(8, 8, 14, 8);
    layout->setSpacing(14);
    auto* thumbnail = new PreviewThumbnail(button);
    thumbnail->setFixedSize(160, 90);
    thumbnail->setPreview(entry.preview);
    passClicks(thumbnail);
    layout->addWidget(thumbnail);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    QString location;
    // The order sets the priority: the entry being opened says so even if it is local, and a local
    // one shows no time. An entry that is neither and has no time gets an empty line.
    if (m_openingPath && *m_openingPath == entry.path) {
        location = QStringLiteral("Opening...");
    } else if (entry.isLocal()) {
        location = QStringLiteral("Local workspace");
    } else if (entry.lastOpenedAt) {
        location = relativeTimeText(*entry.lastOpenedAt, m_now());
    }
    // Without a preview object the caption is "Project scene · Zantu project". An object that
    // lacks both keys gives "Untitled scene · 0 entities".
    const bool hasPreview = entry.preview.is_object();
    const QString scene = hasPreview
                              ? QString::fromStdString(entry.preview.value("sceneName", std::string("Untitled scene")))
                              : QStringLiteral("Project scene");
    const std::size_t entities = hasPreview ? entry.preview.value("entityCount", std::size_t{0}) : 0;
    const QString caption = hasPreview ? countOf(entities, "entity", "entities") : QStringLiteral("Zantu project");
    auto* name = label(QString::fromStdString(entry.name.empty() ? std::string("Untitled project") : entry.name),
                       "entryName", button);
    auto* where = label(location, "entryLocation", button);
    auto* what = label(QStringLiteral("%1 · %2").arg(scene, caption), "entryCaption", button);
    for (QLabel* text : {name, where, what}) {
        passClicks(text);
        texts->addWidget(text);
    }
    texts->addStretch(1);
    layout->addLayout(texts, 1);

    // Captures the entry by value, since the parameter refers to an element of `m_entries`, which
    // setEntries replaces. The path is tested again at click time, in addition to the disabled
    // state set above.
    connect(button, &QPushButton::clicked, this, [this, entry] {
        if (!m_openingPath && m_actions.openEntry) {
            m_actions.openEntry(entry);
        }
    });
    return button;
}

} // namespace zantu::editor
