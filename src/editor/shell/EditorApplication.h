#pragma once

#include <QApplication>

#include <functional>
#include <string>

namespace zantu::editor {

/// The program's QApplication. An exception that escapes an event handler (a click, a paint, a posted task)
/// does not end the program: it goes to the failure handler, told whether it happened while drawing (a paint
/// event), since only a failure to draw the interface needs the editor recovery screen.
class EditorApplication : public QApplication {
public:
    /// Receives the message of a failure that escaped an event handler, and whether it failed drawing.
    using FailureHandler = std::function<void(const std::string& message, bool whileDrawing)>;

    EditorApplication(int& argc, char** argv);

    /// Sets the handler (none: the failure is written to the error output and the event is dropped).
    void setFailureHandler(FailureHandler handler) { m_handler = std::move(handler); }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    FailureHandler m_handler;
    bool m_reporting = false;
};

} // namespace zantu::editor
