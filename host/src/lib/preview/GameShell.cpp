/*
 * Stacks a status label over the game view and positions both by hand, since no layout manages
 * them. Messages, errors and warnings share the one label, and the error flag decides whether a
 * warning may take it over. Showing a message and resizing the window both run the same placement
 * step, which centres the label. The background colour goes to the shell and to the view, so the
 * two match.
 */
#include "lib/preview/GameShell.h"

#include <QLabel>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>

namespace zantu::host {
namespace {

constexpr int kStatusMaximumWidth = 420;
constexpr int kStatusWindowMargin = 32;
constexpr int kWarningMilliseconds = 6000;

QString statusStyle(bool error) {
    return QStringLiteral("QLabel { font-size: 12px; color: %1; background: rgba(20, 24, 21, 92%);"
                          " border: 1px solid %2; border-radius: 4px; padding: 6px 10px; }")
        .arg(error ? QStringLiteral("#ffbbb5") : QStringLiteral("#c8cec9"),
             error ? QStringLiteral("#74413d") : QStringLiteral("#3d4940"));
}

} // namespace

QColor gameBackground(const std::string& backgroundColor) {
    const QColor colour(QString::fromStdString(backgroundColor));
    return colour.isValid() ? colour : QColor(0x17, 0x1c, 0x19);
}

GameShell::GameShell(QWidget* parent) : QWidget(parent), m_view(new GameView(this)), m_status(new QLabel(this)) {
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    m_status->setAccessibleName(QStringLiteral("Status"));
    m_status->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_status->setTextInteractionFlags(Qt::NoTextInteraction);
    m_status->hide();
    setBackground(QColor(0x17, 0x1c, 0x19));
    // Focus given to the shell goes to the view, which is the widget that handles the keys.
    setFocusProxy(m_view);
}

void GameShell::showStatus(const QString& text, bool error) {
    m_statusError = error;
    m_status->setStyleSheet(statusStyle(error));
    m_status->setText(text);
    m_status->show();
    m_status->raise();
    // Placed after the text and style are set, because the label's height depends on them.
    placeStatus();
}

void GameShell::showWarning(const QString& text) {
    if (m_statusError && m_status->isVisible()) {
        return; // an error stays until the next game
    }
    showStatus(text, false);
    // A warning does not end the game, so it makes way for the game after a while.
    QTimer::singleShot(kWarningMilliseconds, m_status, [this, text] {
        // If another text or an error has taken the line by now, it belongs to that message and
        // stays.
        if (!m_statusError && m_status->text() == text) {
            hideStatus();
        }
    });
}

void GameShell::hideStatus() {
    m_status->hide();
    m_status->clear();
    m_statusError = false;
}

QString GameShell::statusText() const {
    // hideStatus clears the text, so a non-empty text counts as shown even while the window itself
    // is not yet visible.
    return m_status->isVisible() || !m_status->text().isEmpty() ? m_status->text() : QString();
}

void GameShell::setBackground(const QColor& colour) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colour);
    setPalette(palette);
    setAutoFillBackground(true);
    m_view->setBackground(colour);
}

void GameShell::resizeEvent(QResizeEvent* event) {
    m_view->setGeometry(rect());
    placeStatus();
    QWidget::resizeEvent(event);
}

void GameShell::placeStatus() {
    // A shell 1000 pixels wide gives min(420, 968) = 420, so x is 290; one of 300 gives 268 and x
    // 16. Below 32 pixels the width stops at 0.
    const int width = std::max(0, std::min(kStatusMaximumWidth, this->width() - kStatusWindowMargin));
    const int height =
        m_status->heightForWidth(width) > 0 ? m_status->heightForWidth(width) : m_status->sizeHint().height();
    m_status->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
}

} // namespace zantu::host
