#include "editor/shell/EditorApplication.h"

#include <QTimer>

#include <exception>
#include <iostream>

namespace zantu::editor {

EditorApplication::EditorApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool EditorApplication::notify(QObject* receiver, QEvent* event) {
    std::string message;
    const bool drawing = event != nullptr && event->type() == QEvent::Paint;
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
        QTimer::singleShot(0, this, [this, message, drawing] {
            m_reporting = true;
            try {
                m_handler(message, drawing);
            } catch (...) {
                std::cerr << "Zantu: the failure could not be reported\n";
            }
            m_reporting = false;
        });
    }
    return false;
}

} // namespace zantu::editor
