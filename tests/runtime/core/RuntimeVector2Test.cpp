/*
 * Checks the script-facing vector and the game clock as plain values, without a scene. A vector
 * either owns its numbers or is linked to a getter and a setter, in which case reads and writes
 * pass through them; derived vectors are unlinked. The clock tests feed frame times in and compare
 * the scaled and unscaled totals.
 */
#include "runtime/core/RuntimeVector2.h"

#include "runtime/core/RuntimeTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zantu::runtime {
namespace {

TEST(RuntimeVector2, LinkedVectorReadsAndWritesThroughOnEveryOperation) {
    zantu::Vector2 stored{3, 4};
    int writes = 0;
    Vector2 linked([&] { return stored; },
                   [&](zantu::Vector2 value) {
                       stored = value;
                       ++writes;
                   });
    // Changed behind the vector's back, so the next read must call the getter again.
    stored.x = 6;
    EXPECT_DOUBLE_EQ(linked.x(), 6) << "reads are never cached";
    linked.setY(8);
    EXPECT_EQ(stored, (zantu::Vector2{6, 8}));
    // (6, 8) plus (1, 1) is (7, 9), doubled (14, 18). Chained calls keep the link, so each of the
    // two writes once; with setY that makes three.
    linked.add({1, 1}).multiply(2);
    EXPECT_EQ(stored, (zantu::Vector2{14, 18}));
    EXPECT_EQ(writes, 3);

    Vector2 copy = linked.clone();
    copy.set(0, 0);
    EXPECT_FALSE(copy.linked());
    EXPECT_EQ(stored, (zantu::Vector2{14, 18})) << "a clone is unlinked";
    EXPECT_FALSE(linked.normalized().linked());
}

TEST(RuntimeVector2, ArithmeticEdgeCases) {
    // The zero applies per axis: x becomes 0 while y is still divided, 8 / 2 = 4.
    EXPECT_EQ(Vector2(6, 8).divide(Vector2(0, 2)).value(), (zantu::Vector2{0, 4})) << "zero divisor gives 0";
    EXPECT_EQ(Vector2(6, 8).divide(0).value(), (zantu::Vector2{0, 0}));
    EXPECT_EQ(Vector2(0, 0).normalize().value(), (zantu::Vector2{0, 0}));
    EXPECT_EQ(Vector2(3, 4).normalized().value(), (zantu::Vector2{0.6, 0.8}));
    EXPECT_DOUBLE_EQ(Vector2(3, 4).length(), 5);
    EXPECT_DOUBLE_EQ(Vector2::distance({1, 1}, {4, 5}), 5);
    EXPECT_DOUBLE_EQ(Vector2::dot({1, 2}, {3, 4}), 11);
    EXPECT_EQ(Vector2::lerp({0, 0}, {10, 20}, 1.5).value(), (zantu::Vector2{15, 30})) << "t is not clamped";
    EXPECT_EQ(Vector2(2, 3).multiply(Vector2(4, 5)).value(), (zantu::Vector2{8, 15}));
    // In doubles 0.1 + 0.2 is not exactly 0.3, hence the tolerance.
    EXPECT_TRUE(Vector2(0.1 + 0.2, 1).equals({0.3, 1}, 1e-12));
    EXPECT_FALSE(Vector2(1, 1).equals({1.001, 1}));
    EXPECT_EQ(Vector2::up().value(), (zantu::Vector2{0, -1})) << "y points down";
}

TEST(RuntimeTime, TimeScaleIsNeverNegativeOrNonFinite) {
    struct Case {
        double written;
        double stored;
    };
    // Negative scales are clamped to 0, but infinity and NaN have no nearest valid value and
    // become the normal speed, 1.
    for (const Case c : {Case{2, 2}, Case{-1, 0}, Case{0, 0}, Case{std::numeric_limits<double>::infinity(), 1},
                         Case{std::nan(""), 1}}) {
        RuntimeTime time;
        time.setTimeScale(c.written);
        EXPECT_DOUBLE_EQ(time.timeScale(), c.stored) << c.written;
    }
}

TEST(RuntimeTime, FramesAccumulateScaledAndUnscaledTime) {
    RuntimeTime time;
    time.setTimeScale(0.5);
    time.beginFrame(0.1);
    time.beginFrame(0.1);
    // Deltas describe the last frame, 0.1 * 0.5, while the elapsed times add up both frames. The
    // fixed step stays at 1/60 whatever the scale.
    EXPECT_DOUBLE_EQ(time.deltaTime(), 0.05);
    EXPECT_DOUBLE_EQ(time.unscaledDeltaTime(), 0.1);
    EXPECT_DOUBLE_EQ(time.elapsed(), 0.1);
    EXPECT_DOUBLE_EQ(time.unscaledElapsed(), 0.2);
    EXPECT_EQ(time.frameCount(), 2u);
    EXPECT_DOUBLE_EQ(time.fixedDeltaTime(), 1.0 / 60.0);
}

} // namespace
} // namespace zantu::runtime
