// Conversations played by the runtime: typewriter, advancing, choices as focused buttons, showing and hiding.

#include "../ui/uiFixtures.h"

#include "runtime/dialogue/DialogueSystem.h"
#include "runtime/input/inputScript.h"
#include "runtime/ui/UIFocusNavigation.h"
#include "shared/types/components/dialogue.h"
#include "shared/types/prefab.h"

#include <gtest/gtest.h>

namespace zantu::runtime {
namespace {

using namespace testing;

TEST(Utf8Text, CountsAndCutsWholeCharacters) {
    EXPECT_EQ(utf8Length("héllo wörld"), 11u);
    EXPECT_EQ(utf8Prefix("héllo wörld", 2), "hé");
    // Three characters of three bytes and one of four: 13 bytes, but a length of 4.
    EXPECT_EQ(utf8Length("日本語🙂"), 4u);
    EXPECT_EQ(utf8Prefix("日本語🙂", 3), "日本語");
    EXPECT_EQ(utf8Prefix("ab", 9), "ab");
    // 0xff can never occur in UTF-8, and 0xc3 opens a two-byte character whose second byte is not
    // there.
    EXPECT_EQ(utf8Length("a\xff\xc3"), 3u) << "malformed bytes count one each";
}

DialogueLine line(std::string id, std::string text, std::optional<std::string> next = std::nullopt) {
    DialogueLine result;
    result.id = std::move(id);
    result.speaker = "Ada";
    result.text = std::move(text);
    if (next) {
        result.nextLineId = *next;
    }
    return result;
}

// An empty `next` leaves the choice without a following line, and picking it ends the
// conversation.
DialogueChoice choice(std::string id, std::string text, std::optional<std::string> next) {
    DialogueChoice result;
    result.id = std::move(id);
    result.text = std::move(text);
    if (next) {
        result.nextLineId = *next;
    }
    return result;
}

/// A hidden dialogue box under a canvas with its text, speaker and choices container, a choice button prefab,
/// and a running game stepped at 60 frames a second with scripted input.
class DialogueTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so `clock` and `logs` would go before the runtime
    // whose callbacks use them. Resetting it here ends it while everything it refers to is still
    // alive.
    void TearDown() override { runtime.reset(); }

    // Prepares the component without starting a game, so a test can alter `box` before calling
    // play(). The conversation runs from "hello" to "ask", where "yes" leads on to "bye" and "no"
    // ends it.
    void SetUp() override {
        box = std::make_shared<DialogueBoxComponent>();
        box->lines = {line("hello", "0123456789", "ask"), line("ask", "Tea?"), line("bye", "Bye")};
        box->lines[1].choices = {choice("yes", "Yes please", "bye"), choice("no", "No", std::nullopt)};
        box->startLineId = std::string("hello");
        // At 60 frames a second this is one character every three frames.
        box->typewriterSpeed = 20;
        box->textEntityId = std::string("text");
        box->speakerEntityId = std::string("speaker");
        box->choicesContainerId = std::string("choices");
        box->choiceButtonPrefabId = std::string("prefab_choice");
    }

    void play(std::string inputJson = "[]") {
        auto dialogue = makeEntity("dialogue", "Dialogue", {}, "canvas", {placeAt(0, 0, 400, 300), box});
        dialogue->enabled = false;
        auto text = makeEntity("text", "Text", {}, "dialogue", {placeAt(0, 0, 400, 40), createTextRenderer("")});
        auto speaker =
            makeEntity("speaker", "Speaker", {}, "dialogue", {placeAt(0, 40, 400, 40), createTextRenderer("")});
        auto panel = createUIPanel();
        panel->layout = "vertical";
        auto choices = makeEntity("choices", "Choices", {}, "dialogue", {placeAt(0, 100, 400, 200), panel});
        // The children start disabled like the box itself, so showing the dialogue has to enable
        // the subtree and not just its root.
        text->enabled = speaker->enabled = choices->enabled = false;
        ProjectData project =
            makeProject({makeScene("s", "S", {canvasEntity("canvas"), dialogue, text, speaker, choices})});

        auto prefab = std::make_shared<PrefabData>();
        prefab->id = "prefab_choice";
        prefab->name = "Choice";
        prefab->rootEntityId = "choice_root";
        auto root = makeEntity("choice_root", "Choice", {}, std::nullopt,
                               {createAnchor("center", {200, 40}), createUIButton()});
        // Prefab entities do not go through makeScene, so the child list is filled in by hand.
        root->children = {"choice_label"};
        auto label =
            makeEntity("choice_label", "Label", {}, "choice_root", {createAnchor("stretch"), createTextRenderer("?")});
        prefab->entities = {root, label};
        project.prefabs = {prefab};
        // These must follow the real choice prefab, because one of the tests adds a second prefab
        // with the same id and expects the first to win.
        project.prefabs.insert(project.prefabs.end(), laterPrefabs.begin(), laterPrefabs.end());

        input = std::make_unique<ScriptedInput>(parseInputScript(inputJson), zantu::Vector2{800, 600});
        GameRuntimeCallbacks callbacks;
        callbacks.onFrame = [](const SceneData&, double) {};
        callbacks.onLog = [this](RuntimeLogLevel, const std::string& message, const auto&) { logs.push_back(message); };
        GameRuntimeOptions options;
        // The runtime reads the test's own clock, so results do not depend on how fast the machine
        // is.
        options.clock = [this] { return clock; };
        runtime = std::make_unique<GameRuntime>(project, "s", std::move(callbacks), std::move(options));
        // The runtime receives a plain pointer; the fixture keeps ownership of the input and must
        // hold it as long as the game runs.
        runtime->start(input.get());
    }

    // The frame number carries on from call to call, so the frame numbers in an input script count
    // from play(), not from the latest frames().
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            ++frame;
            // Computed from the frame number rather than by adding up steps, so rounding errors do
            // not pile up. Frame 3 is at 50 ms.
            clock = frame * 1000.0 / 60.0;
            // Input goes in first, so an event scripted for frame 3 is already there when frame 3
            // runs.
            input->deliverUpTo(frame);
            runtime->frame(clock);
        }
    }

    // The id must exist, since the result of find is dereferenced unchecked. Looking it up anew
    // each time shows the current state.
    const EntityData& entity(const std::string& id) { return *runtime->liveScene().find(id); }
    std::string textOf(const std::string& id) { return entity(id).component<TextRendererComponent>()->text; }
    // The cast holds because play() leaves the runtime's default systems in place.
    DialogueSystem& dialogue() { return static_cast<DialogueSystem&>(runtime->dialogue()); }

    std::shared_ptr<DialogueBoxComponent> box;
    /// Prefabs listed after the choice button's.
    std::vector<PrefabPtr> laterPrefabs;
    std::unique_ptr<ScriptedInput> input;
    std::unique_ptr<GameRuntime> runtime;
    std::vector<std::string> logs;
    double clock = 0;
    int frame = 0;
};

TEST_F(DialogueTest, TypewriterRevealsByScaledTime) {
    play();
    dialogue().start("dialogue");
    EXPECT_TRUE(entity("dialogue").enabled && entity("text").enabled && entity("choices").enabled);
    EXPECT_EQ(textOf("speaker"), "Ada");
    EXPECT_EQ(textOf("text"), "");
    frames(15);
    // 15 frames are 0.25 s, and 20 characters a second make that 5.
    EXPECT_EQ(textOf("text"), "01234");
    frames(15);
    EXPECT_EQ(textOf("text"), "0123456789") << "20 characters a second: 10 in 0.5 s";

    // Starting a conversation that is already running begins it again, with the text empty.
    dialogue().start("dialogue");
    runtime->time().setTimeScale(0);
    frames(60);
    EXPECT_EQ(textOf("text"), "") << "time scale 0 stops the typewriter";
}

TEST_F(DialogueTest, AccentedLettersAreRevealedWhole) {
    box->lines[0].text = "héllo wörld";
    play();
    dialogue().start("dialogue");
    // 11 characters at 20 a second take 0.55 s, or 33 frames, so 40 frames cover the whole line.
    for (int i = 0; i < 40; ++i) {
        frames(1);
        const std::string shown = textOf("text");
        // Half an "é" would count as one character: "h" plus a stray byte has length 2, but
        // cutting the full text at 2 gives "hé", which differs.
        EXPECT_EQ(utf8Prefix(box->lines[0].text, utf8Length(shown)), shown) << "never half a letter";
    }
    EXPECT_EQ(textOf("text"), "héllo wörld");
}

TEST_F(DialogueTest, AutoAdvanceIgnoresClicks) {
    box->autoAdvance = true;
    box->autoAdvanceDelay = 2;
    // Speed 0 shows the whole text at once, so the delay of 2 s starts right away.
    box->typewriterSpeed = 0;
    play(
        R"([{"frame": 30, "type": "pointerdown", "x": 5, "y": 5}, {"frame": 31, "type": "pointerup", "x": 5, "y": 5}])");
    dialogue().start("dialogue");
    // Frame 110 is at 1.83 s, before the delay is over and well after the click at frame 30; frame
    // 125 is at 2.08 s, after it.
    frames(110);
    EXPECT_EQ(dialogue().currentLineId("dialogue"), "hello") << "the click did not advance";
    frames(15);
    EXPECT_EQ(dialogue().currentLineId("dialogue"), "ask");
}

TEST_F(DialogueTest, ClickAdvancesAfterTheTextIsComplete) {
    box->typewriterSpeed = 0;
    play(R"([{"frame": 3, "type": "pointerdown", "x": 5, "y": 5}])");
    dialogue().start("dialogue");
    frames(3);
    EXPECT_EQ(dialogue().currentLineId("dialogue"), "ask");
    // A line with choices can be left only by choosing, so a plain advance must not skip the
    // question.
    dialogue().advance("dialogue");
    EXPECT_EQ(dialogue().currentLineId("dialogue"), "ask") << "advance does nothing on a choice line";
    dialogue().choose("dialogue", "maybe");
    EXPECT_EQ(dialogue().currentLineId("dialogue"), "ask") << "an unknown choice does nothing";
}

TEST_F(DialogueTest, ChoicesSpawnAfterTheTextFocusTheFirstAndSubmitChoosesIt) {
    play(R"([{"frame": 45, "type": "keydown", "code": "Enter"}])");
    dialogue().start("dialogue");
    // The first advance completes the half-typed text; the second moves on to the next line.
    dialogue().advance("dialogue");
    dialogue().advance("dialogue");
    EXPECT_EQ(dialogue().currentLineId("dialogue"), "ask");
    // "Tea?" has 4 characters and needs 0.2 s, or 12 frames. After 3 frames it is still being
    // typed; after 18 it is complete and the buttons exist.
    frames(3);
    EXPECT_TRUE(dialogue().choiceButtons("dialogue").empty()) << "still typing";
    frames(15);
    const std::vector<std::string> buttons = dialogue().choiceButtons("dialogue");
    ASSERT_EQ(buttons.size(), 2u);
    ASSERT_TRUE(entity(buttons[0]).parentId);
    EXPECT_EQ(*entity(buttons[0]).parentId, "choices");
    // The button's first child is the prefab's label, whose "?" has been replaced by the text of
    // the choice.
    EXPECT_EQ(entity(entity(buttons[1]).children.front()).component<TextRendererComponent>()->text, "No");
    EXPECT_EQ(static_cast<UIFocusNavigation&>(runtime->uiFocus()).focusedId(), buttons[0]);

    // This runs up to frame 58, past the Enter key scripted for frame 45.
    frames(40);
    EXPECT_EQ(dialogue().currentLineId("dialogue"), "bye") << "UISubmit clicked the focused first choice";
    EXPECT_FALSE(runtime->liveScene().contains(buttons[0]));
    EXPECT_FALSE(runtime->liveScene().contains(buttons[1]));
}

TEST_F(DialogueTest, ANullNextLineEndsAndHidesTheSubtree) {
    box->typewriterSpeed = 0;
    play();
    dialogue().start("dialogue");
    dialogue().advance("dialogue");
    // One frame is needed for the buttons to appear, even though the text is complete at once.
    frames(1);
    const std::vector<std::string> buttons = dialogue().choiceButtons("dialogue");
    ASSERT_EQ(buttons.size(), 2u);
    // Sends the click straight to the "No" button, without pointer input or layout.
    runtime->dispatchUIEvent(buttons[1], "click");
    EXPECT_FALSE(dialogue().isActive("dialogue"));
    EXPECT_FALSE(dialogue().currentLineId("dialogue"));
    EXPECT_FALSE(entity("dialogue").enabled || entity("text").enabled || entity("choices").enabled);
    EXPECT_FALSE(runtime->liveScene().contains(buttons[0]));
}

TEST_F(DialogueTest, StartWithoutAStartLineDoesNothing) {
    box->startLineId.reset();
    play();
    dialogue().start("dialogue");
    dialogue().start("nobody");
    EXPECT_FALSE(dialogue().isActive("dialogue"));
    EXPECT_FALSE(entity("dialogue").enabled);
    // The log callback keeps messages but not levels, so the search is for the word in the text.
    // Neither the missing start line nor the unknown entity may cause one.
    EXPECT_TRUE(logs.end() == std::find_if(logs.begin(), logs.end(),
                                           [](const std::string& m) { return m.find("error") != std::string::npos; }));
}

TEST_F(DialogueTest, ChoiceButtonsComeFromTheFirstPrefabWithTheirId) {
    auto impostor = std::make_shared<PrefabData>();
    impostor->id = "prefab_choice";
    impostor->name = "Impostor";
    impostor->rootEntityId = "impostor_root";
    // This root has another name and no label child, so using it by mistake would show in the
    // checks below.
    impostor->entities = {makeEntity("impostor_root", "Impostor", {}, std::nullopt,
                                     {createAnchor("center", {10, 10}), createUIButton()})};
    laterPrefabs = {impostor};
    box->typewriterSpeed = 0;
    play();
    dialogue().start("dialogue");
    dialogue().advance("dialogue");
    frames(1);
    const std::vector<std::string> buttons = dialogue().choiceButtons("dialogue");
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(entity(buttons[0]).name, "Choice");
    EXPECT_EQ(entity(entity(buttons[0]).children.front()).component<TextRendererComponent>()->text, "Yes please");
}

} // namespace
} // namespace zantu::runtime
