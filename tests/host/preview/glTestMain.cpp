#include <QApplication>

#include <gtest/gtest.h>

// Game window tests create GL widgets: they need a real (virtual) display, so no offscreen platform here.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
