// The hand-written rows of the UI Button card (its animated feedback and the focus hint) and the hints the
// cards end with.
#include "editor/inspector/ComponentCard.h"
#include "editor/inspector/handWrittenRows.h"

#include "shared/types/components/ui_button.h"

#include <nlohmann/json.hpp>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>

#include <array>
#include <memory>

namespace zantu::editor {
namespace {

// The card is the label's Qt parent, so it deletes the label with itself and no caller has to. The
// object name lets hints be found or styled as a group, and word wrap lets long sentences fit a
// narrow card.
QLabel* hintLabel(ComponentCard& card, const QString& text) {
    auto* hint = new QLabel(text, &card);
    hint->setObjectName(QStringLiteral("hint"));
    hint->setWordWrap(true);
    return hint;
}

} // namespace

// A hint edits no field and its text never changes, so the row gets a null field and a refresh
// that does nothing.
void addHintRow(ComponentCard& card, const QString& text) {
    card.addCustomRow(nullptr, QString(), hintLabel(card, text), [] {});
}

// Binds a multi-line text box to a string field in both directions: typing writes the field, and
// the row's refresh reads it back. The lambdas hold the card and the field by reference, so the
// field description must live as long as the row.
void addTextAreaRow(ComponentCard& card, const FieldInfo& field) {
    auto* area = new QPlainTextEdit(&card);
    // Tab moves to the next control instead of putting a tab character into the text.
    area->setTabChangesFocus(true);
    const int line = area->fontMetrics().lineSpacing();
    // With a line spacing of 16 and a frame width of 1 this gives 48 + 2 + 8 = 58 pixels.
    area->setFixedHeight(line * 3 + 2 * area->frameWidth() + 8); // three lines
    QObject::connect(area, &QPlainTextEdit::textChanged, &card, [&card, &field, area] {
        const std::string text = area->toPlainText().toStdString();
        // A change signal that leaves the text equal to the stored value writes nothing, so it
        // causes no needless edit of the component.
        if (field.get(card.component().get()) != Json(text))
            card.writeField(field, text);
    });
    card.addCustomRow(&field, fieldLabel(field), area, [&card, &field, area] {
        const Json value = field.get(card.component().get());
        const QString text = value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
        if (area->hasFocus() || area->toPlainText() == text)
            return; // never overwrite what the user is typing
        // Without the blocker, setPlainText would emit textChanged and the refresh would come back
        // as an edit. The equality test above also spares the cursor and the undo history, which
        // setPlainText resets.
        const QSignalBlocker block(area);
        area->setPlainText(text);
    });
}

// The hint's refresh reads the button again each time it runs, so the row appears and disappears
// with `focusable`. If the cast to a button yields null, the hint is hidden.
void addButtonFocusHint(ComponentCard& card) {
    auto* hint =
        hintLabel(card, QStringLiteral("Navigation is automatic by screen position. Scripts receive \"focus\" and "
                                       "\"blur\" events; Submit emits the existing \"click\" event."));
    card.addCustomRow(nullptr, QString(), hint, [&card, hint] {
        const auto* button = componentAs<UIButtonComponent>(card.component().get());
        card.setEditorRowVisible(hint, button && button->focusable);
    });
}

// Spreads one record field over eight rows. The first row alone is tied to the field, and its
// refresh updates the controls of all the others, so a new control needs both a row at the end and
// a line in that refresh.
void addButtonAnimationRows(ComponentCard& card, const FieldInfo& field) {
    const RecordInfo& info = recordInfoOf<UIButtonAnimationConfig>();
    // A key the record description doesn't know yields default metadata, so a number box can still
    // be built for it.
    const auto meta = [&info](const char* name) {
        const FieldInfo* sub = info.find(name);
        return sub ? sub->meta : FieldMeta{};
    };
    // Changes one key of the record and writes the whole record back. It reads the current value
    // at the time of the edit, so the other keys survive: writing hoverScale 1.2 into {enabled:
    // true, hoverScale: 1.1} keeps enabled. A value that is not an object is replaced by one
    // holding just the new key.
    const auto write = [&card, &field](const char* key, Json value) {
        Json animation = field.get(card.component().get());
        if (!animation.is_object())
            animation = Json::object();
        animation[key] = std::move(value);
        card.writeField(field, animation);
    };

    auto* enabled = new QCheckBox(&card);
    // `write` is captured by copy because the signal fires long after this function has returned.
    // The copy still refers to the card and the field.
    QObject::connect(enabled, &QCheckBox::toggled, &card, [write](bool on) { write("enabled", on); });
    auto* easing = new QComboBox(&card);
    compactList(easing);
    for (const auto& [label, value] : {std::pair{"Linear", "linear"}, std::pair{"Ease out", "ease-out"},
                                       std::pair{"Ease in/out", "ease-in-out"}, std::pair{"Spring", "spring"}})
        easing->addItem(QString::fromUtf8(label), QString::fromUtf8(value));
    // `activated` fires for a user's choice but not for setCurrentIndex, so a refresh doesn't
    // write. The stored string is the item's data, such as "ease-out", not the label.
    QObject::connect(easing, &QComboBox::activated, &card,
                     [write, easing](int index) { write("easing", easing->itemData(index).toString().toStdString()); });

    // Two numbers of the animation record side by side.
    struct Pair {
        QWidget* row;
        QDoubleSpinBox* first;
        QDoubleSpinBox* second;
        // The keys are string literals, so these pointers stay valid in the lambdas that keep
        // them.
        const char* firstKey;
        const char* secondKey;
    };
    // Builds both boxes inside one row widget, which the card owns, and has each box write its own
    // key. `meta` is used just while building, so capturing it by reference is enough.
    const auto pair = [&card, &meta, write](const char* firstKey, const char* secondKey) {
        auto* row = new QWidget(&card);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* first = makeNumberBox(meta(firstKey), row);
        auto* second = makeNumberBox(meta(secondKey), row);
        // Three decimals let a short duration such as 0.125 be shown and entered unrounded.
        first->setDecimals(3);
        second->setDecimals(3);
        // The row label covers two numbers, so the tooltip names the key each box edits.
        first->setToolTip(QString::fromUtf8(firstKey));
        second->setToolTip(QString::fromUtf8(secondKey));
        layout->addWidget(first);
        layout->addWidget(second);
        QObject::connect(first, &QDoubleSpinBox::valueChanged, &card,
                         [write, firstKey](double v) { write(firstKey, v); });
        QObject::connect(second, &QDoubleSpinBox::valueChanged, &card,
                         [write, secondKey](double v) { write(secondKey, v); });
        return Pair{row, first, second, firstKey, secondKey};
    };
    const std::array<Pair, 3> pairs{pair("transitionDuration", "pressDuration"), pair("hoverScale", "focusedScale"),
                                    pair("pressedScale", "releaseBounce")};
    auto* pulse = new QCheckBox(&card);
    QObject::connect(pulse, &QCheckBox::toggled, &card, [write](bool on) { write("focusPulse", on); });
    const Pair pulseAmount = pair("focusPulseAmount", "focusPulseSpeed");
    auto* hint = hintLabel(card, QStringLiteral("Duration values use seconds. Hover, keyboard/gamepad focus, press, "
                                                "release bounce, and focus pulse animate only during Play Mode."));

    card.addCustomRow(&field, QStringLiteral("Animated feedback"), enabled,
                      [&card, &field, enabled, easing, pairs, pulse, pulseAmount, hint] {
                          const Json animation = field.get(card.component().get());
                          // A record without "enabled" counts as switched on, and one without
                          // "focusPulse" counts as pulsing.
                          const bool on = animation.is_object() && animation.value("enabled", true);
                          const bool pulsing = animation.is_object() && animation.value("focusPulse", true);
                          {
                              // setChecked emits `toggled` when the state changes, which would
                              // write the value just read back into the component.
                              const QSignalBlocker block(enabled);
                              enabled->setChecked(on);
                          }
                          {
                              const QSignalBlocker block(easing);
                              // findData returns -1 for a missing or unknown easing. The maximum
                              // turns that into index 0, so the list shows "Linear" rather than a
                              // blank.
                              easing->setCurrentIndex(std::max(0, easing->findData(QString::fromStdString(
                                                                      animation.value("easing", std::string())))));
                          }
                          {
                              const QSignalBlocker block(pulse);
                              pulse->setChecked(pulsing);
                          }
                          for (const Pair& each : pairs) {
                              setNumberBox(each.first, animation.value(each.firstKey, 0.0));
                              setNumberBox(each.second, animation.value(each.secondKey, 0.0));
                              card.setEditorRowVisible(each.row, on);
                          }
                          setNumberBox(pulseAmount.first, animation.value(pulseAmount.firstKey, 0.0));
                          setNumberBox(pulseAmount.second, animation.value(pulseAmount.secondKey, 0.0));
                          card.setEditorRowVisible(easing, on);
                          card.setEditorRowVisible(pulse, on);
                          // The pulse numbers need both switches. With feedback on and the pulse
                          // off, the pulse check box stays visible while its numbers are hidden.
                          card.setEditorRowVisible(pulseAmount.row, on && pulsing);
                          card.setEditorRowVisible(hint, on);
                      });
    // These rows have an empty refresh because the "Animated feedback" row already fills and hides
    // their editors.
    card.addCustomRow(nullptr, QStringLiteral("Easing"), easing, [] {});
    card.addCustomRow(nullptr, QStringLiteral("Duration"), pairs[0].row, [] {});
    card.addCustomRow(nullptr, QStringLiteral("Scale H / F"), pairs[1].row, [] {});
    card.addCustomRow(nullptr, QStringLiteral("Press / bounce"), pairs[2].row, [] {});
    card.addCustomRow(nullptr, QStringLiteral("Focus pulse"), pulse, [] {});
    card.addCustomRow(nullptr, QStringLiteral("Pulse amt / Hz"), pulseAmount.row, [] {});
    card.addCustomRow(nullptr, QString(), hint, [] {});
}

} // namespace zantu::editor
