#include "runtime/core/RuntimeSystems.h"

namespace zantu::runtime {

std::string_view logLevelName(RuntimeLogLevel level) {
    switch (level) {
    case RuntimeLogLevel::Info:
        return "info";
    case RuntimeLogLevel::Warning:
        return "warning";
    case RuntimeLogLevel::Error:
        return "error";
    }
    // Reached only by a value that none of the cases names. Leaving out a `default` label lets
    // compilers warn when a new level is not handled.
    return "info";
}

namespace {

class NullInput final : public RuntimeInput {
public:
    void beginFrame() override {}
    void endFrame() override {}
    void setViewport(std::optional<zantu::Vector2>) override {}
    // The target is not kept, so its lifetime does not matter to this object.
    void attach(InputTarget&) override {}
    void detach() override {}
    void setWorldPositionResolver(std::function<zantu::Vector2(zantu::Vector2)>) override {}
    void setTouchControlsPreview(bool) override {}
};

class NullPhysics final : public RuntimePhysics {
public:
    void rebuild(LiveScene&) override {}
    void step(LiveScene&, double) override {}
    void setVelocity(std::string_view, zantu::Vector2) override {}
    // A default vector, the same answer `RuntimeEntity::getVelocity` gives when it has no hook.
    zantu::Vector2 getVelocity(std::string_view) const override { return {}; }
    // False means no body took the move. A teleport hook that passes this on makes
    // `RuntimeEntity::teleport` move the Transform instead.
    bool teleport(std::string_view, zantu::Vector2) override { return false; }
    void destroy() override {}
};

class NullScripts final : public RuntimeScripts {
public:
    void start() override {}
    void advanceTimers(double, double) override {}
    void update(double) override {}
    void fixedUpdate(double) override {}
    void entitiesDestroyed(const std::unordered_set<std::string>&) override {}
    void dispatchUIEvent(const std::string&, const std::string&) override {}
    void onCollisionEnter(const CollisionEvent&) override {}
    void onCollisionStay(const CollisionEvent&) override {}
    void onCollisionExit(const CollisionEvent&) override {}
    // Callers that ask first can skip collision events altogether, since the handlers above drop
    // them.
    bool hearsCollisions(const std::string&) const override { return false; }
    bool hearsAnyCollisions() const override { return false; }
    void destroy() override {}
};

class NullAnimations final : public RuntimeAnimations {
public:
    void update(double) override {}
    AnimatorSnapshots snapshots() override { return {}; }
    void play(const std::string&, const std::string&) override {}
    void stop(const std::string&) override {}
};

class NullAudio final : public RuntimeAudio {
public:
    void start() override {}
    void play(const std::string&) override {}
    void pauseAll() override {}
    void resumeAll() override {}
    void destroy() override {}
};

class NullDialogue final : public RuntimeDialogue {
public:
    void update(double) override {}
    void dispatchUIEvent(const std::string&, const std::string&) override {}
};

class NullUIFocus final : public RuntimeUIFocus {
public:
    void update() override {}
    void focus(const std::string&) override {}
    void clear() override {}
};

} // namespace

// Each call makes a new object owned by the caller, as do the factories below.
std::unique_ptr<RuntimeInput> makeNullInput() {
    return std::make_unique<NullInput>();
}
std::unique_ptr<RuntimePhysics> makeNullPhysics() {
    return std::make_unique<NullPhysics>();
}
std::unique_ptr<RuntimeScripts> makeNullScripts() {
    return std::make_unique<NullScripts>();
}
std::unique_ptr<RuntimeAnimations> makeNullAnimations() {
    return std::make_unique<NullAnimations>();
}
std::unique_ptr<RuntimeAudio> makeNullAudio() {
    return std::make_unique<NullAudio>();
}
std::unique_ptr<RuntimeDialogue> makeNullDialogue() {
    return std::make_unique<NullDialogue>();
}
std::unique_ptr<RuntimeUIFocus> makeNullUIFocus() {
    return std::make_unique<NullUIFocus>();
}

} // namespace zantu::runtime
