#pragma once

#include "shared/utils/json.h"

#include <QWidget>

namespace zantu::editor {

/// Draws a project preview: the view box scaled to fill the widget (the excess cropped, centred) over the
/// scene's background, a 32-unit grid, and each shape as a tinted rectangle or its image crop, at its alpha and
/// rotated about its centre. Without a preview it shows the product mark and "Preview unavailable".
class PreviewThumbnail : public QWidget {
public:
    explicit PreviewThumbnail(QWidget* parent = nullptr);

    /// Sets the preview to draw (null for none).
    void setPreview(Json preview);
    /// The preview shown.
    const Json& preview() const { return m_preview; }

    QSize sizeHint() const override { return {160, 90}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Json m_preview;
};

} // namespace zantu::editor
