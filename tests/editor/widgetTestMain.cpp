#include "editor/theme/theme.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

// Editor widget tests need a QApplication (widgets, queued answers) but no display.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    zantu::editor::theme::apply(app);
    return RUN_ALL_TESTS();
}
