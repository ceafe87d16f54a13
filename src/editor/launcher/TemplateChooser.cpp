/*
 * Builds the template dialog and runs project creation in the background. A click on a card goes
 * through select, which stores the id and redraws the checked states. Create, a double click and
 * Return all end in create, which sets the busy flag and starts a detached thread. The thread
 * works on copies only and posts its outcome to the UI thread, where finish clears the flag and
 * either shows the error or closes and passes the project on. Since the widget's members are
 * touched on the UI thread alone, they need no lock.
 */
#include "editor/launcher/TemplateChooser.h"

#include "editor/theme/theme.h"
#include "engine/project/createProject.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <thread>

namespace zantu::editor {

namespace {

constexpr const char* kFooterNote = "Creating a project replaces the current workspace. Save first if needed.";

/// A template card reacts to a double click by creating at once.
class DoubleClickFilter : public QObject {
public:
    // The filter is owned by the parent it is given, here the card's button, so it goes away
    // together with the card.
    DoubleClickFilter(QObject* parent, std::function<void()> action) : QObject(parent), m_action(std::move(action)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonDblClick) {
            m_action();
            // Returning true keeps the second press of a double click from the button, so it
            // cannot toggle the card again.
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_action;
};

QLabel* label(const QString& text, const char* objectName, QWidget* parent) {
    auto* widget = new QLabel(text, parent);
    widget->setObjectName(QString::fromLatin1(objectName));
    // A press on the text must fall through to the card's button beneath it, otherwise clicks and
    // double clicks on a label would not select or create.
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    return widget;
}

} // namespace

TemplateChooser::TemplateChooser(QWidget* window, Creator creator, Created created)
    : ModalOverlay(window, 760), m_creator(std::move(creator)), m_created(std::move(created)),
      m_alive(std::make_shared<bool>(true)) {
    setObjectName(QStringLiteral("templateChooser"));
    QVBoxLayout* layout = cardLayout();
    layout->addWidget(label(QStringLiteral("NEW WORKSPACE"), "kicker", card()));
    layout->addWidget(label(QStringLiteral("Choose a template"), "dialogTitle", card()));
    layout->addSpacing(8);

    auto* cards = new QHBoxLayout;
    cards->setSpacing(12);
    for (const ProjectTemplateDefinition& definition : PROJECT_TEMPLATES) {
        auto* button = new QPushButton(card());
        button->setObjectName(QStringLiteral("templateCard"));
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumSize(210, 170);
        button->setAccessibleName(QString::fromStdString(definition.name));
        auto* content = new QVBoxLayout(button);
        content->setContentsMargins(16, 14, 16, 14);
        content->setSpacing(6);
        auto* icon = new QLabel(button);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        icon->setPixmap(theme::icon(QStringLiteral("template")).pixmap(QSize(22, 22), devicePixelRatioF()));
        content->addWidget(icon);
        content->addWidget(label(QString::fromStdString(definition.name), "templateName", button));
        auto* description = label(QString::fromStdString(definition.description), "templateDescription", button);
        description->setWordWrap(true);
        content->addWidget(description);
        content->addStretch(1);
        QStringList tags;
        for (const std::string& feature : definition.features) {
            tags << QString::fromStdString(feature);
        }
        auto* features = label(tags.join(QStringLiteral("  ·  ")), "templateTags", button);
        features->setWordWrap(true);
        content->addWidget(features);
        cards->addWidget(button);
        const std::string id = definition.id;
        // A checkable button flips itself when clicked, so clicking the chosen card would uncheck
        // it. Going through select sets every card's state again and keeps exactly that card
        // checked.
        connect(button, &QPushButton::clicked, this, [this, id] { select(id); });
        button->installEventFilter(new DoubleClickFilter(button, [this, id] {
            select(id);
            create();
        }));
        m_cards.emplace_back(id, button);
    }
    layout->addLayout(cards);
    layout->addSpacing(10);

    auto* footer = new QHBoxLayout;
    m_footer = new QLabel(QString::fromLatin1(kFooterNote), card());
    m_footer->setObjectName(QStringLiteral("dialogFooter"));
    m_footer->setWordWrap(true);
    footer->addWidget(m_footer, 1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), card());
    m_cancel->setObjectName(QStringLiteral("secondaryButton"));
    m_create = new QPushButton(QStringLiteral("Create"), card());
    m_create->setObjectName(QStringLiteral("primaryButton"));
    m_create->setDefault(true);
    footer->addWidget(m_cancel);
    footer->addWidget(m_create);
    layout->addLayout(footer);
    connect(m_cancel, &QPushButton::clicked, this, [this] { close(); });
    connect(m_create, &QPushButton::clicked, this, [this] { create(); });
    // This has to follow the loop above, because select can only check cards already in m_cards.
    select(m_selected);
}

TemplateChooser::~TemplateChooser() {
    *m_alive = false;
}

void TemplateChooser::start() {
    // Reopening during a creation leaves the choice and the footer as they are. Otherwise the
    // choice goes back to the platformer, whatever was picked last time.
    if (!m_busy) {
        select("platformer");
        m_footer->setText(QString::fromLatin1(kFooterNote));
        m_footer->setProperty("error", false);
    }
    open();
}

void TemplateChooser::select(const std::string& templateId) {
    if (m_busy) {
        return;
    }
    // The id is not checked against the cards: an unknown one is stored and leaves every card
    // unchecked.
    m_selected = templateId;
    for (const auto& [id, button] : m_cards) {
        button->setChecked(id == templateId);
    }
}

void TemplateChooser::create() {
    if (m_busy) {
        return;
    }
    // Set before the thread starts, so that a second Return or double click stops at the guard
    // above instead of creating twice.
    setBusy(true);
    // The starter scripts are compiled by the TypeScript compiler, which takes a moment: the window stays live.
    std::thread([creator = m_creator, id = m_selected, alive = m_alive, self = QPointer<TemplateChooser>(this)] {
        ProjectPtr project;
        std::string error;
        try {
            project = creator(id);
            if (!project) {
                error = "Project creation failed";
            }
        } catch (const std::exception& failure) {
            // An empty message is replaced because finish takes an empty error as success.
            error = *failure.what() != '\0' ? failure.what() : "Project creation failed";
        } catch (...) {
            error = "Project creation failed";
        }
        QMetaObject::invokeMethod(
            qApp,
            [self, alive, project, error] {
                // The outcome may arrive after the dialog is destroyed. The destructor clears the
                // shared flag on this same UI thread, so the test and the call to finish cannot be
                // interrupted by it.
                if (*alive && self) {
                    self->finish(project, error);
                }
            },
            Qt::QueuedConnection);
    }).detach();
}

void TemplateChooser::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // While busy, create returns at once, yet the key is still accepted and goes no further.
        create();
        event->accept();
        return;
    }
    ModalOverlay::keyPressEvent(event);
}

QString TemplateChooser::footerText() const {
    return m_footer->text();
}

void TemplateChooser::setBusy(bool busy) {
    m_busy = busy;
    setClosable(!busy);
    m_cancel->setEnabled(!busy);
    m_create->setEnabled(!busy);
    m_create->setText(busy ? QStringLiteral("Creating…") : QStringLiteral("Create"));
    for (const auto& entry : m_cards) {
        entry.second->setEnabled(!busy);
    }
}

void TemplateChooser::finish(ProjectPtr project, const std::string& error) {
    // Cleared for both outcomes, so that after a failure the user can choose again and retry.
    setBusy(false);
    if (!error.empty()) {
        m_footer->setText(QString::fromStdString(error));
        m_footer->setProperty("error", true);
        // Style sheet rules that depend on a dynamic property are not evaluated again when it
        // changes. Unpolishing and polishing makes the label pick up its error look.
        m_footer->style()->unpolish(m_footer);
        m_footer->style()->polish(m_footer);
        return;
    }
    close();
    if (m_created) {
        m_created(std::move(project));
    }
}

} // namespace zantu::editor
