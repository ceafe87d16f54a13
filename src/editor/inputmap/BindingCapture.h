#pragma once

#include "runtime/input/GamepadSource.h"
#include "shared/types/input.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zantu::editor {

/// The binding a capture replaces: an action's binding by index, and the kind it keeps.
struct CaptureTarget {
    std::string action;
    std::size_t index = 0;
    std::string kind;
    friend bool operator==(const CaptureTarget&, const CaptureTarget&) = default;
};

/// Listens for the next input of one binding kind anywhere in the application: a key press ("key"), a mouse
/// button press that is not a touch ("mouse"), or a gamepad button or axis ("gamepad-button",
/// "gamepad-axis", scanned every display frame). The captured key or mouse press is taken before any other
/// handler and never reaches the widget under it. Escape cancels every kind of capture.
class BindingCapture final : public QObject {
public:
    /// Called with the target and the binding that replaces it when a capture succeeds.
    using Captured = std::function<void(const CaptureTarget&, const InputBinding&)>;

    explicit BindingCapture(QObject* parent = nullptr);
    ~BindingCapture() override;

    /// Where gamepad state comes from. Without one, the first gamepad capture opens SDL's
    /// game-controller service.
    void setGamepadSource(std::shared_ptr<GamepadSource> source) { m_gamepads = std::move(source); }
    void setOnCaptured(Captured captured) { m_captured = std::move(captured); }
    /// Called whenever a capture starts or ends.
    void setOnChanged(std::function<void()> changed) { m_changed = std::move(changed); }

    /// Starts capturing for a target, ending any other capture. A touch target captures nothing.
    void start(CaptureTarget target);
    /// Ends the capture without changing anything.
    void cancel();
    const std::optional<CaptureTarget>& target() const { return m_target; }
    /// Whether the last gamepad scan found a connected pad (false before the first scan).
    bool gamepadConnected() const { return m_padConnected; }

    /// Scans the gamepads once (the timer does this every frame while a gamepad capture runs).
    void pollGamepads();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finish(const InputBinding& binding);
    void stop();

    std::optional<CaptureTarget> m_target;
    std::shared_ptr<GamepadSource> m_gamepads;
    std::vector<GamepadState> m_pads;
    QTimer m_frameTimer;
    Captured m_captured;
    std::function<void()> m_changed;
    bool m_filtering = false;
    bool m_padConnected = false;
    /// The release of a captured mouse press is taken too, so no widget sees half a click.
    bool m_swallowRelease = false;
};

} // namespace zantu::editor
