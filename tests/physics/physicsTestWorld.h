/*
 * Builds a live scene from authored data, gives it to a physics world on construction and advances
 * it in fixed ticks of a sixtieth of a second. Callbacks installed in the physics world append to
 * the event and warning lists, which tests read afterwards. Positions and rotations come from the
 * scene's Transforms, so they show what the steps wrote back.
 */
#pragma once

// A live scene with its physics world and a log of every collision event, for physics tests.

#include "engine/live/LiveScene.h"
#include "physics/PhysicsWorld.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zantu::test {

inline constexpr double kStepMs = 1000.0 / 60.0;

/// A live scene with its world and a record of every event.
struct World {
    explicit World(SceneData authored, ProjectSettings settings = {}, std::vector<AssetPtr> assets = {})
        : live(authored), physics(callbacks(), settings, std::move(assets)) {
        physics.rebuild(live);
    }
    struct Logged {
        std::string kind;
        CollisionEvent event;
    };
    // The lambdas capture this, so the World must stay at one address while physics can call them.
    PhysicsWorldCallbacks callbacks() {
        PhysicsWorldCallbacks made;
        made.onCollisionEnter = [this](const CollisionEvent& e) { log.push_back({"enter", e}); };
        made.onCollisionStay = [this](const CollisionEvent& e) { log.push_back({"stay", e}); };
        made.onCollisionExit = [this](const CollisionEvent& e) { log.push_back({"exit", e}); };
        made.onWarning = [this](const std::string& message) { warnings.push_back(message); };
        return made;
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) {
            physics.step(live, kStepMs);
        }
    }
    Vector2 position(std::string_view id) { return live.find(id)->transform()->position; }
    double rotation(std::string_view id) { return live.find(id)->transform()->rotation; }
    // An empty kind matches enter, stay and exit alike; the copies keep the order of the log.
    std::vector<Logged> eventsFor(std::string_view entityId, std::string_view kind = {}) const {
        std::vector<Logged> out;
        for (const auto& l : log) {
            if (l.event.entityId == entityId && (kind.empty() || l.kind == kind)) {
                out.push_back(l);
            }
        }
        return out;
    }

    LiveScene live;
    std::vector<Logged> log;
    std::vector<std::string> warnings;
    // Declared last, so the lists its callbacks write to are built before it and destroyed after
    // it.
    PhysicsWorld physics;
};

} // namespace zantu::test
