#include "engine/animation/spriteFrameGroups.h"

#include <gtest/gtest.h>

namespace zantu {
namespace {

/// Each group as "Name: id id id".
std::vector<std::string> describe(const std::vector<SpriteFrameGroup>& groups) {
    std::vector<std::string> lines;
    for (const auto& group : groups) {
        std::string line = group.name + ":";
        for (const auto& frame : group.frames) {
            line += " " + frame.id;
        }
        lines.push_back(line);
    }
    return lines;
}

std::vector<SpriteFrameName> named(const std::vector<std::string>& names) {
    std::vector<SpriteFrameName> frames;
    for (const auto& name : names) {
        frames.push_back({name, name});
    }
    return frames;
}

TEST(GroupSpriteFrames, GroupsNumberedNamesAndDropsTheRest) {
    struct Case {
        std::vector<std::string> names;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {{"run_1", "run_2", "jump_1"}, {"Run: run_1 run_2"}},
        {{"run_1"}, {}},
        {{"player_walk_10.png", "player_walk_2.png", "player_walk_1.png"},
         {"Walk: player_walk_1.png player_walk_2.png player_walk_10.png"}},
        // The case of the prefix does not split a group, nor do the separators before the number.
        {{"Idle_2", "idle_1", "IDLE_10"}, {"Idle: idle_1 Idle_2 IDLE_10"}},
        {{"walk-1", "walk 2", "walk.3.png"}, {"Walk: walk 2 walk-1 walk.3.png"}},
        // After the extension is dropped, "IDLE.3" has no number left.
        {{"idle_1", "IDLE.3"}, {}},
        // Frames without a number or without a prefix take no part.
        {{"logo.png", "12.png", "_3", "sky_a", "sky_b"}, {}},
        // Groups are sorted by name; each keeps its own frames.
        {{"hero_walk_0", "hero_attack_0", "hero_walk_1", "hero_attack_1"},
         {"Attack: hero_attack_0 hero_attack_1", "Walk: hero_walk_0 hero_walk_1"}},
        // White space separates words too; the last word of the prefix names the group.
        {{"a frame2", "A frame10", "a frame1"}, {"Frame: a frame1 a frame2 A frame10"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(describe(groupSpriteFramesByNamingPattern(named(c.names))), c.expected) << c.names.front();
    }
}

TEST(GroupSpriteFrames, NamesTheGroupAfterItsFirstFrameBeforeSorting) {
    const auto groups = groupSpriteFramesByNamingPattern(named({"enemy_Fly_3.png", "enemy_fly_1.png"}));
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].name, "Fly");
    EXPECT_EQ(groups[0].key, "enemy_fly");
    EXPECT_EQ(groups[0].frames.front().id, "enemy_fly_1.png");
}

TEST(CompareNaturalNames, OrdersNumbersByValueAndIgnoresCaseAndAccents) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const std::vector<Case> cases = {
        {"frame2", "frame10", -1},       {"frame10", "frame2", 1}, {"Frame1", "frame1", 0}, {"frame01", "frame1", 0},
        {"\xc3\xa9t\xc3\xa9", "ete", 0}, // "été"
        {"walk", "walk_1", -1},          {"a", "B", -1},           {"run_9", "run_10", -1}, {"1frame", "frame", -1},
    };
    for (const auto& c : cases) {
        const int order = compareNaturalNames(c.a, c.b);
        EXPECT_EQ((order > 0) - (order < 0), c.expected) << c.a << " vs " << c.b;
    }
}

TEST(SpriteClipNameFromFrame, DropsOneTrailingNumberWithItsSeparator) {
    struct Case {
        const char* frame;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"walk_3", "walk"},   {"walk-12", "walk"},  {"walk3", "walk"}, {"walk_0.png", "walk_0.png"},
        {"walk__3", "walk_"}, {" jump 2", "jump"},  {"42", ""},        {"_7", ""},
        {"idle", "idle"},     {"run_1_2", "run_1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(spriteClipNameFromFrame(c.frame), c.expected) << c.frame;
    }
}

} // namespace
} // namespace zantu
