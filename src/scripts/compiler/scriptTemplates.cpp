/*
 * Holds the fixed catalogue of script templates and produces the name and source of a new script
 * from one of them. The catalogue stores only descriptive data; the source text is read from the
 * embedded resources each time one is generated. newScript ties the steps together: it looks up
 * the template, derives the file name, derives the class name from that, and then fills the class
 * name into the source. The lookup falls back to the first entry, so the order of the catalogue
 * matters beyond display.
 */
#include "scripts/compiler/scriptTemplates.h"

#include "scripts/compiler/scriptNaming.h"
#include "zantu_scripts_resources.h"

#include <algorithm>
#include <array>

namespace zantu::scripts {
namespace {

/// The identifier every template source uses for its class; generate() puts the real class name there.
constexpr std::string_view kClassPlaceholder = "__ScriptClass__";

// These strings must match the category fields in the table below exactly, since the two are
// linked by text alone. The table is grouped in this same order. Its declared size has to grow
// with it: too many entries do not compile, while too few would leave blank ones at the end.
constexpr std::array<std::string_view, 6> kCategories = {"Basic", "Player", "Camera", "Gameplay", "Enemy", "Utility"};

// Sources live in resources/script-templates/{id}.ts.
constexpr std::array<ScriptTemplate, 24> kTemplates = {{
    {"empty-script", "Empty Script", "Basic", "A minimal editable Script with start and update lifecycle methods.",
     "NewScript"},
    {"basic-script", "Basic Script", "Basic", "A documented lifecycle starting point with an Inspector property.",
     "BasicScript"},
    {"game-manager", "Game Manager", "Basic",
     "Score, pause, restart, scene changes, and game-over flow without a required singleton.", "GameManager"},
    {"platformer-controller", "Platformer Controller", "Player",
     "Capsule-friendly Rigidbody movement, layer-filtered ground raycasts, jumping, sprite flipping, and animation "
     "clips.",
     "PlatformerController"},
    {"top-down-controller", "Top-Down Controller", "Player",
     "Normalized four-direction Rigidbody movement with facing and animation clips.", "TopDownController"},
    {"character-health", "Character Health", "Player",
     "Damage, healing, invulnerability, death, and overridable event hooks.", "Health"},
    {"camera-follow", "Camera Follow", "Camera",
     "Smooth target following with offset, dead zone, and optional world "
     "bounds.",
     "CameraFollow"},
    {"camera-shake", "Camera Shake", "Camera",
     "Reusable trauma-style shake that restores the camera to its original position.", "CameraShake"},
    {"collectible", "Collectible", "Gameplay",
     "Trigger collection with score feedback, optional audio, and destruction.", "Collectible"},
    {"projectile", "Projectile", "Gameplay",
     "Configurable direction, Rigidbody velocity, damage metadata, lifetime, and collision cleanup.", "Projectile"},
    {"moving-platform", "Moving Platform", "Gameplay",
     "Looping or ping-pong movement between two points with endpoint waits.", "MovingPlatform"},
    {"teleporter", "Teleporter", "Gameplay",
     "Moves a matching trigger entrant to a target entity and clears its velocity.", "Teleporter"},
    {"scene-transition", "Scene Transition", "Gameplay",
     "Loads a configured scene when the named entity enters a "
     "trigger.",
     "SceneTransition"},
    {"object-spawner", "Object Spawner", "Gameplay",
     "Spawns editable prefab instances at an interval with an active-object limit.", "Spawner"},
    {"damage-area", "Damage Area", "Gameplay", "Emits a local damage signal when a matching layer enters a trigger.",
     "DamageArea"},
    {"checkpoint", "Checkpoint", "Gameplay", "Publishes checkpoint position through the global event system.",
     "Checkpoint"},
    {"pickup", "Pickup", "Gameplay", "A tag-filtered pickup that emits payload data and destroys itself.", "Pickup"},
    {"enemy-patrol", "Enemy Patrol", "Enemy",
     "Rigidbody patrol between two points with waits, sprite facing, and animation.", "EnemyPatrol"},
    {"enemy-follow", "Enemy Follow", "Enemy",
     "Chases an Entity reference inside a detection radius and stops at close range.", "EnemyFollow"},
    {"basic-enemy-ai", "Basic Enemy AI", "Enemy",
     "A small patrol/chase state machine suitable for learning and "
     "extension.",
     "BasicEnemyAI"},
    {"timer", "Timer Example", "Utility",
     "Demonstrates a Script-owned repeating timer that is cleaned up automatically.", "TimerExample"},
    {"destroy-after-time", "Destroy After Time", "Utility", "Destroys its entity after a configurable lifetime.",
     "DestroyAfterTime"},
    {"rotate-object", "Rotate Object", "Utility", "Rotates an entity continuously using degrees per second.",
     "RotateObject"},
    {"event-listener", "Event Listener", "Utility", "Listens for a global event with automatic Script cleanup.",
     "EventListener"},
}};

} // namespace

// The id doubles as the resource's file name, so "timer" reads "templates/timer.ts"; changing an
// id means renaming its resource too. The class name is inserted as given, so it has to be a valid
// identifier already, as scriptClassName makes it.
std::string ScriptTemplate::generate(std::string_view className) const {
    std::string source = resources::readResource(resources::scriptResources(), "templates/" + std::string(id) + ".ts");
    std::string out;
    // This is only an estimate: the result grows past it when the class name is longer than the
    // placeholder's 15 characters.
    out.reserve(source.size());
    std::size_t start = 0;
    while (true) {
        // The search runs over the source and not the output, so inserted names are never scanned
        // again. For "class X {} X" with X as the placeholder and "Foo" as the name, the passes
        // append "class Foo", then " {} Foo", then the empty rest.
        const std::size_t found = source.find(kClassPlaceholder, start);
        if (found == std::string::npos) {
            out.append(source, start);
            break;
        }
        out.append(source, start, found - start);
        out.append(className);
        // Continuing after the whole placeholder keeps it out of the output and guarantees
        // progress.
        start = found + kClassPlaceholder.size();
    }
    return out;
}

// The span refers to a constant array with static lifetime, so callers may keep it and the string
// views inside.
std::span<const ScriptTemplate> scriptTemplates() {
    return kTemplates;
}

std::span<const std::string_view> scriptTemplateCategories() {
    return kCategories;
}

// A linear search over the table, comparing ids exactly, including case. The returned reference
// stays valid for the whole run of the program.
const ScriptTemplate& scriptTemplate(std::string_view id) {
    const auto it = std::find_if(kTemplates.begin(), kTemplates.end(),
                                 [id](const ScriptTemplate& candidate) { return candidate.id == id; });
    // The fallback is whatever stands first in the table, so "empty-script" has to stay there.
    return it != kTemplates.end() ? *it : kTemplates.front();
}

NewScript newScript(std::string_view typedName, std::string_view templateId) {
    const ScriptTemplate& chosen = scriptTemplate(templateId);
    NewScript script;
    script.fileName = scriptFileName(typedName);
    // Uses the finished file name and not the typed text, so both names agree: " player move.TS "
    // gives "player move.ts" and then "PlayerMove".
    script.className = scriptClassName(script.fileName);
    // Taken from the template found, not from the requested id, so a fallback is visible to the
    // caller.
    script.templateId = std::string(chosen.id);
    script.sourceText = chosen.generate(script.className);
    return script;
}

} // namespace zantu::scripts
