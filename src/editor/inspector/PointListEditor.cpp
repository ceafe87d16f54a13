/*
 * Edits a list of 2D points as rows of number boxes and converts such lists from and to JSON. A
 * user action copies the current points, changes the copy and passes it to send(), which stores it
 * and calls the commit callback. The rows do not change at that point: setPoints() is what adds,
 * drops and refills them, so the owner has to call it with the new list. Row i stands for point i
 * throughout, because rows are added and removed only at the end.
 */
#include "editor/inspector/PointListEditor.h"

#include "editor/inspector/ComponentCard.h"

#include <nlohmann/json.hpp>

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zantu::editor {

// A value that is not an array gives an empty list. Bad entries are not dropped, so the positions
// stay the same: [{"x": 5}, 7] gives (5, 0) and (0, 0).
std::vector<Vector2> pointsFromJson(const Json& value) {
    std::vector<Vector2> points;
    if (!value.is_array())
        return points;
    points.reserve(value.size());
    for (const Json& point : value) {
        // value() throws on anything but an object, so the kind is checked first.
        const bool valid = point.is_object();
        const Json x = valid ? point.value("x", Json(0.0)) : Json(0.0);
        const Json y = valid ? point.value("y", Json(0.0)) : Json(0.0);
        // A coordinate that is present but not a number, such as a string, reads as 0.
        points.push_back({x.is_number() ? x.get<double>() : 0.0, y.is_number() ? y.get<double>() : 0.0});
    }
    return points;
}

Json pointsToJson(const std::vector<Vector2>& points) {
    Json list = Json::array();
    for (const Vector2 point : points)
        list.push_back({{"x", point.x}, {"y", point.y}});
    return list;
}

// Creates only the frame around the rows; they appear with the first setPoints().
PointListEditor::PointListEditor(bool closed, std::function<void(std::vector<Vector2>)> commit, QWidget* parent)
    : QWidget(parent), m_closed(closed), m_commit(std::move(commit)) {
    setObjectName(QStringLiteral("pointList"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(3);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("sectionLabel"));
    m_grid = new QGridLayout;
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(4);
    m_grid->setVerticalSpacing(2);
    m_grid->setColumnStretch(1, 1);
    m_grid->setColumnStretch(2, 1);
    m_add = new QPushButton(QStringLiteral("Add Point"), this);
    m_add->setToolTip(m_closed ? QStringLiteral("Append a point 24 px right of the last one")
                               : QStringLiteral("Append a point 32 px right of the last one"));
    connect(m_add, &QPushButton::clicked, this, [this] {
        std::vector<Vector2> next = m_points;
        const double step = m_closed ? 24 : 32;
        // In a closed list, a last point of (10, 4) is followed by (34, 4). An empty list starts
        // at (24, 0), or (32, 0) if open.
        next.push_back(next.empty() ? Vector2{step, 0} : Vector2{next.back().x + step, next.back().y});
        send(std::move(next));
    });
    layout->addWidget(m_count);
    layout->addLayout(m_grid);
    layout->addWidget(m_add, 0, Qt::AlignLeft);
}

// m_points is updated before the callback runs, so the next edit builds on this one even if
// setPoints() has not been called in between.
void PointListEditor::send(std::vector<Vector2> points) {
    m_points = points;
    if (m_commit)
        m_commit(std::move(points));
}

// The handlers capture the row's index, not its point, and look the point up in m_points when they
// fire. The index is checked each time, since the list can be shorter than the rows for a while.
void PointListEditor::addPointRow() {
    const int i = static_cast<int>(m_rows.size());
    PointRow row;
    row.index = new QLabel(QString::number(i + 1), this);
    row.index->setObjectName(QStringLiteral("hint"));
    row.index->setMinimumWidth(16);
    const FieldMeta meta{.step = 1};
    row.x = makeNumberBox(meta, this);
    row.y = makeNumberBox(meta, this);
    row.x->setPrefix(QStringLiteral("X "));
    row.y->setPrefix(QStringLiteral("Y "));
    row.insert = new QToolButton(this);
    row.insert->setText(QStringLiteral("+"));
    row.insert->setAutoRaise(true);
    row.insert->setToolTip(QStringLiteral("Insert a point after point %1").arg(i + 1));
    row.remove = new QToolButton(this);
    row.remove->setText(QStringLiteral("−"));
    row.remove->setAutoRaise(true);
    row.remove->setToolTip(QStringLiteral("Remove point %1").arg(i + 1));
    row.remove->setAccessibleName(row.remove->toolTip());
    row.insert->setAccessibleName(row.insert->toolTip());
    connect(row.x, &QDoubleSpinBox::valueChanged, this, [this, i](double value) {
        if (static_cast<std::size_t>(i) >= m_points.size())
            return;
        std::vector<Vector2> next = m_points;
        next[static_cast<std::size_t>(i)].x = value;
        send(std::move(next));
    });
    connect(row.y, &QDoubleSpinBox::valueChanged, this, [this, i](double value) {
        if (static_cast<std::size_t>(i) >= m_points.size())
            return;
        std::vector<Vector2> next = m_points;
        next[static_cast<std::size_t>(i)].y = value;
        send(std::move(next));
    });
    connect(row.insert, &QToolButton::clicked, this, [this, i] {
        const auto index = static_cast<std::size_t>(i);
        // The last point of an open list has no next point, so nothing is inserted there.
        if (index >= m_points.size() || (!m_closed && index + 1 >= m_points.size()))
            return;
        const Vector2 a = m_points[index];
        // The modulo leads from the last point to the first: with 3 points, index 2 pairs with
        // index 0. Points (0, 0) and (10, 4) give the midpoint (5, 2).
        const Vector2 b = m_points[(index + 1) % m_points.size()];
        std::vector<Vector2> next = m_points;
        next.insert(next.begin() + i + 1, Vector2{(a.x + b.x) / 2, (a.y + b.y) / 2});
        send(std::move(next));
    });
    connect(row.remove, &QToolButton::clicked, this, [this, i] {
        const auto index = static_cast<std::size_t>(i);
        // Repeats the minimum that setPoints() uses for the button, so a list at 3 closed or 2
        // open points stays as it is.
        if (index >= m_points.size() || m_points.size() <= (m_closed ? 3u : 2u))
            return;
        std::vector<Vector2> next = m_points;
        next.erase(next.begin() + i);
        send(std::move(next));
    });
    m_grid->addWidget(row.index, i, 0);
    m_grid->addWidget(row.x, i, 1);
    m_grid->addWidget(row.y, i, 2);
    m_grid->addWidget(row.insert, i, 3);
    m_grid->addWidget(row.remove, i, 4);
    m_rows.push_back(row);
}

// Brings the rows in line with the list without calling send() itself. m_points is set first, so a
// handler that fires during the refill sees the new points.
void PointListEditor::setPoints(const std::vector<Vector2>& points) {
    m_points = points;
    // Rows go from the end whichever point was removed; the remaining ones get their values below,
    // so their captured indexes stay right.
    while (m_rows.size() > points.size()) {
        const PointRow row = m_rows.back();
        m_rows.pop_back();
        for (QWidget* widget : std::initializer_list<QWidget*>{row.index, row.x, row.y, row.insert, row.remove}) {
            // Later: the click that removed the point may come from this very row.
            m_grid->removeWidget(widget);
            widget->hide();
            widget->deleteLater();
        }
    }
    while (m_rows.size() < points.size())
        addPointRow();
    const std::size_t minimum = m_closed ? 3 : 2;
    m_count->setText(QStringLiteral("Points: %1").arg(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) {
        const PointRow& row = m_rows[i];
        setNumberBox(row.x, points[i].x);
        setNumberBox(row.y, points[i].y);
        row.remove->setEnabled(points.size() > minimum);
        // A closed list can insert after any point, an open one only where another point follows.
        row.insert->setEnabled(m_closed || i + 1 < points.size());
    }
}

} // namespace zantu::editor
