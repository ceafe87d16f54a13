/*
 * Puts the concrete physics world, input manager and animation system behind the small interfaces
 * the frame loop calls. The adapter classes sit in an unnamed namespace, so other code gets them
 * through the make functions, as owning pointers to the interface. Each adapter holds its system
 * by value and mostly forwards calls; the raw pointers from world(), manager() and system() stay
 * owned by the adapter and die with it.
 */
#include "runtime/core/systemAdapters.h"

#include "engine/live/LiveScene.h"

namespace zantu::runtime {

namespace {

class PhysicsWorldAdapter final : public RuntimePhysics {
public:
    explicit PhysicsWorldAdapter(const PhysicsSetup& setup) : m_world(setup.callbacks, setup.settings, setup.assets) {}
    void rebuild(LiveScene& scene) override { m_world.rebuild(scene); }
    void step(LiveScene& scene, double milliseconds) override { m_world.step(scene, milliseconds); }
    void setVelocity(std::string_view entityId, zantu::Vector2 velocity) override {
        m_world.setVelocity(entityId, velocity);
    }
    zantu::Vector2 getVelocity(std::string_view entityId) const override { return m_world.getVelocity(entityId); }
    bool teleport(std::string_view entityId, zantu::Vector2 position) override {
        return m_world.teleport(entityId, position);
    }
    void destroy() override { m_world.destroy(); }
    PhysicsWorld* world() override { return &m_world; }

private:
    PhysicsWorld m_world;
};

class InputManagerAdapter final : public RuntimeInput {
public:
    // Passes the configuration alone; a gamepad source can be set later on the manager itself,
    // with setGamepadSource.
    explicit InputManagerAdapter(const InputConfiguration& configuration) : m_input(configuration) {}
    void beginFrame() override { m_input.beginFrame(); }
    void endFrame() override { m_input.endFrame(); }
    void setViewport(std::optional<zantu::Vector2> viewport) override { m_input.setScreenViewport(viewport); }
    void attach(InputTarget& target) override { m_input.attach(target); }
    void detach() override { m_input.detach(); }
    void setWorldPositionResolver(std::function<zantu::Vector2(zantu::Vector2)> resolver) override {
        m_input.setWorldPositionResolver(std::move(resolver));
    }
    void setTouchControlsPreview(bool visible) override {
        if (visible) {
            m_input.showOverlayPreview();
        } else {
            // Hiding ends the preview at once, but InputManager keeps the overlay itself while a
            // touch is still down.
            m_input.hideOverlayPreview();
        }
    }

    InputManager* manager() override { return &m_input; }

private:
    InputManager m_input;
};

class AnimationSystemAdapter final : public RuntimeAnimations {
public:
    // Dereferences the scene while constructing, so setup.scene must not be null. m_scene is
    // declared before m_animations and is therefore initialized first, which makes *m_scene valid
    // here.
    explicit AnimationSystemAdapter(const SceneSystemSetup& setup)
        : m_scene(setup.scene), m_animations(*m_scene, setup.project) {}
    void update(double seconds) override { m_animations.update(seconds); }
    AnimatorSnapshots snapshots() override { return m_animations.snapshots(); }
    void play(const std::string& entityId, const std::string& clipOrState) override {
        m_animations.play(entityId, clipOrState);
    }
    void stop(const std::string& entityId) override { m_animations.stop(entityId); }
    AnimationSystem* system() override { return &m_animations; }

private:
    /// Kept so the scene outlives the system that writes into it.
    std::shared_ptr<LiveScene> m_scene;
    // Must stay below m_scene: members are destroyed in reverse order, so the system goes before
    // this adapter drops its share of the scene.
    AnimationSystem m_animations;
};

} // namespace

std::unique_ptr<RuntimePhysics> makePhysicsWorld(const PhysicsSetup& setup) {
    return std::make_unique<PhysicsWorldAdapter>(setup);
}

std::unique_ptr<RuntimeInput> makeInputManager(const InputConfiguration& configuration) {
    return std::make_unique<InputManagerAdapter>(configuration);
}

std::unique_ptr<RuntimeAnimations> makeAnimationSystem(const SceneSystemSetup& setup) {
    return std::make_unique<AnimationSystemAdapter>(setup);
}

} // namespace zantu::runtime
