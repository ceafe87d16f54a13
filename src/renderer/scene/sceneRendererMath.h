#pragma once

#include "shared/types/vector2.h"

#include <string_view>

namespace zantu::gfx {

/// The drawing resolution of a game build: 1 for the "android" target; otherwise the device pixel ratio
/// when it is finite and positive (else 1), capped at 2.
double rendererResolutionForTarget(double devicePixelRatio, std::string_view buildTarget);

/// Whether a scene's ambient darkening costs a filter pass: true when the intensity is finite and
/// clamp(intensity, 0, 1) > 0.
bool shouldApplyAmbientFilter(double intensity);

/// round(value × resolution) ÷ resolution, so a screen coordinate lands on a whole device pixel. The value is
/// returned unchanged when either number is not finite or the resolution is not positive.
double snapScreenCoordinate(double value, double resolution);

/// Snaps a world coordinate so that it lands on a whole device pixel at this zoom: with f = |zoom ×
/// resolution|, round(value × f) ÷ f; unchanged when f is not finite or not positive.
double snapWorldCoordinate(double value, double zoom, double resolution);

/// Where a child of the gameplay camera is drawn: it keeps its offset d from the authored camera position,
/// so it stays fixed on screen, and is pushed outward by half of any extra screen size beyond the authored
/// viewport (per axis: rendered + d + sign(d) × (runtime − authored) ÷ (2 × |zoom|)). HUD-like children
/// therefore stick to the nearest screen edges; a child exactly on a camera axis stays centred on it. A zoom
/// of 0 or a non-finite zoom counts as 1.
Vector2 anchorCameraChildPosition(Vector2 childWorld, Vector2 authoredCamera, Vector2 renderedCamera,
                                  Vector2 authoredViewport, Vector2 runtimeViewport, double zoom);

} // namespace zantu::gfx
