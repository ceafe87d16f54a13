#pragma once

#include <QMainWindow>

#include <string>

class QLabel;

namespace zantu::host {

/// The host's `main` window: "Zantu", 1440 × 900 (at least 960 × 620) on the editor's dark background.
/// Until the editor shell moves in, it shows the open project's name and the desktop bridge's state.
class MainWindow : public QMainWindow {
public:
    /// Width and height the window opens with.
    static constexpr int kWidth = 1440;
    static constexpr int kHeight = 900;
    /// The smallest size the window can be made.
    static constexpr int kMinimumWidth = 960;
    static constexpr int kMinimumHeight = 620;

    /// Builds the window (not shown).
    explicit MainWindow(QWidget* parent = nullptr);

    /// Shows the open project's name; an empty text shows that no project is open.
    void setProjectName(const std::string& name);

    /// Shows one line about the desktop bridge.
    void setBridgeState(const std::string& text);

    /// The texts shown, for tests and accessibility.
    QString projectText() const;
    QString bridgeText() const;

private:
    QLabel* m_project;
    QLabel* m_bridge;
};

} // namespace zantu::host
