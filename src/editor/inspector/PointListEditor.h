#pragma once

#include "shared/types/record.h"
#include "shared/types/vector2.h"

#include <QWidget>

#include <functional>
#include <vector>

class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace zantu::editor {

/// The point list of a polygon or edge collider (and of a composite polygon shape): "Points: {n}", one row
/// per point with X and Y, a "+" that inserts the midpoint to the next point and a remove button, then
/// "Add Point". A closed outline (polygon) keeps at least 3 points, inserts after the last point towards
/// the first and appends 24 pixels right of the last point; an open one (edge) keeps at least 2, has no
/// insert on its last point and appends 32 pixels right. Every change hands the whole new list to `commit`.
class PointListEditor final : public QWidget {
public:
    PointListEditor(bool closed, std::function<void(std::vector<Vector2>)> commit, QWidget* parent = nullptr);

    /// Shows a list; rows are added or dropped at the end, so a focused field keeps its focus.
    void setPoints(const std::vector<Vector2>& points);
    const std::vector<Vector2>& points() const { return m_points; }

private:
    struct PointRow {
        QLabel* index = nullptr;
        QDoubleSpinBox* x = nullptr;
        QDoubleSpinBox* y = nullptr;
        QToolButton* insert = nullptr;
        QToolButton* remove = nullptr;
    };

    void addPointRow();
    void send(std::vector<Vector2> points);

    bool m_closed = true;
    std::function<void(std::vector<Vector2>)> m_commit;
    std::vector<Vector2> m_points;
    QLabel* m_count = nullptr;
    QGridLayout* m_grid = nullptr;
    QPushButton* m_add = nullptr;
    std::vector<PointRow> m_rows;
};

/// Points as stored ([{x, y}, ...]); entries that are not points read as (0, 0).
std::vector<Vector2> pointsFromJson(const Json& value);
Json pointsToJson(const std::vector<Vector2>& points);

} // namespace zantu::editor
