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

    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(32, 32, 32, 32);
    m_project = new QLabel(content);
    m_project->setObjectName(QStringLiteral("projectName"));
    QFont titleFont = m_project->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    m_project->setFont(titleFont);
    m_bridge = new QLabel(content);
    m_bridge->setObjectName(QStringLiteral("bridgeState"));
    layout->addWidget(m_project);
    layout->addWidget(m_bridge);
    layout->addStretch(1);
    setCentralWidget(content);

    setProjectName({});
    setBridgeState("Desktop bridge: starting");
}

void MainWindow::setProjectName(const std::string& name) {
    m_project->setText(name.empty() ? QStringLiteral("No project open") : QString::fromStdString(name));
}

void MainWindow::setBridgeState(const std::string& text) {
    m_bridge->setText(QString::fromStdString(text));
}

QString MainWindow::projectText() const {
    return m_project->text();
}

QString MainWindow::bridgeText() const {
    return m_bridge->text();
}

} // namespace zantu::host
