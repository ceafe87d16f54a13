/*
 * Spawns, ages and moves the particles of one emitter. An update first adds particles, from a
 * burst when emission starts and then from a rate whose fractions carry over, and afterwards steps
 * every particle, so a new one is already aged by the same delta. Emitter settings pass through a
 * finite check as they are read, and colours are parsed at spawn time. A particle keeps its own
 * copy of its start and end values, so later changes to those settings affect only new ones.
 */
#include "renderer/scene/ParticleSimulation.h"

#include "renderer/gfx/Color.h"
#include "shared/types/components/particles.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

namespace zantu::gfx {

namespace {

constexpr double kDegrees = std::numbers::pi / 180.0;

double finiteOr(double value, double fallback) {
    return std::isfinite(value) ? value : fallback;
}

// Infinity and NaN mean no particles, not unlimited ones. Fractions are cut off, so 0.5 allows
// none, and a million is the ceiling.
std::size_t particleLimit(const ParticleEmitterComponent& emitter) {
    const double limit = finiteOr(emitter.maxParticles, 0);
    return limit <= 0 ? 0 : static_cast<std::size_t>(std::min(limit, 1.0e6));
}

} // namespace

void parseParticleColor(const std::string& text, int (&channels)[3]) {
    // White is written first so that each early exit and a failed parse leave all three channels
    // set.
    channels[0] = channels[1] = channels[2] = 255;
    // Only the six-digit form is a particle colour; the short and alpha forms read as white.
    if (text.size() != 7) {
        return;
    }
    if (const std::optional<gfx::Color> color = gfx::parseHexColor(text)) {
        channels[0] = static_cast<int>(std::lround(color->r * 255.0f));
        channels[1] = static_cast<int>(std::lround(color->g * 255.0f));
        channels[2] = static_cast<int>(std::lround(color->b * 255.0f));
    }
}

// Resetting the emitting flag also re-arms the burst: the next update with emission on fires it
// again.
void ParticleEmitterState::clear() {
    m_particles.clear();
    m_accumulator = 0;
    m_wasEmitting = false;
}

// The order of the random draws decides what a seed produces: two for a circle or box offset, then
// one each for direction, speed, lifetime and spin. Adding or moving a draw changes every later
// particle of that seed.
void ParticleEmitterState::spawn(const ParticleEmitterComponent& emitter, Vector2 origin, ParticleRandom& random) {
    Vector2 offset;
    if (emitter.shape == "circle") {
        const double angle = random.next() * 2.0 * std::numbers::pi;
        // The radius is drawn evenly, not the area, so particles gather towards the centre.
        const double radius = random.next() * finiteOr(emitter.shapeRadius, 0);
        offset = {std::cos(angle) * radius, std::sin(angle) * radius};
    } else if (emitter.shape == "box") {
        offset.x = (random.next() - 0.5) * finiteOr(emitter.shapeSize.x, 0);
        offset.y = (random.next() - 0.5) * finiteOr(emitter.shapeSize.y, 0);
    }
    // The spread is centred on the direction: 90 with a spread of 30 gives angles from 75 up to
    // 105 degrees.
    const double angle =
        (finiteOr(emitter.direction, 0) + (random.next() - 0.5) * finiteOr(emitter.spread, 0)) * kDegrees;
    const double speed = random.between(finiteOr(emitter.speed.min, 0), finiteOr(emitter.speed.max, 0));
    Particle particle;
    particle.position = {origin.x + offset.x, origin.y + offset.y};
    particle.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
    // The lower bound keeps totalLife above zero, because update divides by it.
    particle.life =
        std::max(0.0001, random.between(finiteOr(emitter.lifetime.min, 0), finiteOr(emitter.lifetime.max, 0)));
    particle.totalLife = particle.life;
    particle.rotationSpeed =
        random.between(finiteOr(emitter.rotationSpeed.min, 0), finiteOr(emitter.rotationSpeed.max, 0));
    particle.startScale = particle.scale = finiteOr(emitter.startScale, 1);
    particle.endScale = finiteOr(emitter.endScale, 1);
    particle.startAlpha = particle.alpha = finiteOr(emitter.startAlpha, 1);
    particle.endAlpha = finiteOr(emitter.endAlpha, 1);
    parseParticleColor(emitter.startColor, particle.startColor);
    parseParticleColor(emitter.endColor, particle.endColor);
    // Packs the channels as 0xRRGGBB: 255, 128, 0 becomes 0xFF8000.
    particle.tint =
        static_cast<std::uint32_t>(particle.startColor[0] << 16 | particle.startColor[1] << 8 | particle.startColor[2]);
    m_particles.push_back(particle);
}

void ParticleEmitterState::update(const ParticleEmitterComponent& emitter, double dt, Vector2 origin,
                                  ParticleRandom& random) {
    const std::size_t limit = particleLimit(emitter);
    if (emitter.emitting) {
        // Runs only on the change from off to on. Whatever part of the burst does not fit under
        // the limit is dropped, since the flag is set right after.
        if (!m_wasEmitting) {
            const double burst = finiteOr(emitter.burstCount, 0);
            for (int i = 0; i < burst && m_particles.size() < limit; ++i) {
                spawn(emitter, origin, random);
            }
        }
        m_wasEmitting = true;
        // At a rate of 30 and a delta of 0.05 this adds 1.5: one particle spawns and 0.5 waits for
        // the next update. At the limit the owed amount stays and is spawned once there is room.
        m_accumulator += dt * finiteOr(emitter.rate, 0);
        while (m_accumulator >= 1 && m_particles.size() < limit) {
            spawn(emitter, origin, random);
            m_accumulator -= 1;
        }
    } else {
        m_wasEmitting = false;
        m_accumulator = 0;
    }

    const Vector2 gravity{finiteOr(emitter.gravity.x, 0), finiteOr(emitter.gravity.y, 0)};
    bool anyDead = false;
    for (auto it = m_particles.rbegin(); it != m_particles.rend(); ++it) {
        Particle& p = *it;
        p.life -= dt;
        // The dead are only noted here; erasing them inside the loop would invalidate the
        // iterator.
        if (p.life <= 0) {
            anyDead = true;
            continue;
        }
        // Velocity changes before position, so gravity already acts on the first step: 100 over
        // 0.1 seconds gives a speed of 10 and a move of 1.
        p.velocity.x += gravity.x * dt;
        p.velocity.y += gravity.y * dt;
        p.position.x += p.velocity.x * dt;
        p.position.y += p.velocity.y * dt;
        p.rotation += p.rotationSpeed * dt * kDegrees;
        // The share of life used up: with 0.5 of 2 seconds left it is 0.75, three quarters of the
        // way to the end values.
        const double k = 1.0 - p.life / p.totalLife;
        p.scale = p.startScale + (p.endScale - p.startScale) * k;
        p.alpha = p.startAlpha + (p.endAlpha - p.startAlpha) * k;
        std::uint32_t tint = 0;
        for (int channel = 0; channel < 3; ++channel) {
            const double value = p.startColor[channel] + (p.endColor[channel] - p.startColor[channel]) * k;
            tint = (tint << 8) | static_cast<std::uint32_t>(std::clamp(std::lround(value), 0L, 255L));
        }
        p.tint = tint;
    }
    if (anyDead) {
        // Keeps the order of the survivors, so the oldest stay first.
        std::erase_if(m_particles, [](const Particle& p) { return p.life <= 0; });
    }
}

} // namespace zantu::gfx
