#pragma once

#include "shared/types/components/common.h"
#include "shared/types/components/component.h"
#include "shared/types/vector2.h"

#include <memory>
#include <string>

namespace zantu {

/// Emits short-lived particles from a point, circle or box.
struct ParticleEmitterComponent final : ComponentOf<ParticleEmitterComponent> {
    /// Texture per particle; none draws a plain white square.
    Nullable<std::string> assetId;
    /// Run-time play and stop switch; scripts may change it.
    bool emitting = true;
    /// Particles per second while emitting.
    double rate = 20;
    /// Extra particles spawned once when emitting turns on.
    double burstCount = 0;
    double maxParticles = 200;
    /// "point", "circle" or "box".
    std::string shape = "point";
    double shapeRadius = 16;
    Vector2 shapeSize{32, 32};
    /// Seconds.
    NumberRange lifetime = numberRange(0.6, 1.2);
    /// Pixels per second.
    NumberRange speed = numberRange(40, 90);
    /// Degrees; 0 points along +x, 90 points down.
    double direction = -90;
    /// Cone width in degrees around `direction`.
    double spread = 30;
    Vector2 gravity{0, 120};
    double startScale = 1;
    double endScale = 0.2;
    double startAlpha = 1;
    double endAlpha = 0;
    std::string startColor = "#ffffff";
    std::string endColor = "#ffffff";
    /// Degrees per second.
    NumberRange rotationSpeed = numberRange(-30, 30);
    double sortingLayer = 50;
};

ZANTU_DECLARE_COMPONENT(ParticleEmitterComponent);

/// A default emitter: 20 white particles per second rising from a point.
std::shared_ptr<ParticleEmitterComponent> createParticleEmitter();

} // namespace zantu
