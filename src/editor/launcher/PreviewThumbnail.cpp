/*
 * Paints a small picture of a scene from its JSON preview: the background, a grid, then the shapes
 * in array order, so later ones cover earlier ones. setPreview stores the JSON and requests a
 * repaint, and paintEvent reads it afresh each time. Decoded images alone outlive a paint, in a
 * cache that all thumbnails share.
 */
#include "editor/launcher/PreviewThumbnail.h"

#include "editor/theme/theme.h"
#include "shared/utils/base64.h"

#include <QCache>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace zantu::editor {

namespace {

// A missing key and a value that is not a number both give the fallback.
double number(const Json& object, const char* key, double fallback = 0) {
    const auto found = object.find(key);
    return found != object.end() && found->is_number() ? found->get<double>() : fallback;
}

/// Decoded images by their data URL; the same sprite sheet usually appears in many shapes and entries.
const QImage* decodedImage(const std::string& src) {
    // Each image is inserted at the default cost of 1, so the limit means 64 images. The cache
    // owns them: a returned pointer holds until a later insert evicts its image, so use it before
    // asking for another.
    static QCache<QString, QImage> cache(64);
    const QString key = QString::fromStdString(src);
    if (QImage* known = cache.object(key)) {
        // Failed decodes are stored as null images, which spares parsing the same bad URL on every
        // paint.
        return known->isNull() ? nullptr : known;
    }
    auto image = std::make_unique<QImage>();
    try {
        const DataUrl data = parseDataUrl(src);
        image->loadFromData(reinterpret_cast<const uchar*>(data.bytes.data()), static_cast<int>(data.bytes.size()));
    } catch (const std::exception&) {
        // An undecodable image is drawn as its rectangle.
    }
    // Taken before release() empties the smart pointer. The cache keeps the new image because its
    // cost is below the limit.
    QImage* stored = image.get();
    cache.insert(key, image.release());
    return stored->isNull() ? nullptr : stored;
}

void drawUnavailable(QPainter& painter, const QRectF& area) {
    painter.fillRect(area, theme::colors::kRaised);
    const QIcon mark = theme::icon(QStringLiteral("product"));
    // A height of 90 gives 32.4, capped to 32; a height of 54 gives 19.44.
    const qreal side = std::min(area.height() * 0.36, 32.0);
    const QRectF markRect(area.center().x() - side / 2, area.center().y() - side * 0.9, side, side);
    mark.paint(&painter, markRect.toRect());
    painter.setPen(theme::colors::kTextDim);
    QFont font = painter.font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    painter.setFont(font);
    painter.drawText(QRectF(area.left(), markRect.bottom() + 4, area.width(), 20), Qt::AlignHCenter | Qt::AlignTop,
                     QStringLiteral("Preview unavailable"));
}

} // namespace

PreviewThumbnail::PreviewThumbnail(QWidget* parent) : QWidget(parent) {
    // Promises Qt that paintEvent covers every pixel, so nothing is cleared beforehand. The full
    // fill there, made before the rounded clip is set, keeps that promise at the corners.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(96, 54);
}

void PreviewThumbnail::setPreview(Json preview) {
    m_preview = std::move(preview);
    update();
}

void PreviewThumbnail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF area = rect();
    QPainterPath clip;
    clip.addRoundedRect(area, 6, 6);
    painter.fillRect(area, theme::colors::kPanel);
    painter.setClipPath(clip);

    const auto viewBox = m_preview.is_object() ? m_preview.find("viewBox") : m_preview.end();
    if (!m_preview.is_object() || viewBox == m_preview.end() || !viewBox->is_object()) {
        drawUnavailable(painter, area);
        return;
    }
    const double boxX = number(*viewBox, "x"), boxY = number(*viewBox, "y");
    // The lower bound of 1 keeps the scale below from dividing by zero.
    const double boxWidth = std::max(1.0, number(*viewBox, "width", 320));
    const double boxHeight = std::max(1.0, number(*viewBox, "height", 180));
    painter.fillRect(area, QColor(QString::fromStdString(m_preview.value("backgroundColor", std::string("#111613")))));

    // Fill the widget: the larger scale wins and the excess is cropped about the centre.
    const double scale = std::max(area.width() / boxWidth, area.height() / boxHeight);
    painter.save();
    // These apply to a point in reverse order: the view box centre moves to the origin, is scaled,
    // then lands on the widget's centre. A 160 by 90 widget showing a 320 by 320 box takes the
    // scale 0.5 and shows 180 of the 320 units of height.
    painter.translate(area.center());
    painter.scale(scale, scale);
    painter.translate(-(boxX + boxWidth / 2), -(boxY + boxHeight / 2));

    QPen gridPen(QColor(255, 255, 255, 18));
    // A cosmetic pen keeps its width on screen whatever the scale.
    gridPen.setCosmetic(true);
    painter.setPen(gridPen);
    const double halfWidth = area.width() / scale / 2, halfHeight = area.height() / scale / 2;
    const double centreX = boxX + boxWidth / 2, centreY = boxY + boxHeight / 2;
    // Starts at the multiple of 32 at or before the left edge, so the lines stay fixed to scene
    // coordinates. floor also works for negative edges: -10 starts at -32.
    for (double x = std::floor((centreX - halfWidth) / 32) * 32; x <= centreX + halfWidth; x += 32) {
        painter.drawLine(QPointF(x, centreY - halfHeight), QPointF(x, centreY + halfHeight));
    }
    for (double y = std::floor((centreY - halfHeight) / 32) * 32; y <= centreY + halfHeight; y += 32) {
        painter.drawLine(QPointF(centreX - halfWidth, y), QPointF(centreX + halfWidth, y));
    }

    const auto shapes = m_preview.find("shapes");
    if (shapes != m_preview.end() && shapes->is_array()) {
        painter.setPen(Qt::NoPen);
        for (const Json& shape : *shapes) {
            if (!shape.is_object()) {
                continue;
            }
            const QRectF box(number(shape, "x"), number(shape, "y"), number(shape, "width", 2),
                             number(shape, "height", 2));
            painter.save();
            painter.setOpacity(std::clamp(number(shape, "alpha", 1), 0.0, 1.0));
            // Moves the origin to the shape's centre so that it rotates about it. A box at (10,
            // 20) sized 40 by 20 has its centre at (30, 30) and becomes a local rectangle from
            // (-20, -10).
            painter.translate(box.center());
            painter.rotate(number(shape, "rotation"));
            const QRectF local(-box.width() / 2, -box.height() / 2, box.width(), box.height());
            const auto image = shape.find("image");
            const QImage* pixels =
                image != shape.end() && image->is_object() ? decodedImage(image->value("src", std::string())) : nullptr;
            if (pixels != nullptr) {
                // The part of the image to draw, in its own pixels, stretched to the shape's box;
                // without these keys it is the whole image.
                const QRectF source(number(*image, "sourceX"), number(*image, "sourceY"),
                                    number(*image, "sourceWidth", pixels->width()),
                                    number(*image, "sourceHeight", pixels->height()));
                painter.drawImage(local, *pixels, source);
            } else {
                painter.fillRect(local, QColor(QString::fromStdString(shape.value("color", std::string("#9fe870")))));
            }
            // Undoes this shape's opacity and rotation before the next one.
            painter.restore();
        }
    }
    painter.restore();
}

} // namespace zantu::editor
