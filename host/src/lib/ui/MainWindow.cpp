/*
 * Sets up the host window with a fixed dark palette and swaps its central widget between real
 * content and a two-label notice. Both routes end in setContent, and the label pointers are set
 * just while a notice is up, so the notice getters answer empty strings at other times.
 */
#include "lib/ui/MainWindow.h"

#include "lib/core/HostPaths.h"

#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

namespace zantu::host {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QString::fromUtf8(kProductName));
    resize(kWidth, kHeight);
    setMinimumSize(kMinimumWidth, kMinimumHeight);

    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(15, 18, 16));
    colours.setColor(QPalette::WindowText, QColor(220, 226, 222));
    setPalette(colours);
    setAutoFillBackground(true);
}

void MainWindow::setContent(QWidget* content) {
    // setCentralWidget disposes of the previous central widget, labels included, so the pointers
    // are dropped before they can dangle.
    m_title = nullptr;
    m_line = nullptr;
    setCentralWidget(content);
}

void MainWindow::showNotice(const std::string& title, const std::string& line) {
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(32, 32, 32, 32);
    auto* titleLabel = new QLabel(QString::fromStdString(title), content);
    titleLabel->setObjectName(QStringLiteral("noticeTitle"));
    QFont titleFont = titleLabel->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleLabel->setFont(titleFont);
    auto* lineLabel = new QLabel(QString::fromStdString(line), content);
    lineLabel->setObjectName(QStringLiteral("noticeLine"));
    lineLabel->setWordWrap(true);
    layout->addWidget(titleLabel);
    layout->addWidget(lineLabel);
    layout->addStretch(1);
    setContent(content);
    // Stored after setContent, which sets both pointers to null.
    m_title = titleLabel;
    m_line = lineLabel;
}

QString MainWindow::noticeTitle() const {
    return m_title != nullptr ? m_title->text() : QString();
}

QString MainWindow::noticeLine() const {
    return m_line != nullptr ? m_line->text() : QString();
}

} // namespace zantu::host
