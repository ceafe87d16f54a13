#pragma once

#include "editor/tilemap/tilesetPicture.h"

#include <QPolygonF>
#include <QWidget>

#include <string>

namespace zantu::editor {

/// The picked tile drawn under the pointer while the Tilemap tab paints: the cell's outline and, faded, the
/// tile a press would put there (an erase mark while erasing). It takes no pointer events.
class TileCursor final : public QWidget {
public:
    explicit TileCursor(QWidget* parent);

    /// Shows `tile` of the tilemap's active layer over the canvas outline `cell` (top-left, top-right,
    /// bottom-right, bottom-left); a tile below 0 shows the erase mark.
    void showTile(QPolygonF cell, const ProjectPtr& project, const std::shared_ptr<const TilemapComponent>& tilemap,
                  int tile);
    /// Hides it.
    void clear();

    const QPolygonF& cell() const { return m_cell; }
    int tile() const { return m_tile; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPolygonF m_cell;
    int m_tile = 0;
    TileSource m_source;
    // What the source was made from: the tiles of a large sheet are worth enumerating once, not per move or
    // per painted cell. The project is held, so its asset records stay what they were when compared.
    std::string m_sourceKey;
    ProjectPtr m_sourceProject;
};

} // namespace zantu::editor
