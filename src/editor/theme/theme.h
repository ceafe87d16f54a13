#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class QApplication;

namespace zantu::editor::theme {

/// The editor's colours. The style sheet uses the same values; code that paints by hand (thumbnails, the tab
/// drop marker) takes them from here so the two never drift apart.
namespace colors {
inline const QColor kWindow{0x0f, 0x12, 0x10};
inline const QColor kPanel{0x15, 0x1a, 0x17};
inline const QColor kRaised{0x1c, 0x23, 0x1f};
inline const QColor kBorder{0x2a, 0x33, 0x2d};
inline const QColor kText{0xdc, 0xe2, 0xde};
inline const QColor kTextDim{0x8a, 0x96, 0x8e};
inline const QColor kAccent{0x9f, 0xe8, 0x70};
inline const QColor kDanger{0xff, 0x7a, 0x70};
} // namespace colors

/// Applies the editor's look to the whole application: the Fusion style with a dark palette, the system's UI
/// font and the one style sheet. Call once, after the QApplication exists and before any window is shown.
void apply(QApplication& app);

/// The style sheet text (embedded in the program).
QString styleSheet();

/// An icon of the editor's set by name ("play", "undo", "tool-move", ...). SVG, so it is sharp at every scale
/// factor. An unknown name gives a null icon.
QIcon icon(const QString& name);

} // namespace zantu::editor::theme
