/*
 * Waits for one key, mouse or gamepad input and hands it to a callback as the new binding for a
 * target. start() sets the target and installs an application-wide event filter, through which
 * keys and clicks arrive, while gamepad state is polled from a timer. Both paths meet in finish(),
 * which ends the capture before it reports the result. A set m_target means a capture is running;
 * the filter can outlive it by one mouse release.
 */
#include "editor/inputmap/BindingCapture.h"

#include "editor/inputmap/inputMapRules.h"
#include "editor/inputmap/keyCodes.h"
#include "runtime/input/SdlGamepadSource.h"

#include <QCoreApplication>
#include <QInputDevice>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace zantu::editor {
namespace {

// About one display frame.
constexpr int kFrameMs = 16;

// Qt can turn touches into mouse events, so the type of the event class is not enough and the
// device behind it decides. An event with no device counts as a real mouse.
bool fromTouch(const QMouseEvent& event) {
    const QInputDevice* device = event.device();
    return device && device->type() == QInputDevice::DeviceType::TouchScreen;
}

} // namespace

BindingCapture::BindingCapture(QObject* parent) : QObject(parent) {
    m_frameTimer.setInterval(kFrameMs);
    connect(&m_frameTimer, &QTimer::timeout, this, &BindingCapture::pollGamepads);
}

BindingCapture::~BindingCapture() {
    if (m_filtering) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
}

void BindingCapture::start(CaptureTarget target) {
    if (target.kind == "touch") {
        cancel();
        return;
    }
    m_target = std::move(target);
    m_swallowRelease = false;
    // The filter may still be installed, either from a capture being replaced or from one waiting
    // for its release, so it is added only when absent.
    if (!m_filtering) {
        QCoreApplication::instance()->installEventFilter(this);
        m_filtering = true;
    }
    if (m_target->kind.starts_with("gamepad")) {
        if (!m_gamepads) {
            m_gamepads = std::make_shared<SdlGamepadSource>();
        }
        m_frameTimer.start();
    } else {
        m_frameTimer.stop();
    }
    if (m_changed) {
        m_changed();
    }
}

void BindingCapture::cancel() {
    if (!m_target) {
        return;
    }
    stop();
    if (m_changed) {
        m_changed();
    }
}

void BindingCapture::stop() {
    m_target.reset();
    m_frameTimer.stop();
    // The filter stays while the release of a captured click is still to come.
    if (m_filtering && !m_swallowRelease) {
        QCoreApplication::instance()->removeEventFilter(this);
        m_filtering = false;
    }
}

void BindingCapture::finish(const InputBinding& binding) {
    // Copied because stop() clears m_target. Both callbacks run after the capture has ended, so
    // target() is already empty when they look.
    const CaptureTarget target = *m_target;
    stop();
    if (m_captured) {
        m_captured(target, binding);
    }
    if (m_changed) {
        m_changed();
    }
}

void BindingCapture::pollGamepads() {
    if (!m_target || !m_gamepads || !m_target->kind.starts_with("gamepad")) {
        return;
    }
    m_gamepads->poll(m_pads);
    const bool connected =
        std::any_of(m_pads.begin(), m_pads.end(), [](const GamepadState& pad) { return pad.connected; });
    // Listeners hear about a pad only when the connected state flips, not on every scan.
    if (connected != m_padConnected) {
        m_padConnected = connected;
        if (m_changed) {
            m_changed();
        }
    }
    const auto kind = m_target->kind == "gamepad-axis" ? GamepadCaptureKind::Axis : GamepadCaptureKind::Button;
    if (std::optional<InputBinding> binding = gamepadCaptureBinding(m_pads, kind)) {
        finish(*binding);
    }
}

bool BindingCapture::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Checked before the target, because finish() has already cleared the target by the time the
    // release arrives. The flag is dropped first so that stop() can remove the filter.
    if (m_swallowRelease && type == QEvent::MouseButtonRelease) {
        m_swallowRelease = false;
        if (!m_target) {
            stop();
        }
        return true;
    }
    if (!m_target) {
        return QObject::eventFilter(watched, event);
    }
    const bool keyCapture = m_target->kind == "key";
    if (type == QEvent::ShortcutOverride || type == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool escape = key->key() == Qt::Key_Escape;
        if (!keyCapture && !escape) {
            return QObject::eventFilter(watched, event);
        }
        // Claiming the override keeps menu shortcuts from firing; the key press itself follows.
        if (type == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (escape) {
            cancel();
            return true;
        }
        // A key without a code, or an auto-repeat, is swallowed and the capture goes on waiting.
        if (const std::string code = keyCodeFromEvent(*key); !code.empty() && !key->isAutoRepeat()) {
            finish(keyBinding(code));
        }
        return true;
    }
    if (type == QEvent::KeyRelease && keyCapture) {
        return true;
    }
    // Qt reports the second press of a quick pair as a double click, so both types count as a
    // press.
    if (m_target->kind == "mouse" && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (fromTouch(*mouse)) {
            return QObject::eventFilter(watched, event);
        }
        // Must be set before finish(), whose stop() reads it to decide whether the filter stays.
        m_swallowRelease = true;
        finish(mouseBinding(mouseButtonNumber(mouse->button()).value_or(0)));
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zantu::editor
