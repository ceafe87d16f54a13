/*
 * Shows the project's input actions as a column of cards beside the touch control editor, and
 * keeps both the cards and a running capture in step with the store. Edits go to the store, and a
 * subscription on the project leads back to refreshActions(), which compares the input map with
 * the last one shown and reuses or replaces cards by position. Captured input takes the same
 * route: the capture callback writes the binding to the store. refreshCapture() then passes the
 * capture state to the cards, so it needs m_cards to hold no null entries.
 */
#include "editor/inputmap/InputMapPanel.h"

#include "editor/inputmap/ActionCard.h"
#include "editor/inputmap/MobileControlsEditor.h"
#include "editor/theme/theme.h"
#include "engine/input/inputMap.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>

namespace zantu::editor {
namespace {

// The scroll area takes ownership of the content, which is why callers may create it without a
// parent. The content follows the width of the area, as there is no horizontal scroll bar to reach
// anything wider.
QScrollArea* scrollArea(QWidget* content, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setObjectName(QStringLiteral("inputScroll"));
    area->setWidget(content);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return area;
}

// Normalized settings may still carry no button list; that case becomes an empty vector, so
// callers need not tell the two apart.
std::vector<TouchButtonSettings> touchButtonsOf(const InputConfiguration& input) {
    return normalizeTouchControls(input.touchControls).buttons.value_or(std::vector<TouchButtonSettings>{});
}

} // namespace

InputMapPanel::InputMapPanel(EditorStore& store, QWidget* parent) : QWidget(parent), m_store(store) {
    setObjectName(QStringLiteral("inputMapPanel"));

    // Left: the actions.
    auto* actions = new QWidget(this);
    actions->setObjectName(QStringLiteral("inputActions"));
    auto* actionsLayout = new QVBoxLayout(actions);
    actionsLayout->setContentsMargins(12, 10, 8, 8);
    actionsLayout->setSpacing(8);

    // One line: the title and its hint, then the form that adds an action and the count.
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* title = new QLabel(QStringLiteral("Input Actions"), actions);
    title->setObjectName(QStringLiteral("inputHeading"));
    header->addWidget(title);
    auto* subtitle =
        new QLabel(QStringLiteral("Runtime scripts read actions instead of device-specific keys."), actions);
    subtitle->setObjectName(QStringLiteral("inputHint"));
    subtitle->setMinimumWidth(0);
    // An ignored width hint lets the long sentence be cut short when space is tight, instead of
    // forcing a wide minimum on the whole panel.
    subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(subtitle, 1);
    auto* formLabel = new QLabel(QStringLiteral("New action"), actions);
    formLabel->setObjectName(QStringLiteral("fieldLabel"));
    header->addWidget(formLabel);
    m_newAction = new QLineEdit(actions);
    m_newAction->setObjectName(QStringLiteral("newActionName"));
    m_newAction->setPlaceholderText(QStringLiteral("Dash"));
    m_newAction->setAccessibleName(QStringLiteral("New action"));
    m_newAction->setFixedWidth(170);
    // textEdited fires for typing but not for changes made by code, so the old message goes as
    // soon as the user starts to correct the name.
    connect(m_newAction, &QLineEdit::textEdited, this, [this] { showMessage({}); });
    connect(m_newAction, &QLineEdit::returnPressed, this, [this] { submitNewAction(); });
    header->addWidget(m_newAction);
    m_addAction = new QPushButton(theme::icon(QStringLiteral("add")), QStringLiteral("Add input action"), actions);
    m_addAction->setObjectName(QStringLiteral("addInputAction"));
    connect(m_addAction, &QPushButton::clicked, this, [this] { submitNewAction(); });
    header->addWidget(m_addAction);
    m_count = new QLabel(actions);
    m_count->setObjectName(QStringLiteral("inputCount"));
    header->addWidget(m_count);
    actionsLayout->addLayout(header);

    m_message = new QLabel(actions);
    m_message->setObjectName(QStringLiteral("inputAlert"));
    m_message->setAccessibleName(QStringLiteral("Action name problem"));
    m_message->setWordWrap(true);
    m_message->hide();
    actionsLayout->addWidget(m_message);

    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("inputActionList"));
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 4, 0);
    m_listLayout->setSpacing(6);
    // The stretch stays last in the layout and pushes the cards to the top. New cards are inserted
    // by index, which places them before it.
    m_listLayout->addStretch(1);
    actionsLayout->addWidget(scrollArea(m_list, actions), 1);

    // Right: the touch controls.
    m_mobile = new MobileControlsEditor(store);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("inputMapSplitter"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(actions);
    auto* mobileScroll = scrollArea(m_mobile, splitter);
    mobileScroll->setMinimumWidth(320);
    splitter->addWidget(mobileScroll);
    // Extra width is shared three to two between the actions and the touch controls.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    m_capture.setOnCaptured([this](const CaptureTarget& target, const InputBinding& binding) {
        m_store.updateInputBinding(target.action, target.index, binding);
    });
    m_capture.setOnChanged([this] { refreshCapture(); });

    // Fills the cards once by hand, so the panel does not depend on a later project change for its
    // first content.
    refreshActions();
    m_subscription = ScopedSubscription(subscribeSelector(
        m_store, [](const EditorState& s) { return s.project; },
        [this](const auto&, const auto&) { refreshActions(); }));
}

InputMapPanel::~InputMapPanel() = default;

void InputMapPanel::setGamepadSource(std::shared_ptr<GamepadSource> source) {
    m_capture.setGamepadSource(std::move(source));
}

// Asks isHidden() rather than isVisible(), because a label inside a panel that is not on screen is
// not visible even when its message is set.
QString InputMapPanel::validationMessage() const {
    return m_message->isHidden() ? QString() : m_message->text();
}

void InputMapPanel::showMessage(const QString& message) {
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
}

// The typed text is cleared only after the store has accepted the action, so a refused name stays
// in the field to be corrected. Clearing by code does not emit textEdited, hence the explicit
// reset of the message.
bool InputMapPanel::submitNewAction() {
    const std::string name = m_newAction->text().toStdString();
    if (const std::optional<std::string> error = actionNameError(name, m_store.getState().project->input)) {
        showMessage(QString::fromStdString(*error));
        return false;
    }
    if (!m_store.createInputAction(name)) {
        return false;
    }
    m_newAction->clear();
    showMessage({});
    return true;
}

void InputMapPanel::refreshActions() {
    const ProjectPtr& project = m_store.getState().project;
    // The subscription watches the whole project, so most of the work is avoided here when the
    // input map itself is equal to the one shown. The touch buttons are part of that map and need
    // no check of their own.
    if (!project || (m_input && project->input == *m_input)) {
        return;
    }
    const InputConfiguration& input = project->input;
    std::vector<TouchButtonSettings> touchButtons = touchButtonsOf(input);
    const std::size_t count = input.actions.size();
    m_count->setText(count == 1 ? QStringLiteral("1 action") : QStringLiteral("%1 actions").arg(count));

    // Cards that still fit their action are updated in place, so a field being edited keeps its focus; the
    // others are made again (an added or removed binding, a renamed or moved action).
    std::vector<ActionCard*> cards;
    cards.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const InputActionDefinition& action = input.actions[i];
        if (i < m_cards.size() && m_cards[i] && m_cards[i]->fits(action)) {
            m_cards[i]->update(action, touchButtons);
            // The old slot is set to null to mark the card as taken over; the loop over stale
            // cards below skips it.
            cards.push_back(std::exchange(m_cards[i], nullptr));
            continue;
        }
        auto* card = new ActionCard(m_store, m_capture, action, touchButtons, m_list);
        // With two old cards and three actions, indexes 0 and 1 are replaced in place if they do
        // not fit, and index 2 is inserted before the stretch. The replaced card stays in m_cards
        // so that the next loop disposes of it.
        if (i < m_cards.size() && m_cards[i]) {
            m_cards[i]->retire();
            m_listLayout->replaceWidget(m_cards[i], card);
        } else {
            m_listLayout->insertWidget(static_cast<int>(i), card);
        }
        cards.push_back(card);
    }
    for (ActionCard* stale : m_cards) {
        if (stale) {
            // Later, not now: the change may come from a click inside this card.
            stale->retire();
            m_listLayout->removeWidget(stale);
            stale->hide();
            stale->deleteLater();
        }
    }
    // Has to come before the capture check: cancel() calls back into refreshCapture(), which walks
    // m_cards, and the old vector holds null where cards were reused.
    m_cards = std::move(cards);
    m_input = input;
    m_touchButtons = std::move(touchButtons);

    // A capture whose binding is gone or changed kind has nothing left to replace.
    if (const auto& target = m_capture.target()) {
        // The target is looked up by name, then its index and kind are checked. With target index
        // 2 and only two bindings left, 2 >= 2 holds and the capture is cancelled. After a
        // successful capture the target is already empty, so this step is skipped.
        const auto action = std::find_if(input.actions.begin(), input.actions.end(),
                                         [&](const InputActionDefinition& a) { return a.name == target->action; });
        if (action == input.actions.end() || target->index >= action->bindings.size() ||
            action->bindings[target->index].kind != target->kind) {
            m_capture.cancel();
        }
    }
    // Needed even when nothing was cancelled, since cards made in this pass have not been told the
    // capture state yet.
    refreshCapture();
}

void InputMapPanel::refreshCapture() {
    for (ActionCard* card : m_cards) {
        card->showCapture(m_capture);
    }
}

} // namespace zantu::editor
