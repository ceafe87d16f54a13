#include "editor/shell/EditorApplication.h"

#include <QTimer>

#include <exception>
#include <iostream>

namespace zantu::editor {

EditorApplication::EditorApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool EditorApplication::notify(QObject* receiver, QEvent* event) {
    std::string message;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        message = *error.what() != '\0' ? error.what() : "Unknown error";
    } catch (...) {
        message = "Unknown error";
    }
    std::cerr << "Zantu: an editor event handler failed: " << message << '\n';
    if (m_handler && !m_reporting) {
        // Reported after the failed event has unwound, so the handler may rebuild widgets freely; a handler
        // that fails itself is not re-entered.
        QTimer::singleShot(0, this, [this, message] {
            m_reporting = true;
            try {
                m_handler(message);
            } catch (...) {
                std::cerr << "Zantu: the recovery screen could not be shown\n";
            }
            m_reporting = false;
        });
    }
    return false;
}

} // namespace zantu::editor
