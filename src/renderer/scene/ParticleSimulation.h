#pragma once

#include "shared/types/vector2.h"

#include <cstdint>
#include <random>
#include <vector>

namespace zantu {
struct ParticleEmitterComponent;
}

namespace zantu::gfx {

/// The random numbers of particle spawning: uniform in [0, 1), reproducible for a given seed.
class ParticleRandom {
public:
    explicit ParticleRandom(std::uint64_t seed = 1) : m_engine(seed) {}
    void reseed(std::uint64_t seed) { m_engine.seed(seed); }
    /// The next number in [0, 1), with 53 random bits (the same sequence on every platform).
    double next() { return static_cast<double>(m_engine() >> 11) * 0x1.0p-53; }
    /// The next number between two bounds.
    double between(double low, double high) { return low + (high - low) * next(); }

private:
    std::mt19937_64 m_engine;
};

/// One live particle, in world space.
struct Particle {
    Vector2 position;
    /// World units per second.
    Vector2 velocity;
    /// Seconds left and in all.
    double life = 0;
    double totalLife = 0;
    /// Radians now; degrees per second of spin.
    double rotation = 0;
    double rotationSpeed = 0;
    double startScale = 1;
    double endScale = 1;
    double startAlpha = 1;
    double endAlpha = 1;
    /// 0–255 channels.
    int startColor[3] = {255, 255, 255};
    int endColor[3] = {255, 255, 255};
    /// What is drawn: the current scale, alpha and tint (0xRRGGBB).
    double scale = 1;
    double alpha = 1;
    std::uint32_t tint = 0xffffff;
};

/// The particles of one emitter and what it owes: spawned bursts, fractional particles and whether it was
/// emitting on the previous update. Particles are kept oldest first, which is also their drawing order.
class ParticleEmitterState {
public:
    /// Advances the emitter by `dt` seconds with its origin at `origin` (the emitter's display position):
    /// spawns the burst when emitting turns on and `rate` particles per second while emitting (up to
    /// `maxParticles` live), then ages, moves and fades every particle, removing the dead ones. A delta of 0
    /// only spawns a pending burst.
    void update(const ParticleEmitterComponent& emitter, double dt, Vector2 origin, ParticleRandom& random);

    const std::vector<Particle>& particles() const { return m_particles; }
    double spawnAccumulator() const { return m_accumulator; }
    bool wasEmitting() const { return m_wasEmitting; }

    /// Forgets every particle and what the emitter owes.
    void clear();

private:
    void spawn(const ParticleEmitterComponent& emitter, Vector2 origin, ParticleRandom& random);

    std::vector<Particle> m_particles;
    double m_accumulator = 0;
    bool m_wasEmitting = false;
};

/// Reads "#rrggbb" into 0–255 channels; anything else is white.
void parseParticleColor(const std::string& text, int (&channels)[3]);

} // namespace zantu::gfx
