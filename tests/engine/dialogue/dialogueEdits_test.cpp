/*
 * Exercises the functions that edit a dialogue box: removing and adding lines, adding and removing
 * choices, and finding lines that a conversation cannot reach. An edit takes a box and returns a
 * changed one, so the tests compare input with output and chain edits by passing one result to the
 * next. The tests start from one small looping fixture, built anew on each call so that a test may
 * alter its own box freely.
 */
#include "engine/dialogue/dialogueEdits.h"

#include <gtest/gtest.h>

namespace zantu {
namespace {

/// A link as text for comparing: the line id, or "(end)".
std::string link(const Nullable<std::string>& id) {
    // An absent link becomes a text that no id here uses, so both sides of a comparison are plain
    // strings and a failure shows where the link led.
    return id.value_or("(end)");
}

/// Three lines a → b → c, with a choice on c leading back to a and a choice on b leading to a.
std::shared_ptr<DialogueBoxComponent> threeLines() {
    auto box = std::make_shared<DialogueBoxComponent>();
    for (const char* id : {"a", "b", "c"}) {
        DialogueLine line;
        line.id = id;
        line.text = std::string("Line ") + id;
        box->lines.push_back(line);
    }
    box->lines[0].nextLineId = "b";
    box->lines[1].nextLineId = "c";
    DialogueChoice back;
    back.id = "choice_back";
    back.nextLineId = "a";
    // c gets a choice but no next line, so the way on from it is back to a. That closes the loop
    // which the reachability search has to survive.
    box->lines[2].choices.push_back(back);
    box->startLineId = "a";
    return box;
}

std::vector<std::string> ids(const DialogueBoxComponent& box) {
    std::vector<std::string> out;
    for (const DialogueLine& line : box.lines) {
        out.push_back(line.id);
    }
    return out;
}

TEST(DialogueEdits, RemovingTheStartLineMovesTheStartAndClearsEveryLinkToIt) {
    const auto box = threeLines();
    // b is both the line after a and the first line left, so either way of choosing a new start
    // gives b here.
    const auto edited = removeDialogueLine(*box, "a");
    EXPECT_EQ(ids(*edited), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(link(edited->startLineId), link("b"));
    // c has moved from index 2 to 1. Its choice stays in place with an empty link instead of being
    // deleted along with the target.
    EXPECT_FALSE(edited->lines[1].choices[0].nextLineId);
    EXPECT_EQ(link(edited->lines[0].nextLineId), link("c"));
    // The original is untouched.
    EXPECT_EQ(ids(*box).size(), 3u);
    EXPECT_EQ(link(box->lines[2].choices[0].nextLineId), link("a"));
}

TEST(DialogueEdits, RemovingOtherLinesKeepsTheStartUntilNoneRemain) {
    auto box = removeDialogueLine(*threeLines(), "b");
    EXPECT_EQ(link(box->startLineId), link("a"));
    // The link from a to b is cleared, not passed on to c, so c is now cut off from the start.
    EXPECT_FALSE(box->lines[0].nextLineId);
    // An id that matches no line leaves the list as it was.
    box = removeDialogueLine(*box, "missing");
    EXPECT_EQ(ids(*box), (std::vector<std::string>{"a", "c"}));
    // The inner call runs first and leaves c alone in the box; removing c then leaves nothing to
    // start from, so the start becomes empty.
    box = removeDialogueLine(*removeDialogueLine(*box, "a"), "c");
    EXPECT_TRUE(box->lines.empty());
    EXPECT_FALSE(box->startLineId);
}

TEST(DialogueEdits, AnAddedLineIsFreshAndStartsAConversationThatHasNoStart) {
    struct Case {
        const char* name;
        Nullable<std::string> start;
        bool newLineStarts;
    };
    const std::vector<Case> cases = {
        {"a valid start stays", Nullable<std::string>("b"), false},
        {"no start", Nullable<std::string>(), true},
        {"a start naming no line", Nullable<std::string>("gone"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto box = threeLines();
        box->startLineId = c.start;
        std::string id;
        const auto edited = addDialogueLine(*box, &id);
        ASSERT_EQ(edited->lines.size(), 4u);
        const DialogueLine& line = edited->lines.back();
        EXPECT_EQ(line.id, id);
        // rfind with position 0 can match at index 0 and nowhere else, which makes this a test for
        // the prefix.
        EXPECT_EQ(line.id.rfind("dialogue_line_", 0), 0u);
        EXPECT_EQ(line.text, "New line");
        EXPECT_TRUE(line.speaker.empty());
        EXPECT_TRUE(line.choices.empty());
        EXPECT_FALSE(line.nextLineId);
        // A start counts as valid if it names a line in the box. "gone" matches none of a, b and
        // c, so the new line takes over exactly as it does when no start is set.
        EXPECT_EQ(link(edited->startLineId), c.newLineStarts ? id : link(c.start));
    }
    // Two equal boxes still get different new ids, so the id does not follow from the content of
    // the box. The id output pointer may be left out.
    EXPECT_NE(addDialogueLine(*threeLines())->lines.back().id, addDialogueLine(*threeLines())->lines.back().id);
}

TEST(DialogueEdits, ChoicesAreAddedAndRemovedWithoutTouchingTheLinesNextLine) {
    const auto box = threeLines();
    auto edited = addDialogueChoice(*box, "a");
    ASSERT_EQ(edited->lines[0].choices.size(), 1u);
    // Copied by value, so it does not depend on the box that edited lets go of when it is
    // reassigned below.
    const DialogueChoice choice = edited->lines[0].choices[0];
    EXPECT_EQ(choice.id.rfind("dialogue_choice_", 0), 0u);
    EXPECT_EQ(choice.text, "Choice");
    EXPECT_FALSE(choice.nextLineId);
    EXPECT_EQ(link(edited->lines[0].nextLineId), link("b")); // hidden while there are choices
    edited = removeDialogueChoice(*edited, "a", choice.id);
    EXPECT_TRUE(edited->lines[0].choices.empty());
    EXPECT_EQ(link(edited->lines[0].nextLineId), link("b"));
    // An unknown line id must not fall back to the first line.
    EXPECT_EQ(addDialogueChoice(*box, "missing")->lines[0].choices.size(), 0u);
}

TEST(DialogueEdits, UnreachableLinesAreThoseNoPathFromTheStartReaches) {
    struct Case {
        const char* name;
        std::function<void(DialogueBoxComponent&)> change;
        // One flag per line in list order: {false, false, true} means that c alone is cut off.
        std::vector<bool> unreachable;
    };
    const std::vector<Case> cases = {
        {"all linked", [](DialogueBoxComponent&) {}, {false, false, false}},
        {"a broken link", [](DialogueBoxComponent& box) { box.lines[1].nextLineId.reset(); }, {false, false, true}},
        {"a next line hidden by choices does not count",
         [](DialogueBoxComponent& box) { box.lines[0].choices.push_back(DialogueChoice{}); },
         {false, true, true}},
        {"a choice leads on",
         [](DialogueBoxComponent& box) {
             // The choice hides the link from a to b and jumps to c, whose own choice leads back
             // to a. The search therefore visits a and c and misses b.
             DialogueChoice choice;
             choice.nextLineId = "c";
             box.lines[0].choices.push_back(choice);
         },
         {false, true, false}},
        {"the start in the middle", [](DialogueBoxComponent& box) { box.startLineId = "b"; }, {false, false, false}},
        {"no start", [](DialogueBoxComponent& box) { box.startLineId.reset(); }, {true, true, true}},
        {"a start naming no line", [](DialogueBoxComponent& box) { box.startLineId = "x"; }, {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto box = threeLines();
        // Each change works on a box built for that case, so cases cannot affect one another.
        c.change(*box);
        EXPECT_EQ(unreachableDialogueLines(*box), c.unreachable);
    }
}

} // namespace
} // namespace zantu
