// A headless run with scripted input clicks a HUD button and plays a conversation to its end through a choice,
// with the real script system listening.

#include "uiFixtures.h"

#include "../scripting/system/scriptFixtures.h"

#include "runtime/core/headlessPlay.h"
#include "runtime/input/inputScript.h"
#include "shared/types/components/dialogue.h"
#include "shared/types/prefab.h"

#include <gtest/gtest.h>

namespace zantu::runtime {
namespace {

using namespace testing;

// Control runs in a loop between the UI, the script and the dialogue system: the click reaches the
// script, the script starts the conversation, and its update polls the current line id. A change
// of line shows up as one log entry, so the logged messages are the record of the run, checked in
// order.
TEST(UIHeadlessPlay, PointerAndKeysClickButtonsAndPlayADialogue) {
    auto box = std::make_shared<DialogueBoxComponent>();
    DialogueLine hello;
    hello.id = "hello";
    hello.text = "Hi";
    hello.nextLineId = std::string("ask");
    DialogueLine ask;
    ask.id = "ask";
    ask.text = "Tea?";
    DialogueChoice yes;
    yes.id = "yes";
    yes.text = "Yes";
    yes.nextLineId = std::string("bye");
    // This choice has no next line, so it cannot lead to "bye"; seeing "bye" in the log shows that
    // Enter took the first choice.
    DialogueChoice no;
    no.id = "no";
    no.text = "No";
    ask.choices = {yes, no};
    DialogueLine bye;
    bye.id = "bye";
    bye.text = "Bye";
    box->lines = {hello, ask, bye};
    box->startLineId = std::string("hello");
    // Zero speed leaves no typing to wait for, so the one press at frame 10 moves on from "hello"
    // instead of completing its text.
    box->typewriterSpeed = 0;
    box->textEntityId = std::string("text");
    box->choicesContainerId = std::string("choices");
    box->choiceButtonPrefabId = std::string("prefab_choice");

    auto panel = createUIPanel();
    panel->layout = "vertical";
    auto dialogue = makeEntity("dialogue", "Dialogue", {}, "canvas", {placeAt(0, 200, 800, 400), box});
    // The box starts disabled, so Dialogue.start has to find it by id while it is hidden.
    dialogue->enabled = false;
    auto menu = buttonAt("menu", "canvas", 100, 100);
    menu->components.push_back(scriptOf("script_menu", "asset_menu"));
    ProjectData project = makeProject(
        {makeScene("s", "S",
                   {canvasEntity("canvas"), menu, dialogue,
                    makeEntity("text", "Text", {}, "dialogue", {placeAt(0, 0, 800, 40), createTextRenderer("")}),
                    makeEntity("choices", "Choices", {}, "dialogue", {placeAt(0, 100, 800, 200), panel})})});
    auto prefab = std::make_shared<PrefabData>();
    prefab->id = "prefab_choice";
    prefab->name = "Choice";
    prefab->rootEntityId = "choice_root";
    auto root =
        makeEntity("choice_root", "Choice", {}, std::nullopt, {createAnchor("center", {200, 40}), createUIButton()});
    root->children = {"choice_label"};
    prefab->entities = {root, makeEntity("choice_label", "Label", {}, "choice_root",
                                         {createAnchor("stretch"), createTextRenderer("?")})};
    project.prefabs = {prefab};
    // `this.line` is undefined until the first update, and undefined !== null, so the script logs
    // "line null active false" once before the menu is clicked.
    project.assets = {scriptAsset("asset_menu", "Menu.ts", scriptModule(R"(
    start() {
        this.entity.events.on("click", () => {
            runtime_1.Debug.log("menu clicked");
            runtime_1.Dialogue.start("dialogue");
        });
        this.entity.events.on("pointerenter", () => runtime_1.Debug.log("menu entered"));
    }
    update() {
        const line = runtime_1.Dialogue.currentLineId("dialogue");
        if (line !== this.line) {
            this.line = line;
            runtime_1.Debug.log("line " + line + " active " + runtime_1.Dialogue.isActive("dialogue"));
        }
    })"))};

    // Frames 2 and 3 click the menu button, which covers x 80 to 120 and y 90 to 110. The press at
    // (700, 20) misses it and lies above the box, which starts at y 200, yet still advances
    // "hello" to "ask". Enter at frame 20 submits a choice, and the press at frame 30 ends "bye".
    // That press has no release, so the conversation advances on pointer down.
    ScriptedInput input(parseInputScript(R"([
        {"frame": 2, "type": "pointerdown", "x": 100, "y": 100},
        {"frame": 3, "type": "pointerup", "x": 100, "y": 100},
        {"frame": 10, "type": "pointerdown", "x": 700, "y": 20},
        {"frame": 11, "type": "pointerup", "x": 700, "y": 20},
        {"frame": 20, "type": "keydown", "code": "Enter"},
        {"frame": 30, "type": "pointerdown", "x": 700, "y": 20}
    ])"),
                        {800, 600});
    HeadlessPlayOptions options;
    options.frames = 40;
    options.input = &input;
    options.systems.scripts = makeScriptSystemFactory();
    std::vector<std::string> lines;
    const ScenePtr final =
        playHeadless(project, options, [&](RuntimeLogLevel level, const std::string& message, const auto&) {
            // The search is case-sensitive: Info messages with "Scene " are dropped, while "Editor
            // scene restored" has a small s and stays as the last entry. Warnings and errors are
            // kept whatever they say, so an unexpected one fails the comparison.
            if (level != RuntimeLogLevel::Info || message.find("Scene ") == std::string::npos) {
                lines.push_back(message);
            }
        });
    // "menu entered" comes before the click although the input has no move: the press itself
    // brings the pointer onto the button.
    EXPECT_EQ(lines, (std::vector<std::string>{"line null active false", "menu entered", "menu clicked",
                                               "line hello active true", "line ask active true", "line bye active true",
                                               "line null active false", "Play Mode stopped. Editor scene restored"}));
    const EntityData* box_entity = final->findEntity("dialogue");
    ASSERT_NE(box_entity, nullptr);
    EXPECT_FALSE(box_entity->enabled) << "the conversation ended and hid its box";
    EXPECT_EQ(final->findEntity("text")->component<TextRendererComponent>()->text, "Bye");
}

// Space is both Jump and UISubmit: a HUD button the pointer only passed over must not be clicked by a jump,
// while one the player clicked keeps its focus.
TEST(UIHeadlessPlay, AJumpDoesNotClickAButtonThePointerOnlyPassedOver) {
    auto pause = buttonAt("pause", "canvas", 100, 100);
    pause->components.push_back(scriptOf("script_pause", "asset_pause"));
    ProjectData project = makeProject({makeScene("s", "S", {canvasEntity("canvas"), pause})});
    project.assets = {scriptAsset("asset_pause", "Pause.ts", scriptModule(R"(
    start() {
        this.entity.events.on("click", () => runtime_1.Debug.log("pause clicked at frame " + runtime_1.Time.frameCount));
    })"))};
    // The moves at frames 2 and 4 enter and leave the button, so Space at frame 6 finds nothing
    // focused. The click at frames 10 and 11 gives lasting focus, so Space at frame 14 clicks
    // again although the pointer is away at (400, 400).
    ScriptedInput input(parseInputScript(R"([
        {"frame": 2, "type": "pointermove", "x": 100, "y": 100},
        {"frame": 4, "type": "pointermove", "x": 400, "y": 400},
        {"frame": 6, "type": "keydown", "code": "Space"},
        {"frame": 7, "type": "keyup", "code": "Space"},
        {"frame": 10, "type": "pointerdown", "x": 100, "y": 100},
        {"frame": 11, "type": "pointerup", "x": 100, "y": 100},
        {"frame": 12, "type": "pointermove", "x": 400, "y": 400},
        {"frame": 14, "type": "keydown", "code": "Space"}
    ])"),
                        {800, 600});
    HeadlessPlayOptions options;
    options.frames = 16;
    options.input = &input;
    options.systems.scripts = makeScriptSystemFactory();
    std::vector<std::string> clicks;
    playHeadless(project, options, [&](RuntimeLogLevel, const std::string& message, const auto&) {
        if (message.find("pause clicked") != std::string::npos) {
            clicks.push_back(message);
        }
    });
    // Time.frameCount reads one less than the frame number in the input: the release in frame 11
    // is logged as 10 and the Space press in frame 14 as 13. An entry for frame 5 would mean that
    // the first Space reached the button.
    EXPECT_EQ(clicks, (std::vector<std::string>{"pause clicked at frame 10", "pause clicked at frame 13"}));
}

} // namespace
} // namespace zantu::runtime
