#pragma once

#include <QWidget>

#include <functional>

class QFrame;
class QVBoxLayout;

namespace zantu::editor::theme {

/// A modal dialog drawn inside its window: a dimmed backdrop over the whole window with a card in the middle.
/// A press on the backdrop or Escape closes it (unless closing is blocked, for example while work runs). It
/// follows the window's size and takes the keyboard focus while open.
class ModalOverlay : public QWidget {
public:
    /// An overlay over `window` (not shown yet); the card is at most `cardWidth` wide.
    ModalOverlay(QWidget* window, int cardWidth);

    /// The card's layout, for the dialog's content.
    QVBoxLayout* cardLayout() const { return m_cardLayout; }
    /// The card itself.
    QFrame* card() const { return m_card; }

    /// Shows the overlay over the whole window and focuses it.
    void open();
    /// Hides it and calls the close handler.
    void close();
    /// Whether a backdrop press or Escape may close it.
    void setClosable(bool closable) { m_closable = closable; }
    /// Called after the overlay closes.
    void onClosed(std::function<void()> handler) { m_closed = std::move(handler); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QFrame* m_card;
    QVBoxLayout* m_cardLayout;
    bool m_closable = true;
    std::function<void()> m_closed;
};

} // namespace zantu::editor::theme
