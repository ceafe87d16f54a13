/*
 * Dims a window and shows a centred card above it. Opening fits the overlay to its parent and
 * takes the keyboard focus; a resize of the parent is followed through an event filter. A press
 * outside the card and Escape both lead to close(), but only while the overlay is closable.
 */
#include "editor/theme/ModalOverlay.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace zantu::editor::theme {

ModalOverlay::ModalOverlay(QWidget* window, int cardWidth) : QWidget(window) {
    setObjectName(QStringLiteral("modalBackdrop"));
    setFocusPolicy(Qt::StrongFocus);
    hide();
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(24, 24, 24, 24);
    m_card = new QFrame(this);
    m_card->setObjectName(QStringLiteral("modalCard"));
    m_card->setMaximumWidth(cardWidth);
    // The lower bound gives way to narrow cards: a width of 360 makes both limits 360, while 600
    // allows 420 to 600.
    m_card->setMinimumWidth(std::min(cardWidth, 420));
    m_cardLayout = new QVBoxLayout(m_card);
    m_cardLayout->setContentsMargins(28, 24, 28, 22);
    m_cardLayout->setSpacing(10);
    grid->addWidget(m_card, 0, 0, Qt::AlignCenter);
    window->installEventFilter(this);
}

void ModalOverlay::open() {
    setGeometry(parentWidget()->rect());
    raise();
    show();
    setFocus(Qt::OtherFocusReason);
}

void ModalOverlay::close() {
    // Closing an overlay that is not visible must not run the callback again.
    if (!isVisible()) {
        return;
    }
    // Hidden before the callback runs, so the callback may open the overlay again.
    hide();
    if (m_closed) {
        m_closed();
    }
}

bool ModalOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}

void ModalOverlay::mousePressEvent(QMouseEvent* event) {
    if (m_closable && !m_card->geometry().contains(event->position().toPoint())) {
        close();
    }
    event->accept();
}

void ModalOverlay::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (m_closable) {
            close();
        }
        // Escape is consumed even when closing is not allowed, so it does not travel on to the
        // parent.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ModalOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(4, 6, 5, 170));
}

} // namespace zantu::editor::theme
