#include <QApplication>

#include <gtest/gtest.h>

// Scene view tests need a real GL window: they run on a virtual X display.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
