/*
 * Draws a preview of one tile, or an erase mark, on a transparent widget laid over its parent.
 * showTile stores the cell outline and refreshes the tile source when needed, paintEvent draws
 * from that stored state, and clear empties it and hides the widget.
 */
#include "editor/sceneview/TileCursor.h"

#include "engine/tilemap/tilemapLayers.h"

#include <QPainter>

namespace zantu::editor {

TileCursor::TileCursor(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sceneViewTileCursor"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

// Both project and tilemap are dereferenced unchecked, so neither may be null.
void TileCursor::showTile(QPolygonF cell, const ProjectPtr& project,
                          const std::shared_ptr<const TilemapComponent>& tilemap, int tile) {
    const TilemapLayer* layer = activeTilemapLayer(*tilemap);
    const std::string key = tileSourceKey(*tilemap, layer);
    if (key != m_sourceKey || !m_sourceProject || m_sourceProject->assets != project->assets) {
        m_source = tileSourceFor(*project, *tilemap, layer);
        m_sourceKey = key;
        m_sourceProject = project;
    }
    if (cell == m_cell && tile == m_tile && isVisible()) {
        return;
    }
    m_cell = std::move(cell);
    m_tile = tile;
    if (parentWidget() != nullptr) {
        // Covering the whole parent makes the parent's coordinates, in which the cell is given,
        // the widget's own.
        setGeometry(parentWidget()->rect());
    }
    raise();
    show();
    update();
}

void TileCursor::clear() {
    m_cell.clear();
    m_sourceKey.clear();
    m_sourceProject.reset();
    m_source = {};
    hide();
}

void TileCursor::paintEvent(QPaintEvent*) {
    if (m_cell.size() != 4) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_tile >= 0) {
        QTransform toCell;
        const QRectF unit(0, 0, 32, 32);
        // The tile is drawn into a plain 32 by 32 square that the transform stretches onto the
        // cell, so rotated and skewed cells work too. If no such mapping exists, just the outline
        // is drawn.
        if (QTransform::quadToQuad(QPolygonF(unit), m_cell, toCell)) {
            painter.save();
            painter.setTransform(toCell);
            painter.setOpacity(0.7);
            drawTile(painter, unit, m_source, m_tile);
            painter.restore();
        }
        painter.setPen(QPen(QColor(143, 209, 106), 1.5));
    } else {
        painter.setPen(QPen(QColor(255, 122, 112), 1.5));
        painter.drawLine(m_cell[0], m_cell[2]);
        painter.drawLine(m_cell[1], m_cell[3]);
    }
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(m_cell);
}

} // namespace zantu::editor
