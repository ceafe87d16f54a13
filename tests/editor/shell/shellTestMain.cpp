#include "editor/shell/EditorApplication.h"
#include "editor/theme/theme.h"

#include <gtest/gtest.h>

#include <cstdlib>

// The shell tests run inside the program's own application class, so a failing handler reaches the recovery
// screen as it does in the editor.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    zantu::editor::EditorApplication app(argc, argv);
    zantu::editor::theme::apply(app);
    return RUN_ALL_TESTS();
}
