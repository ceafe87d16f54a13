#pragma once

#include "shared/types/components/tilemap.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zantu {

/// A cell of a grid: column and row.
struct GridCell {
    int x = 0;
    int y = 0;
    friend bool operator==(const GridCell&, const GridCell&) = default;
};

/// What `findGridPath` searches.
struct GridPathfindingOptions {
    /// Grid size; fractions are dropped and negative sizes count as 0.
    double columns = 0;
    double rows = 0;
    GridCell start;
    GridCell goal;
    /// Whether a cell inside the grid is blocked; none: no cell is.
    std::function<bool(GridCell)> isBlocked;
    /// Diagonal steps (cost √2) are allowed, never across a blocked orthogonal neighbour.
    bool allowDiagonal = false;
    /// The search budget in iterations; columns × rows when none. At least 1.
    std::optional<double> maxVisited;
};

/// Deterministic A* over a grid: the path from start to goal, both included, or an empty list when the start
/// or goal is outside or blocked, the goal is unreachable, or the budget runs out. Neighbours are tried in the
/// order right, left, down, up (then the four diagonals); each iteration expands the open cell with the lowest
/// f, ties going to the lowest cell number (y × columns + x). The open set is a binary heap, so a search costs
/// O(n log n) in the cells it touches.
std::vector<GridCell> findGridPath(const GridPathfindingOptions& options);

/// Which tilemap layers block: `collisionLayerIds` (enabled layers among them), or when empty the enabled
/// layers with `collision` set.
struct TilemapBlocking {
    const TilemapComponent* tilemap = nullptr;
    std::vector<const TilemapLayer*> layers;

    TilemapBlocking(const TilemapComponent& map, const std::vector<std::string>& collisionLayerIds);
    /// Whether the cell lies outside the map or holds a tile (index ≥ 0) in a blocking layer.
    bool blocked(GridCell cell) const;
};

} // namespace zantu
