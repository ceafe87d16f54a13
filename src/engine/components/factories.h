#pragma once

// Every component factory in one include: createTransform, createSpriteRenderer, createTextRenderer,
// createCamera2D, createRigidbody2D, the seven collider factories and the four composite shape factories,
// createAnimator, createAudioSource, createScript, createTilemap (with createTilemapLayer and
// createAutotileRules), createParticleEmitter, createParallaxLayer, createLight2D, createUICanvas,
// createAnchor, createUIButton, createUIHoverAnimation, createUIPanel and createDialogueBox. Each returns a
// new record that shares nothing with its arguments or other results. A type's registered default
// (componentTypeOf<T>().create(), or findComponentType(name)->create()) is the same record as its factory
// called without arguments.

#include "shared/types/components/animator.h"
#include "shared/types/components/audio.h"
#include "shared/types/components/camera.h"
#include "shared/types/components/colliders.h"
#include "shared/types/components/dialogue.h"
#include "shared/types/components/light.h"
#include "shared/types/components/parallax.h"
#include "shared/types/components/particles.h"
#include "shared/types/components/rigidbody.h"
#include "shared/types/components/script.h"
#include "shared/types/components/sprite.h"
#include "shared/types/components/text.h"
#include "shared/types/components/tilemap.h"
#include "shared/types/components/transform.h"
#include "shared/types/components/ui.h"
#include "shared/types/components/ui_button.h"
