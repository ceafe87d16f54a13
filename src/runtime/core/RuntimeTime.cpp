/*
 * Keeps the game clock by adding each frame's raw and scaled length to separate sums, so a new
 * time scale counts from the next frame.
 */
#include "runtime/core/RuntimeTime.h"

#include <algorithm>
#include <cmath>

namespace zantu::runtime {

void RuntimeTime::setTimeScale(double value) {
    m_timeScale = std::isfinite(value) ? std::max(0.0, value) : 1.0;
}

void RuntimeTime::beginFrame(double seconds) {
    m_unscaledDeltaTime = seconds;
    m_deltaTime = seconds * m_timeScale;
    m_elapsed += m_deltaTime;
    m_unscaledElapsed += m_unscaledDeltaTime;
    ++m_frameCount;
}

} // namespace zantu::runtime
