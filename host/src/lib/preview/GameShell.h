#pragma once

#include "lib/preview/GameView.h"

#include <QWidget>

class QLabel;

namespace zantu::host {

/// The game shell of a game window: the game view filling the window and, over it, a small centred status
/// line for loading and failure messages.
class GameShell : public QWidget {
public:
    explicit GameShell(QWidget* parent = nullptr);

    GameView& view() { return *m_view; }
    /// Shows a message in the status line; an error shows in the error colours.
    void showStatus(const QString& text, bool error = false);
    void hideStatus();
    /// Shows a warning in the status line for a few seconds, unless an error is showing there.
    void showWarning(const QString& text);
    /// The status line's text ("" when hidden) and whether it shows an error.
    QString statusText() const;
    bool statusIsError() const { return m_statusError; }
    /// The colour behind the game (the project's background colour, #171c19 when it has none).
    void setBackground(const QColor& colour);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeStatus();

    GameView* m_view;
    QLabel* m_status;
    bool m_statusError = false;
};

/// The project's background colour, or the shell's dark grey-green when it sets none or an unreadable one.
QColor gameBackground(const std::string& backgroundColor);

} // namespace zantu::host
