#pragma once

#include <QMainWindow>

#include <string>

class QLabel;

namespace zantu::host {

/// The host's `main` window: "Zantu", 1440 × 900 (at least 960 × 620) on the editor's dark background. The
/// editor shell moves in once the desktop bridge is ready; until then, and for faces without the editor, the
/// window shows a short notice.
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

    /// Makes a widget the window's content (the window owns it).
    void setContent(QWidget* content);

    /// Shows a notice instead of the editor: a title and one line.
    void showNotice(const std::string& title, const std::string& line);

    /// The notice shown, for tests.
    QString noticeTitle() const;
    QString noticeLine() const;

private:
    QLabel* m_title = nullptr;
    QLabel* m_line = nullptr;
};

} // namespace zantu::host
