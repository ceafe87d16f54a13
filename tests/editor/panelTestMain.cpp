#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

// Panel tests need a QApplication but no display.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
