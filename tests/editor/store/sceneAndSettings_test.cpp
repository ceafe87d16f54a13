/*
 * Checks the store commands that edit scenes, project settings and input. Each test sends commands
 * to the store and then reads the result from its state, comparing project pointers where a
 * command must do nothing. Three fixtures share the StoreTest set-up, so each test begins with the
 * single scene "Main". Bad input is expected to be clamped, trimmed or ignored, or refused with a
 * message.
 */
#include "storeTestSupport.h"

namespace zantu::editor::testing {
namespace {

class SceneCommandsTest : public StoreTest {
protected:
    std::vector<std::string> sceneNames() const {
        std::vector<std::string> names;
        for (const ScenePtr& s : state().project->scenes) {
            names.push_back(s->name);
        }
        return names;
    }
};

TEST_F(SceneCommandsTest, CreatingAndDuplicatingScenesMakesThemActive) {
    store->selectEntity(child);
    store->createScene();
    EXPECT_EQ(state().activeScene()->name, "Scene 2");
    EXPECT_TRUE(selection().empty());
    // Going back to "Main" first shows that the copy is appended at the end, not placed beside its
    // source.
    store->setActiveScene(state().project->scenes[0]->id);
    store->duplicateActiveScene();
    EXPECT_EQ(sceneNames(), (std::vector<std::string>{"Main", "Scene 2", "Main Copy"}));
    EXPECT_TRUE(state().activeScene()->id.starts_with("scene_"));
    EXPECT_NE(state().activeScene()->id, state().project->scenes[0]->id);
    // The copied scene gets a new id, but its entities keep theirs, so `child` is found in the
    // copy too.
    EXPECT_NE(scene()->findEntity(child), nullptr);
}

TEST_F(SceneCommandsTest, DeletingTheActiveSceneKeepsAtLeastOneAndActivatesTheFirst) {
    // With one scene left the command changes nothing and reports a warning instead.
    store->deleteActiveScene();
    EXPECT_EQ(lastConsole().message, "A project must contain at least one scene");
    EXPECT_EQ(lastConsole().level, ConsoleLevel::Warning);
    EXPECT_EQ(state().project->scenes.size(), 1u);

    store->createScene();
    store->createScene();
    // Deletes the middle one of three, so activating the first scene differs from activating the
    // next.
    store->setActiveScene(state().project->scenes[1]->id);
    store->selectEntity("anything");
    store->deleteActiveScene();
    EXPECT_EQ(sceneNames(), (std::vector<std::string>{"Main", "Scene 3"}));
    EXPECT_EQ(state().activeScene()->name, "Main");
    EXPECT_TRUE(selection().empty());
}

TEST_F(SceneCommandsTest, ReorderIgnoresEqualAndOutOfRangeIndices) {
    store->createScene();
    store->createScene();
    // The same pointer afterwards means no new project was made, which is stricter than comparing
    // the scene order.
    const ProjectPtr before = state().project;
    store->reorderScenes(1, 1);
    store->reorderScenes(0, 3);
    EXPECT_EQ(state().project, before);
    // The scene is taken out and inserted at the target; swapping 2 and 0 would give "Scene 3",
    // "Scene 2", "Main".
    store->reorderScenes(2, 0);
    EXPECT_EQ(sceneNames(), (std::vector<std::string>{"Scene 3", "Main", "Scene 2"}));
}

TEST_F(SceneCommandsTest, AmbientLightOverlaysTheCurrentSettingsAndClampsIntensity) {
    store->updateSceneAmbientLight({.ambientColor = "#112233"});
    // Only the intensity is given here, so the colour from the first call must survive; 4 is held
    // to 1, and -1 below to 0.
    store->updateSceneAmbientLight({.ambientIntensity = 4});
    EXPECT_EQ(scene()->settings->ambientColor, "#112233");
    EXPECT_EQ(scene()->settings->ambientIntensity, 1);
    store->updateSceneAmbientLight({.ambientIntensity = -1});
    EXPECT_EQ(scene()->settings->ambientIntensity, 0);
}

using ProjectSettingsTest = StoreTest;

TEST_F(ProjectSettingsTest, LayersStartWithDefaultAndDropBlanksAndRepeats) {
    // Names are trimmed before they are compared, so " Player " and "Player" count as one, and
    // "Default" comes first though it was given last.
    store->updateProjectLayers({" Player ", "", "Enemies", "Player", "Default"});
    EXPECT_EQ(state().project->settings.layers, (std::vector<std::string>{"Default", "Player", "Enemies"}));
}

TEST_F(ProjectSettingsTest, ACollisionPairSetsBothEntries) {
    store->updateCollisionPair("Player", "Enemies", false);
    const ProjectSettings& settings = state().project->settings;
    EXPECT_FALSE(layersCanCollide(settings, "Player", "Enemies"));
    EXPECT_FALSE(settings.collisionMatrix->at("Enemies").at("Player"));
    EXPECT_FALSE(settings.collisionMatrix->at("Player").at("Enemies"));
}

TEST_F(ProjectSettingsTest, TheMixerClampsVolumesAndKeepsWhatIsNotGiven) {
    store->updateAudioMixerSettings({.masterVolume = 2, .sfx = 0.25});
    // The second call leaves out sfx, which must stay 0.25; ui is in neither call and keeps 1.
    store->updateAudioMixerSettings({.music = -3, .muted = true});
    const AudioMixerSettings& mixer = *state().project->settings.audioMixer;
    EXPECT_EQ(mixer.masterVolume, 1);
    EXPECT_EQ(mixer.busVolumes.sfx, 0.25);
    EXPECT_EQ(mixer.busVolumes.music, 0);
    EXPECT_EQ(mixer.busVolumes.ui, 1);
    EXPECT_EQ(mixer.muted, true);
}

using InputCommandsTest = StoreTest;

TEST_F(InputCommandsTest, TheActionNameTestExplainsEveryRefusal) {
    InputConfiguration input;
    // The name is trimmed first, then checked against existing actions without regard to case, so
    // " jump " clashes with "Jump" and the message quotes the trimmed spelling.
    input.actions.push_back({{}, "Jump", {}});
    struct Case {
        std::string name;
        std::optional<std::string> error;
    };
    for (const Case& c :
         {Case{"  ", "Enter an action name."},
          Case{"9lives", "Use letters, numbers, and underscores; start with a letter or underscore."},
          Case{"dash-left", "Use letters, numbers, and underscores; start with a letter or underscore."},
          Case{" jump ", "Action \u201cjump\u201d already exists."}, Case{" _fire2 ", std::nullopt}}) {
        EXPECT_EQ(actionNameError(c.name, input), c.error) << c.name;
    }
}

TEST_F(InputCommandsTest, ActionsAndBindingsAreEditedByNameAndIndex) {
    EXPECT_FALSE(store->createInputAction("bad name"));
    EXPECT_FALSE(state().isDirty);
    EXPECT_TRUE(store->createInputAction("  Dash "));
    // Looks the action up anew on each call, since a command can replace the project and leave a
    // kept reference behind. Its throw also serves as the final check that the action is gone.
    const auto action = [&]() -> const InputActionDefinition& {
        for (const InputActionDefinition& a : state().project->input.actions) {
            if (a.name == "Dash") {
                return a;
            }
        }
        throw std::runtime_error("no Dash");
    };
    ASSERT_EQ(action().bindings.size(), 1u);
    // A new action starts with one key binding that has no key yet.
    EXPECT_EQ(action().bindings[0], keyBinding(""));
    store->addInputBinding("Dash", "gamepad-axis");
    store->addInputBinding("Dash", "no-such-kind");
    ASSERT_EQ(action().bindings.size(), 2u);
    EXPECT_EQ(action().bindings[1], gamepadAxisBinding(0, 0, 1, 0.25));
    store->updateInputBinding("Dash", 0, keyBinding("ShiftLeft"));
    // Only indices 0 and 1 exist, so this call must change nothing.
    store->updateInputBinding("Dash", 7, keyBinding("KeyQ"));
    EXPECT_EQ(action().bindings[0].code, "ShiftLeft");
    store->removeInputBinding("Dash", 1);
    EXPECT_EQ(action().bindings.size(), 1u);
    // Removal matches the exact case, unlike the check for duplicate names.
    store->removeInputAction("dash");
    EXPECT_NO_THROW(action());
    store->removeInputAction("Dash");
    EXPECT_THROW(action(), std::runtime_error);
}

TEST_F(InputCommandsTest, TouchControlsAreOverlaidOneLevel) {
    store->updateTouchControls(Json{{"enabled", false}});
    // Refers to the project of this moment, so the checks after the next update read the state
    // again.
    const auto& controls = *state().project->input.touchControls;
    EXPECT_FALSE(controls.enabled);
    EXPECT_TRUE(controls.buttons.has_value()); // kept from the default layout
    store->updateTouchControls(Json{{"stick", {{"mode", "dpad"}}}});
    // One level: a given stick replaces the whole stick record, whose other fields take their defaults.
    EXPECT_EQ(state().project->input.touchControls->stick.mode, "dpad");
    // The second update does not mention `enabled`, so the value from the first one stays.
    EXPECT_FALSE(state().project->input.touchControls->enabled);
}

} // namespace
} // namespace zantu::editor::testing
