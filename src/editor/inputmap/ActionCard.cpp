/*
 * Builds the card of one input action and the editable rows of its bindings. A field edit copies
 * the row's binding, changes one member and passes the whole copy to the store through write,
 * which leaves m_binding alone. New values come back through ActionCard::update and
 * BindingRow::setBinding. Rows and their widgets are created once, in the constructors, so an
 * action with another name or other binding kinds needs a new card, which is what fits tells. A
 * card to be discarded must be retired first, since its rows address bindings by index.
 */
#include "editor/inputmap/ActionCard.h"

#include "editor/inputmap/NumberField.h"
#include "editor/store/EditorStore.h"
#include "editor/theme/theme.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace zantu::editor {
namespace {

// What the panel shows for a binding kind. The order of kKinds is also the order of the add
// buttons in a card's header.
struct KindInfo {
    const char* kind;
    const char* label;  // shown on a binding row
    const char* button; // the button that appends one
    const char* icon;
};

constexpr std::array<KindInfo, 5> kKinds{{
    {"key", "Key", " Key", "input-key"},
    {"mouse", "Mouse", " Mouse", "input-mouse"},
    {"gamepad-button", "Pad button", " Button", "input-gamepad"},
    {"gamepad-axis", "Pad axis", " Axis", "input-gamepad"},
    {"touch", "Touch", " Touch", "input-touch"},
}};

const KindInfo& kindInfo(std::string_view kind) {
    for (const KindInfo& info : kKinds) {
        if (kind == info.kind) {
            return info;
        }
    }
    // An unknown kind borrows the label and icon of the first entry, but gets no fields, because
    // build and setBinding test the binding's own kind.
    return kKinds[0];
}

// Inclusive upper limits for fields that start at 0, so 15 allows sixteen values. A stored value
// above its limit is shown clamped, while m_binding keeps the real one.
constexpr int kMaxPad = 15;
constexpr int kMaxButton = 31;
constexpr int kMaxAxis = 15;
constexpr int kMaxMouseButton = 15;

QSpinBox* numberBox(const QString& prefix, int max, const QString& name, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setPrefix(prefix);
    box->setRange(0, max);
    // Without keyboard tracking the value is reported on Enter, focus loss or a step. With it,
    // typing 12 would write 1 to the store first and then 12.
    box->setKeyboardTracking(false);
    box->setAccessibleName(name);
    box->setMinimumWidth(84);
    scrollPastUnlessFocused(box);
    return box;
}

// Stick directions are tried before buttons, so a button with the id "left" would read "Stick
// left". A button "jump" without a label gives "Button jump"; if no such button exists, the text
// is "jump (missing)".
QString touchControlText(const std::string& control, const std::vector<TouchButtonSettings>& buttons) {
    static constexpr std::array<std::pair<const char*, const char*>, 4> kStick{
        {{"left", "Stick left"}, {"right", "Stick right"}, {"up", "Stick up"}, {"down", "Stick down"}}};
    for (const auto& [id, text] : kStick) {
        if (control == id) {
            return QString::fromLatin1(text);
        }
    }
    for (const TouchButtonSettings& button : buttons) {
        if (button.id == control) {
            return QStringLiteral("Button %1")
                .arg(QString::fromStdString(button.label.empty() ? button.id : button.label));
        }
    }
    return QStringLiteral("%1 (missing)").arg(QString::fromStdString(control));
}

bool sameKinds(const std::vector<InputBinding>& a, const std::vector<InputBinding>& b) {
    // With both end iterators given, lists of different length are unequal. Kinds are compared by
    // position and the other values are ignored.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const InputBinding& x, const InputBinding& y) { return x.kind == y.kind; });
}

} // namespace

// ---- BindingRow ---------------------------------------------------------------------------------------------

BindingRow::BindingRow(EditorStore& store, BindingCapture& capture, std::string action, std::size_t index,
                       const InputBinding& binding, const std::vector<TouchButtonSettings>& touchButtons,
                       QWidget* parent)
    : QWidget(parent), m_store(store), m_capture(capture), m_action(std::move(action)), m_index(index),
      m_binding(binding) {
    setObjectName(QStringLiteral("bindingRow"));
    // build creates the widgets for the kind in m_binding, and setBinding then fills them by their
    // position in m_fields, so this order is required.
    build(touchButtons);
    setBinding(binding, touchButtons);
}

void BindingRow::build(const std::vector<TouchButtonSettings>& touchButtons) {
    const KindInfo& info = kindInfo(m_binding.kind);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* icon = new QLabel(this);
    icon->setPixmap(theme::icon(QString::fromLatin1(info.icon)).pixmap(16, 16));
    layout->addWidget(icon);
    auto* kind = new QLabel(QString::fromLatin1(info.label), this);
    kind->setObjectName(QStringLiteral("bindingKind"));
    kind->setFixedWidth(74);
    layout->addWidget(kind);

    // Adds a number field tied to one int member of the binding. The pointer to member lets the
    // same handler serve button, gamepad and axis. The order of these calls fixes the positions in
    // m_fields that setBinding relies on.
    const auto spin = [this, layout](const QString& prefix, int max, const QString& name, int InputBinding::*member) {
        QSpinBox* box = numberBox(prefix, max, name, this);
        connect(box, &QSpinBox::valueChanged, this, [this, member](int value) {
            InputBinding next = m_binding;
            next.*member = value;
            write(next);
        });
        m_fields.push_back(box);
        layout->addWidget(box);
    };

    if (m_binding.kind == "key") {
        auto* code = new QLineEdit(this);
        code->setPlaceholderText(QStringLiteral("KeyA"));
        code->setAccessibleName(QStringLiteral("Key code"));
        code->setToolTip(QStringLiteral("A keyboard code such as KeyA, ArrowLeft or Space; or use Listen"));
        code->setFixedWidth(150);
        // This fires on Enter and on focus loss, even when nothing was typed; write then drops the
        // unchanged binding.
        connect(code, &QLineEdit::editingFinished, this, [this, code] {
            InputBinding next = m_binding;
            next.code = code->text().trimmed().toStdString();
            write(next);
        });
        m_fields.push_back(code);
        layout->addWidget(code);
    } else if (m_binding.kind == "mouse") {
        spin(QStringLiteral("Button "), kMaxMouseButton, QStringLiteral("Mouse button"), &InputBinding::button);
    } else if (m_binding.kind == "gamepad-button") {
        spin(QStringLiteral("Pad "), kMaxPad, QStringLiteral("Gamepad"), &InputBinding::gamepad);
        spin(QStringLiteral("Button "), kMaxButton, QStringLiteral("Gamepad button"), &InputBinding::button);
    } else if (m_binding.kind == "gamepad-axis") {
        spin(QStringLiteral("Pad "), kMaxPad, QStringLiteral("Gamepad"), &InputBinding::gamepad);
        spin(QStringLiteral("Axis "), kMaxAxis, QStringLiteral("Axis"), &InputBinding::axis);
        auto* direction = new QComboBox(this);
        direction->setAccessibleName(QStringLiteral("Direction"));
        scrollPastUnlessFocused(direction);
        // Minus must stay at index 0 and plus at index 1, as setBinding selects them by position.
        // The items are added before the connect because the first one becomes current and would
        // be reported as a change.
        direction->addItem(QStringLiteral("\u2212"), -1);
        direction->addItem(QStringLiteral("+"), 1);
        connect(direction, &QComboBox::currentIndexChanged, this, [this, direction](int item) {
            InputBinding next = m_binding;
            next.direction = direction->itemData(item).toInt();
            write(next);
        });
        m_fields.push_back(direction);
        layout->addWidget(direction);
        auto* threshold = new QDoubleSpinBox(this);
        threshold->setPrefix(QStringLiteral("Threshold "));
        threshold->setRange(0, 1);
        threshold->setSingleStep(0.05);
        threshold->setDecimals(2);
        threshold->setKeyboardTracking(false);
        threshold->setAccessibleName(QStringLiteral("Threshold"));
        scrollPastUnlessFocused(threshold);
        connect(threshold, &QDoubleSpinBox::valueChanged, this, [this](double value) {
            InputBinding next = m_binding;
            next.threshold = value;
            write(next);
        });
        m_fields.push_back(threshold);
        layout->addWidget(threshold);
    } else if (m_binding.kind == "touch") {
        auto* control = new QComboBox(this);
        control->setAccessibleName(QStringLiteral("Touch control"));
        control->setMinimumWidth(150);
        scrollPastUnlessFocused(control);
        connect(control, &QComboBox::currentIndexChanged, this, [this, control](int item) {
            InputBinding next = m_binding;
            next.control = control->itemData(item).toString().toStdString();
            write(next);
        });
        m_fields.push_back(control);
        layout->addWidget(control);
        // Has to follow the push_back above, as fillTouchControls takes the combo box from the
        // front of m_fields.
        fillTouchControls(touchButtons);
    }
    layout->addStretch(1);

    // A touch binding has its control picked from the list, so m_listen stays null for it.
    if (m_binding.kind != "touch") {
        m_listen = new QPushButton(theme::icon(QStringLiteral("listen")), QStringLiteral("Listen"), this);
        m_listen->setObjectName(QStringLiteral("listenButton"));
        m_listen->setCheckable(true);
        m_listen->setToolTip(QStringLiteral("Press the input to bind; Escape cancels"));
        connect(m_listen, &QPushButton::clicked, this, [this] {
            const CaptureTarget target{m_action, m_index, m_binding.kind};
            // A click on the row that is already being captured cancels; a click on another row
            // starts a capture for that one. The click also flips the button's checked state,
            // which setCapturing sets again from the actual capture.
            if (m_capture.target() == target) {
                m_capture.cancel();
            } else {
                m_capture.start(target);
            }
        });
        layout->addWidget(m_listen);
    }
    m_remove = new QToolButton(this);
    m_remove->setObjectName(QStringLiteral("inputRemove"));
    m_remove->setIcon(theme::icon(QStringLiteral("remove")));
    m_remove->setAutoRaise(true);
    m_remove->setFocusPolicy(Qt::StrongFocus);
    m_remove->setToolTip(QStringLiteral("Remove binding"));
    m_remove->setAccessibleName(QStringLiteral("Remove binding"));
    // The index is fixed for the life of the row. Removing a binding shortens the list, so fits
    // then fails for this card and its old indexes must not be used any more.
    connect(m_remove, &QToolButton::clicked, this, [this] { m_store.removeInputBinding(m_action, m_index); });
    layout->addWidget(m_remove);
}

void BindingRow::fillTouchControls(const std::vector<TouchButtonSettings>& touchButtons) {
    auto* control = static_cast<QComboBox*>(m_fields.front());
    // Clearing and filling move the current index, which would otherwise reach the store as if the
    // user had picked another control.
    const QSignalBlocker block(control);
    control->clear();
    for (const char* stick : {"left", "right", "up", "down"}) {
        control->addItem(touchControlText(stick, touchButtons), QString::fromLatin1(stick));
    }
    for (const TouchButtonSettings& button : touchButtons) {
        control->addItem(touchControlText(button.id, touchButtons), QString::fromStdString(button.id));
    }
    // A control that names a removed button stays visible rather than silently changing.
    if (control->findData(QString::fromStdString(m_binding.control)) < 0) {
        control->addItem(touchControlText(m_binding.control, touchButtons), QString::fromStdString(m_binding.control));
    }
    // Kept so that setBinding can skip the refill while the touch buttons are unchanged.
    m_touchButtons = touchButtons;
}

void BindingRow::setBinding(const InputBinding& binding, const std::vector<TouchButtonSettings>& touchButtons) {
    // Stored first, because fillTouchControls reads the control from m_binding to decide whether
    // to add a missing entry.
    m_binding = binding;
    // Makes write ignore signals that the changes below may raise; the flag is restored on leaving
    // the method.
    const QScopedValueRollback updating(m_updating, true);
    const auto setSpin = [](QWidget* widget, int value) {
        auto* box = static_cast<QSpinBox*>(widget);
        const QSignalBlocker block(box);
        box->setValue(value);
    };
    if (binding.kind == "key") {
        auto* code = static_cast<QLineEdit*>(m_fields[0]);
        // Text being typed is not overwritten: with "KeyB" half entered and "KeyA" in the store,
        // the field keeps the user's text. If it matches apart from outer spaces, it is set to the
        // trimmed form.
        if (!code->hasFocus() || code->text().trimmed().toStdString() == binding.code) {
            code->setText(QString::fromStdString(binding.code));
        }
    } else if (binding.kind == "mouse") {
        setSpin(m_fields[0], binding.button);
    } else if (binding.kind == "gamepad-button") {
        setSpin(m_fields[0], binding.gamepad);
        setSpin(m_fields[1], binding.button);
    } else if (binding.kind == "gamepad-axis") {
        setSpin(m_fields[0], binding.gamepad);
        setSpin(m_fields[1], binding.axis);
        auto* direction = static_cast<QComboBox*>(m_fields[2]);
        const QSignalBlocker blockDirection(direction);
        // A direction of 0 is shown as plus, like positive values.
        direction->setCurrentIndex(binding.direction < 0 ? 0 : 1);
        auto* threshold = static_cast<QDoubleSpinBox*>(m_fields[3]);
        const QSignalBlocker blockThreshold(threshold);
        threshold->setValue(binding.threshold);
    } else if (binding.kind == "touch") {
        auto* control = static_cast<QComboBox*>(m_fields[0]);
        // A control absent from the list also forces a refill, which appends it as missing, so the
        // findData below finds an entry.
        if (touchButtons != m_touchButtons || control->findData(QString::fromStdString(binding.control)) < 0) {
            fillTouchControls(touchButtons);
        }
        const QSignalBlocker block(control);
        control->setCurrentIndex(control->findData(QString::fromStdString(binding.control)));
    }
}

void BindingRow::write(const InputBinding& binding) {
    // Nothing is written while values are being loaded, after the row is retired, or when the
    // binding equals the one shown. The last case also keeps a mere focus change from reaching the
    // store.
    if (m_updating || m_retired || binding == m_binding) {
        return;
    }
    m_store.updateInputBinding(m_action, m_index, binding);
}

void BindingRow::setCapturing(bool capturing, bool noGamepad) {
    if (!m_listen) {
        return;
    }
    // setChecked does not emit clicked, so showing the state cannot start or cancel a capture.
    m_listen->setChecked(capturing);
    m_listen->setText(capturing ? QStringLiteral("Press\u2026") : QStringLiteral("Listen"));
    m_listen->setToolTip(noGamepad ? QStringLiteral("No gamepad is connected: plug one in, or press Escape to cancel")
                                   : QStringLiteral("Press the input to bind; Escape cancels"));
}

// ---- ActionCard ---------------------------------------------------------------------------------------------

ActionCard::ActionCard(EditorStore& store, BindingCapture& capture, const InputActionDefinition& action,
                       const std::vector<TouchButtonSettings>& touchButtons, QWidget* parent)
    : QFrame(parent), m_store(store), m_capture(capture), m_action(action) {
    setObjectName(QStringLiteral("inputActionCard"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(5);

    auto* header = new QHBoxLayout;
    header->setSpacing(4);
    auto* name = new QLabel(QString::fromStdString(action.name), this);
    name->setObjectName(QStringLiteral("inputActionName"));
    name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    header->addWidget(name);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("inputDim"));
    header->addWidget(m_count);
    header->addStretch(1);
    for (const KindInfo& info : kKinds) {
        auto* add = new QToolButton(this);
        add->setObjectName(QStringLiteral("addBinding"));
        add->setText(QString::fromLatin1(info.button));
        add->setIcon(theme::icon(QStringLiteral("add")));
        add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // Taking the focus commits a field being typed in before the card changes.
        add->setFocusPolicy(Qt::StrongFocus);
        add->setToolTip(QStringLiteral("Add a %1 binding").arg(QString::fromLatin1(info.label).toLower()));
        // Copies the pointer to the kind's string literal, which outlives the card, instead of
        // capturing the loop variable by reference.
        connect(add, &QToolButton::clicked, this,
                [this, kind = info.kind] { m_store.addInputBinding(m_action.name, kind); });
        header->addWidget(add);
    }
    auto* remove = new QToolButton(this);
    remove->setObjectName(QStringLiteral("inputRemove"));
    remove->setIcon(theme::icon(QStringLiteral("delete")));
    remove->setAutoRaise(true);
    remove->setFocusPolicy(Qt::StrongFocus);
    const QString removeText = QStringLiteral("Remove %1").arg(name->text());
    remove->setToolTip(removeText);
    remove->setAccessibleName(removeText);
    connect(remove, &QToolButton::clicked, this, [this] { m_store.removeInputAction(m_action.name); });
    header->addSpacing(6);
    header->addWidget(remove);
    layout->addLayout(header);

    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(4);
    layout->addLayout(m_rowsLayout);
    // A row's position in m_rows equals its binding's index; update and showCapture depend on
    // that. The card owns the rows as their Qt parent, so the vector needs no cleanup.
    for (std::size_t i = 0; i < action.bindings.size(); ++i) {
        auto* row = new BindingRow(store, capture, action.name, i, action.bindings[i], touchButtons, this);
        m_rows.push_back(row);
        m_rowsLayout->addWidget(row);
    }
    // This hint never has to be removed: once a binding is added, fits returns false and the card
    // is no longer updated.
    if (action.bindings.empty()) {
        auto* none = new QLabel(QStringLiteral("No bindings: add one with the buttons above."), this);
        none->setObjectName(QStringLiteral("inputDim"));
        m_rowsLayout->addWidget(none);
    }
    update(action, touchButtons);
}

bool ActionCard::fits(const InputActionDefinition& action) const {
    // Changed codes, buttons or thresholds still fit, and so does swapping two key bindings.
    // Swapping a key with a mouse binding does not, because the rows' widgets would be of the
    // wrong kind.
    return action.name == m_action.name && sameKinds(action.bindings, m_action.bindings);
}

void ActionCard::update(const InputActionDefinition& action, const std::vector<TouchButtonSettings>& touchButtons) {
    m_action = action;
    const std::size_t n = action.bindings.size();
    m_count->setText(n == 1 ? QStringLiteral("1 binding") : QStringLiteral("%1 bindings").arg(n));
    // A row casts its widgets by the kind of the binding it receives, so passing an action that
    // does not fit would break those casts. The double bound only guards against differing counts.
    for (std::size_t i = 0; i < m_rows.size() && i < n; ++i) {
        m_rows[i]->setBinding(action.bindings[i], touchButtons);
    }
}

void ActionCard::retire() {
    // A late write from an old row would go to whatever binding now has its index. After binding 0
    // is removed, for example, old row 1 would address the former binding 2.
    for (BindingRow* row : m_rows) {
        row->retire();
    }
}

void ActionCard::showCapture(const BindingCapture& capture) {
    const std::optional<CaptureTarget>& target = capture.target();
    // The prefix covers both "gamepad-button" and "gamepad-axis".
    const bool noGamepad = target && target->kind.starts_with("gamepad") && !capture.gamepadConnected();
    // Visits all rows, not just the target, so that the mark also disappears from a row whose
    // capture has ended or moved elsewhere.
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const bool capturing = target && target->action == m_action.name && target->index == i;
        m_rows[i]->setCapturing(capturing, capturing && noGamepad);
    }
}

} // namespace zantu::editor
