/*
 * Describes the particle emitter to the component system and builds emitters with the header's
 * defaults. No spawning or drawing happens here: the table only links a key to each setting and
 * adds limits, choices or a label.
 */
#include "shared/types/components/particles.h"

#include "shared/types/components/component_io.h"

namespace zantu {

constexpr ComponentOptions kParticleEmitterOptions{
    .title = "Particle Emitter",
    .category = "Rendering",
    .keywords = "rendering particle emitter particles effects sparks dust explosion",
};

using Emitter = ParticleEmitterComponent;

// Speed, lifetime and rotationSpeed are number ranges and use offeredMin and offeredMax, which are
// separate options from the min and max given to plain numbers. Rate and burstCount may be 0, but
// maxParticles starts at 1. Designated initialisers must follow the declaration order of the
// options type, so label stays before min, and offeredMax before step.
ZANTU_DEFINE_COMPONENT(Emitter, "ParticleEmitter", kParticleEmitterOptions,
                       field("assetId", &Emitter::assetId, {.label = "Texture"}),
                       field("emitting", &Emitter::emitting),
                       field("rate", &Emitter::rate, {.min = 0}),
                       field("burstCount", &Emitter::burstCount, {.label = "Burst", .min = 0}),
                       field("maxParticles", &Emitter::maxParticles, {.min = 1}),
                       field("shape", &Emitter::shape, {.options = {"point", "circle", "box"}}),
                       field("shapeRadius", &Emitter::shapeRadius, {.label = "Radius", .min = 0}),
                       field("shapeSize", &Emitter::shapeSize, {.label = "Box size", .min = 0}),
                       field("direction", &Emitter::direction),
                       field("spread", &Emitter::spread, {.min = 0, .max = 360}),
                       field("speed", &Emitter::speed, {.offeredMin = 0, .offeredMax = 2000}),
                       field("lifetime", &Emitter::lifetime, {.offeredMin = 0, .offeredMax = 60, .step = 0.1}),
                       field("rotationSpeed", &Emitter::rotationSpeed, {.offeredMin = -720, .offeredMax = 720}),
                       field("gravity", &Emitter::gravity),
                       field("startScale", &Emitter::startScale, {.min = 0, .step = 0.1}),
                       field("endScale", &Emitter::endScale, {.min = 0, .step = 0.1}),
                       field("startAlpha", &Emitter::startAlpha, {.min = 0, .max = 1, .step = 0.05}),
                       field("endAlpha", &Emitter::endAlpha, {.min = 0, .max = 1, .step = 0.05}),
                       field("startColor", &Emitter::startColor, {.color = true}),
                       field("endColor", &Emitter::endColor, {.color = true}),
                       field("sortingLayer", &Emitter::sortingLayer, {.label = "Sort layer"}))

std::shared_ptr<ParticleEmitterComponent> createParticleEmitter() {
    // At these defaults about 24 particles are alive at most in steady emission, 20 per second for
    // up to 1.2 seconds each, well below the cap of 200.
    return std::make_shared<ParticleEmitterComponent>();
}

} // namespace zantu
