#pragma once

#include <cstdint>

namespace zantu::runtime {

/// The game clock scripts read as `Time`. Created once per runtime and kept across scene loads; it
/// advances once per frame, paused or not, so `elapsed` and `frameCount` keep growing during a pause.
class RuntimeTime {
public:
    /// The fixed physics step in seconds.
    static constexpr double kFixedDeltaTime = 1.0 / 60.0;

    /// This frame's duration multiplied by the time scale, in seconds.
    double deltaTime() const { return m_deltaTime; }
    /// This frame's duration in seconds.
    double unscaledDeltaTime() const { return m_unscaledDeltaTime; }
    double fixedDeltaTime() const { return kFixedDeltaTime; }
    /// The sum of every `deltaTime`.
    double elapsed() const { return m_elapsed; }
    /// The sum of every `unscaledDeltaTime`.
    double unscaledElapsed() const { return m_unscaledElapsed; }
    /// The number of frames begun.
    std::uint64_t frameCount() const { return m_frameCount; }

    double timeScale() const { return m_timeScale; }
    /// Stores max(0, value); a non-finite value is stored as 1, so a bad division in a script cannot
    /// stop or explode the game clock.
    void setTimeScale(double value);

    /// Begins a frame lasting `seconds`.
    void beginFrame(double seconds);

private:
    double m_deltaTime = 0;
    double m_unscaledDeltaTime = 0;
    double m_elapsed = 0;
    double m_unscaledElapsed = 0;
    std::uint64_t m_frameCount = 0;
    double m_timeScale = 1;
};

} // namespace zantu::runtime
