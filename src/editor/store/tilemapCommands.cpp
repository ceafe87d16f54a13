// Tilemap painting and layer commands. None sets a history key: a painting gesture is one undo step through
// the history transaction its caller opens.

#include "editor/store/storeInternals.h"
#include "engine/tilemap/autotile.h"
#include "engine/tilemap/tilemapLayers.h"
#include "shared/types/components/tilemap.h"
#include "shared/utils/transforms.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cmath>
#include <numbers>

namespace zantu::editor {

namespace {

/// A cell address; may lie outside the map.
struct Cell {
    long long column = 0;
    long long row = 0;
};

/// A world point in the tilemap's cell space (column and row as fractions): the point taken into the tilemap
/// entity's local space (the inverse of its world transform, a scale of 0 counting as 1), divided by the tile
/// size. Nothing for a point or tile size that gives no finite answer.
std::optional<Vector2> cellSpacePoint(const EntityData& entity, const SceneData& scene,
                                      const TilemapComponent& tilemap, Vector2 worldPoint) {
    if (!(tilemap.tileSize.x > 0) || !(tilemap.tileSize.y > 0) || !std::isfinite(worldPoint.x) ||
        !std::isfinite(worldPoint.y)) {
        return std::nullopt;
    }
    const WorldTransform world = resolveWorldTransform(entity, scene);
    const double dx = worldPoint.x - world.position.x;
    const double dy = worldPoint.y - world.position.y;
    const double angle = -world.rotation * std::numbers::pi / 180;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double sx = world.scale.x == 0 ? 1 : world.scale.x;
    const double sy = world.scale.y == 0 ? 1 : world.scale.y;
    const Vector2 point{(dx * c - dy * s) / sx / tilemap.tileSize.x, (dx * s + dy * c) / sy / tilemap.tileSize.y};
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) {
        return std::nullopt;
    }
    return point;
}

/// The cell holding a point of cell space.
Cell cellOf(Vector2 point) {
    // Far-away points stay far away without overflowing the integer.
    constexpr double kFar = 1e12;
    return Cell{static_cast<long long>(std::clamp(std::floor(point.x), -kFar, kFar)),
                static_cast<long long>(std::clamp(std::floor(point.y), -kFar, kFar))};
}

/// The cell under a world point.
std::optional<Cell> cellAt(const EntityData& entity, const SceneData& scene, const TilemapComponent& tilemap,
                           Vector2 worldPoint) {
    const std::optional<Vector2> point = cellSpacePoint(entity, scene, tilemap, worldPoint);
    return point ? std::optional(cellOf(*point)) : std::nullopt;
}

/// Cuts the segment a-b of cell space to the map's cells (Liang-Barsky); false when it misses the map. The far
/// edges are pulled in a hair, so a stroke that only touches them from outside paints nothing.
bool clipToMap(const TilemapComponent& tilemap, Vector2& a, Vector2& b) {
    constexpr double kHair = 1e-9;
    double enter = 0;
    double leave = 1;
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const std::array<std::pair<double, double>, 4> edges{{
        {-dx, a.x},
        {dx, tilemap.columns - kHair - a.x},
        {-dy, a.y},
        {dy, tilemap.rows - kHair - a.y},
    }};
    for (const auto& [p, q] : edges) {
        if (p == 0) {
            if (q < 0) {
                return false;
            }
            continue;
        }
        const double t = q / p;
        if (p < 0) {
            enter = std::max(enter, t);
        } else {
            leave = std::min(leave, t);
        }
    }
    if (enter > leave) {
        return false;
    }
    const Vector2 start{a.x + dx * enter, a.y + dy * enter};
    b = {a.x + dx * leave, a.y + dy * leave};
    a = start;
    return true;
}

/// The cells of the map a stroke from one point of cell space to another passes, as a line of cells with no
/// gaps (each cell touches the previous one at a side or a corner). Only the part inside the map is walked,
/// so a stroke from far away costs no more than one across the map.
std::vector<Cell> strokeCells(const TilemapComponent& tilemap, Vector2 from, Vector2 to) {
    std::vector<Cell> cells;
    if (!clipToMap(tilemap, from, to)) {
        return cells;
    }
    // Rounding may still put a clipped end a cell past the edge.
    const auto inside = [&](Vector2 point) {
        return Cell{std::clamp<long long>(cellOf(point).column, 0, tilemap.columns - 1),
                    std::clamp<long long>(cellOf(point).row, 0, tilemap.rows - 1)};
    };
    const Cell a = inside(from);
    const Cell b = inside(to);
    const long long dx = std::llabs(b.column - a.column);
    const long long dy = -std::llabs(b.row - a.row);
    const long long stepX = a.column < b.column ? 1 : -1;
    const long long stepY = a.row < b.row ? 1 : -1;
    long long error = dx + dy;
    Cell cell = a;
    cells.reserve(static_cast<std::size_t>(std::max(dx, -dy) + 1));
    while (true) {
        cells.push_back(cell);
        if (cell.column == b.column && cell.row == b.row) {
            break;
        }
        const long long twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            cell.column += stepX;
        }
        if (twice <= dx) {
            error += dx;
            cell.row += stepY;
        }
    }
    return cells;
}

bool insideMap(const TilemapComponent& tilemap, const Cell& cell) {
    return cell.column >= 0 && cell.row >= 0 && cell.column < tilemap.columns && cell.row < tilemap.rows;
}

/// The index of the active layer in the tilemap's list, or nothing.
std::optional<std::size_t> activeLayerIndex(const TilemapComponent& tilemap) {
    for (std::size_t i = 0; i < tilemap.layers.size(); ++i) {
        if (tilemap.layers[i].id == tilemap.activeLayerId) {
            return i;
        }
    }
    return std::nullopt;
}

} // namespace

namespace {

/// Sets cells of the active layer of the entity's tilemap in the active scene; `cells` gets the entity, the
/// scene and the tilemap and answers the cells to write (inside the map). Nothing when the entity has no
/// Tilemap, there is no active layer, or no cell changes.
template <class Cells>
ProjectPtr paintCells(const EditorState& state, std::string_view entityId, int value, Cells&& cells,
                      const std::function<ProjectPtr(const std::function<void(Scene&)>&)>& editScene) {
    const ScenePtr scene = state.activeScene();
    const EntityData* entity = scene->findEntity(entityId);
    const TilemapComponent* tilemap = entity ? entity->component<TilemapComponent>() : nullptr;
    if (!tilemap) {
        return state.project;
    }
    const std::optional<std::size_t> layerIndex = activeLayerIndex(*tilemap);
    if (!layerIndex || tilemap->columns < 1 || tilemap->rows < 1) {
        return state.project;
    }
    const std::vector<Cell> targets = cells(*entity, *scene, *tilemap);
    const TilemapLayer& layer = tilemap->layers[*layerIndex];
    const auto cellCount = static_cast<std::size_t>(tilemap->columns) * static_cast<std::size_t>(tilemap->rows);
    const bool changes = std::any_of(targets.begin(), targets.end(), [&](const Cell& cell) {
        return tileAt(*tilemap, layer, static_cast<int>(cell.column), static_cast<int>(cell.row)) != value;
    });
    if (!changes) {
        return state.project;
    }
    auto edited = std::static_pointer_cast<TilemapComponent>(tilemap->clone());
    TilemapLayer& target = edited->layers[*layerIndex];
    // A stored list may be shorter than the map; the missing cells are empty.
    target.tiles.resize(cellCount, -1);
    for (const Cell& cell : targets) {
        target.tiles[static_cast<std::size_t>(cell.row) * static_cast<std::size_t>(edited->columns) +
                     static_cast<std::size_t>(cell.column)] = value;
    }
    if (target.autotile.enabled) {
        target.tiles = applyAutotile(target.tiles, edited->columns, edited->rows, target.autotile);
    }
    return editScene([&](Scene& editor) { editor.updateComponent(entity->id, std::move(edited)); });
}

} // namespace

void EditorStore::paintTileAt(std::string_view entityId, Vector2 worldPoint) {
    const int value = m_state->tilemapTool == TilemapTool::Erase ? -1 : m_state->selectedTile;
    EditorState next = draft();
    next.project = paintCells(
        *m_state, entityId, value,
        [&](const EntityData& entity, const SceneData& scene, const TilemapComponent& tilemap) {
            std::vector<Cell> cells;
            if (const std::optional<Cell> cell = cellAt(entity, scene, tilemap, worldPoint);
                cell && insideMap(tilemap, *cell)) {
                cells.push_back(*cell);
            }
            return cells;
        },
        [this](const std::function<void(Scene&)>& edit) { return editActiveScene(edit); });
    commitEdit(std::move(next));
}

void EditorStore::paintTileLine(std::string_view entityId, Vector2 worldFrom, Vector2 worldTo) {
    const int value = m_state->tilemapTool == TilemapTool::Erase ? -1 : m_state->selectedTile;
    EditorState next = draft();
    next.project = paintCells(
        *m_state, entityId, value,
        [&](const EntityData& entity, const SceneData& scene, const TilemapComponent& tilemap) {
            const std::optional<Vector2> from = cellSpacePoint(entity, scene, tilemap, worldFrom);
            const std::optional<Vector2> to = cellSpacePoint(entity, scene, tilemap, worldTo);
            return from && to ? strokeCells(tilemap, *from, *to) : std::vector<Cell>{};
        },
        [this](const std::function<void(Scene&)>& edit) { return editActiveScene(edit); });
    commitEdit(std::move(next));
}

void EditorStore::fillTileRect(std::string_view entityId, Vector2 worldPointA, Vector2 worldPointB) {
    EditorState next = draft();
    next.project = paintCells(
        *m_state, entityId, m_state->selectedTile,
        [&](const EntityData& entity, const SceneData& scene, const TilemapComponent& tilemap) {
            std::vector<Cell> cells;
            const std::optional<Cell> a = cellAt(entity, scene, tilemap, worldPointA);
            const std::optional<Cell> b = cellAt(entity, scene, tilemap, worldPointB);
            if (!a || !b) {
                return cells;
            }
            const long long left = std::max(0LL, std::min(a->column, b->column));
            const long long right = std::min<long long>(tilemap.columns - 1, std::max(a->column, b->column));
            const long long top = std::max(0LL, std::min(a->row, b->row));
            const long long bottom = std::min<long long>(tilemap.rows - 1, std::max(a->row, b->row));
            for (long long row = top; row <= bottom; ++row) {
                for (long long column = left; column <= right; ++column) {
                    cells.push_back({column, row});
                }
            }
            return cells;
        },
        [this](const std::function<void(Scene&)>& edit) { return editActiveScene(edit); });
    commitEdit(std::move(next));
}

void EditorStore::addTilemapLayer(std::string_view entityId) {
    const ScenePtr scene = m_state->activeScene();
    const EntityData* entity = scene->findEntity(entityId);
    const TilemapComponent* tilemap = entity ? entity->component<TilemapComponent>() : nullptr;
    if (!tilemap) {
        return;
    }
    std::shared_ptr<TilemapComponent> edited = zantu::addTilemapLayer(*tilemap);
    EditorState next = draft();
    next.project = editActiveScene([&](Scene& editor) { editor.updateComponent(entityId, std::move(edited)); });
    commitEdit(std::move(next));
}

void EditorStore::updateTilemapLayer(std::string_view entityId, std::string_view layerId, const Json& partial) {
    if (!partial.is_object()) {
        return;
    }
    const ScenePtr scene = m_state->activeScene();
    const EntityData* entity = scene->findEntity(entityId);
    const TilemapComponent* tilemap = entity ? entity->component<TilemapComponent>() : nullptr;
    if (!tilemap) {
        return;
    }
    auto edited = std::static_pointer_cast<TilemapComponent>(tilemap->clone());
    for (TilemapLayer& layer : edited->layers) {
        if (layer.id != layerId) {
            continue;
        }
        Json merged = toJson(layer);
        for (const auto& [key, value] : partial.items()) {
            if (key != "id") {
                merged[key] = value;
            }
        }
        readJson(merged, layer);
        if (partial.contains("autotile") && layer.autotile.enabled && edited->columns > 0 && edited->rows > 0) {
            layer.tiles.resize(static_cast<std::size_t>(edited->columns) * static_cast<std::size_t>(edited->rows), -1);
            layer.tiles = applyAutotile(layer.tiles, edited->columns, edited->rows, layer.autotile);
        }
        EditorState next = draft();
        next.project = editActiveScene([&](Scene& editor) { editor.updateComponent(entityId, std::move(edited)); });
        commitEdit(std::move(next));
        return;
    }
}

void EditorStore::setActiveTilemapLayer(std::string_view entityId, std::string_view layerId) {
    const ScenePtr scene = m_state->activeScene();
    const EntityData* entity = scene->findEntity(entityId);
    const TilemapComponent* tilemap = entity ? entity->component<TilemapComponent>() : nullptr;
    if (!tilemap || tilemap->activeLayerId == layerId) {
        return;
    }
    auto edited = std::static_pointer_cast<TilemapComponent>(tilemap->clone());
    edited->activeLayerId = std::string(layerId);
    EditorState next = draft();
    next.project = editActiveScene([&](Scene& editor) { editor.updateComponent(entityId, std::move(edited)); });
    commitEdit(std::move(next));
}

} // namespace zantu::editor
