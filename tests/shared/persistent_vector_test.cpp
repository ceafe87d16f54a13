/*
 * Checks that copies of a persistent vector stay independent and that its edits give the same
 * contents as a std::vector. The random test applies equal edits to both and keeps pairs of copies
 * taken midway.
 */
#include "shared/utils/persistent_vector.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <vector>

namespace zantu {
namespace {

std::vector<int> contents(const PersistentVector<int>& v) {
    return v.toVector();
}

TEST(PersistentVector, CopiesAreIndependentAfterEdits) {
    PersistentVector<int> original;
    for (int i = 0; i < 200; ++i) {
        original.push_back(i);
    }
    PersistentVector<int> copy = original;
    copy.set(5, -5);
    copy.push_back(200);
    copy.eraseIf([](int x) { return x == 100; });

    std::vector<int> expected(200);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(contents(original), expected);

    expected[5] = -5;
    expected.erase(expected.begin() + 100);
    expected.push_back(200);
    EXPECT_EQ(contents(copy), expected);
}

TEST(PersistentVector, MatchesStdVectorUnderRandomEdits) {
    std::mt19937 random(7);
    PersistentVector<int> subject;
    std::vector<int> model;
    std::vector<std::pair<PersistentVector<int>, std::vector<int>>> snapshots;
    for (int step = 0; step < 3000; ++step) {
        const int op = static_cast<int>(random() % 4);
        // An empty model forces a push, because the set and erase branches take a random number
        // modulo its size.
        if (op == 0 || model.empty()) {
            subject.push_back(step);
            model.push_back(step);
        } else if (op == 1) {
            const std::size_t i = random() % model.size();
            subject.set(i, -step);
            model[i] = -step;
        } else if (op == 2) {
            // Values are unique: a step adds at most one, either step or -step. Erasing by value
            // therefore removes one element on both sides.
            const int value = model[random() % model.size()];
            subject.eraseValue(value);
            model.erase(std::find(model.begin(), model.end(), value));
        } else {
            snapshots.emplace_back(subject, model);
        }
        ASSERT_EQ(subject.size(), model.size());
    }
    EXPECT_EQ(contents(subject), model);
    // Compared after the last edit, so a later change that leaked into an earlier copy would show
    // here.
    for (const auto& [snapshot, expected] : snapshots) {
        EXPECT_EQ(contents(snapshot), expected);
    }
}

TEST(PersistentVector, EqualityComparesElements) {
    const PersistentVector<int> a{1, 2, 3};
    PersistentVector<int> b{1, 2};
    EXPECT_FALSE(a == b);
    b.push_back(3);
    EXPECT_TRUE(a == b);
    b.clear();
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(b.eraseIf([](int) { return true; }), 0u);
}

} // namespace
} // namespace zantu
