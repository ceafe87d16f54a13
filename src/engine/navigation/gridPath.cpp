/*
 * Finds a cheapest path over a grid with A* and answers which cells of a tilemap block. A search
 * numbers the cells, keeps the best known cost, estimate and predecessor of each in a table, and
 * takes the next cell to expand from a heap. The table is the authority: a heap entry that no
 * longer matches it is dropped, so an improvement must update the table as well as push. The path
 * is read back from the goal through the predecessors and then reversed. The tilemap part holds
 * pointers into the map, so the map and its layer list must outlive it unchanged.
 */
#include "engine/navigation/gridPath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <queue>
#include <unordered_map>

namespace zantu {

namespace {

constexpr double kDiagonalCost = 1.4142135623730951; // √2
// The four straight steps come first, so a search without diagonals simply stops after them. The
// order also settles ties, because a later route of equal cost does not replace an earlier one.
constexpr int kOffsets[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

// Gives 7 for 7.9 and 0 for 0.5, NaN or infinity. With a size of 0 no cell is inside, so the
// search returns an empty path.
int gridSize(double value) {
    if (!std::isfinite(value) || value <= 0) {
        return 0;
    }
    // Capped before the cast, since converting a double beyond the range of int is undefined.
    return static_cast<int>(std::min(std::floor(value), static_cast<double>(std::numeric_limits<int>::max())));
}

/// An open-set entry; stale entries (the cell's f changed or it was expanded since) are skipped when popped.
struct OpenEntry {
    double f;
    std::int64_t cell;
    /// Orders the heap so the lowest f comes out first, ties to the lowest cell number.
    bool operator>(const OpenEntry& other) const { return f != other.f ? f > other.f : cell > other.cell; }
};

struct CellState {
    // Infinite until the cell is reached, so the first route to it counts as an improvement.
    double g = std::numeric_limits<double>::infinity();
    double f = 0;
    // -1 ends the chain of predecessors; the start keeps it.
    std::int64_t previous = -1;
    // Set by a push and cleared by expansion; a cheaper route found later opens the cell again.
    bool open = false;
};

/// The search's per-cell state. Above this many cells only the touched ones are kept, so a search near one
/// corner of a huge map does not pay for the whole map.
class CellStates {
public:
    // 262144 cells, for example a map of 512 × 512.
    static constexpr std::int64_t kDenseLimit = std::int64_t{1} << 18;

    // Above the limit the flat table stays empty, and that emptiness is what `at` tests to choose
    // the hash table.
    explicit CellStates(std::int64_t cellCount) {
        if (cellCount <= kDenseLimit) {
            m_dense.resize(static_cast<std::size_t>(cellCount));
        }
    }
    // A sparse cell is created with default state on first access. References stay valid while
    // other cells are added, because the flat table is not resized again and a rehash does not
    // move the elements.
    CellState& at(std::int64_t cell) {
        return m_dense.empty() ? m_sparse[cell] : m_dense[static_cast<std::size_t>(cell)];
    }
    /// Whether a heap entry still describes an open cell.
    bool current(const OpenEntry& entry) {
        const CellState& state = at(entry.cell);
        // Exact comparison of doubles works here because the push copies the very f stored in the
        // table.
        return state.open && state.f == entry.f;
    }

private:
    std::vector<CellState> m_dense;
    std::unordered_map<std::int64_t, CellState> m_sparse;
};

} // namespace

std::vector<GridCell> findGridPath(const GridPathfindingOptions& options) {
    const int columns = gridSize(options.columns);
    const int rows = gridSize(options.rows);
    const auto inside = [columns, rows](GridCell c) { return c.x >= 0 && c.y >= 0 && c.x < columns && c.y < rows; };
    const auto blocked = [&options](GridCell c) { return options.isBlocked && options.isBlocked(c); };
    const GridCell start = options.start;
    const GridCell goal = options.goal;
    // The bounds are tested first, so the callback is asked only about cells inside the grid.
    if (!inside(start) || !inside(goal) || blocked(start) || blocked(goal)) {
        return {};
    }
    if (start == goal) {
        return {start};
    }

    // Widened before multiplying: 100000 × 100000 does not fit a 32-bit int.
    const std::int64_t cellCount = static_cast<std::int64_t>(columns) * rows;
    // With 10 columns, cell (3, 2) becomes 23, and `cellOf` returns 23 % 10 = 3 and 23 / 10 = 2.
    const auto number = [columns](GridCell c) { return static_cast<std::int64_t>(c.y) * columns + c.x; };
    const auto cellOf = [columns](std::int64_t n) {
        return GridCell{static_cast<int>(n % columns), static_cast<int>(n / columns)};
    };
    const bool diagonal = options.allowDiagonal;
    // The cost on an empty grid, so obstacles can only make the real one higher. For distances 5
    // and 2 it is 7 with straight steps, or 5 + 0.414 × 2 ≈ 5.83 with diagonals (two diagonal and
    // three straight steps).
    const auto heuristic = [&goal, diagonal](GridCell c) {
        const double dx = std::abs(c.x - goal.x);
        const double dy = std::abs(c.y - goal.y);
        return diagonal ? std::max(dx, dy) + (kDiagonalCost - 1) * std::min(dx, dy) : dx + dy;
    };

    // Per-cell state: a flat table for maps of moderate size, a hash table of the touched cells for huge ones.
    CellStates states(cellCount);
    std::priority_queue<OpenEntry, std::vector<OpenEntry>, std::greater<>> heap;

    const std::int64_t startNumber = number(start);
    const std::int64_t goalNumber = number(goal);
    {
        CellState& first = states.at(startNumber);
        first.g = 0;
        first.f = heuristic(start);
        first.open = true;
        heap.push({first.f, startNumber});
    }

    const double budgetValue =
        options.maxVisited && std::isfinite(*options.maxVisited) ? *options.maxVisited : static_cast<double>(cellCount);
    // A budget of 0 or less still allows one iteration, and 2.5 allows three (0, 1 and 2).
    const double budget = std::max(1.0, budgetValue);
    const int directions = diagonal ? 8 : 4;

    for (double iteration = 0; iteration < budget; ++iteration) {
        // The open cell with the lowest (f, number), skipping entries made stale by a later improvement.
        while (!heap.empty() && !states.current(heap.top())) {
            heap.pop();
        }
        if (heap.empty()) {
            return {};
        }
        const std::int64_t current = heap.top().cell;
        heap.pop();
        // Tested when the goal is popped, not when it is first reached, since a cheaper route to
        // it may still be waiting in the heap.
        if (current == goalNumber) {
            std::vector<GridCell> path;
            for (std::int64_t at = current; at != -1; at = states.at(at).previous) {
                path.push_back(cellOf(at));
                if (at == startNumber) {
                    break;
                }
            }
            std::reverse(path.begin(), path.end());
            return path;
        }
        // Closing the cell also makes its remaining heap entries stale.
        states.at(current).open = false;
        const double currentG = states.at(current).g;
        const GridCell here = cellOf(current);
        for (int d = 0; d < directions; ++d) {
            const int dx = kOffsets[d][0];
            const int dy = kOffsets[d][1];
            const GridCell next{here.x + dx, here.y + dy};
            if (!inside(next) || blocked(next)) {
                continue;
            }
            const bool isDiagonal = dx != 0 && dy != 0;
            // No corner cutting: both orthogonal cells the step passes must be free.
            if (isDiagonal && (blocked({here.x + dx, here.y}) || blocked({here.x, here.y + dy}))) {
                continue;
            }
            const std::int64_t n = number(next);
            const double tentative = currentG + (isDiagonal ? kDiagonalCost : 1.0);
            CellState& state = states.at(n);
            if (tentative < state.g) {
                state.previous = current;
                state.g = tentative;
                state.f = tentative + heuristic(next);
                state.open = true;
                heap.push({state.f, n});
            }
        }
    }
    return {};
}

TilemapBlocking::TilemapBlocking(const TilemapComponent& map, const std::vector<std::string>& collisionLayerIds)
    : tilemap(&map) {
    for (const TilemapLayer& layer : map.layers) {
        if (!layer.enabled) {
            continue;
        }
        // A list of ids replaces the layers' own `collision` flags, but a disabled layer has
        // already been skipped even if it is named.
        const bool chosen = collisionLayerIds.empty() ? layer.collision
                                                      : std::find(collisionLayerIds.begin(), collisionLayerIds.end(),
                                                                  layer.id) != collisionLayerIds.end();
        if (chosen) {
            layers.push_back(&layer);
        }
    }
}

bool TilemapBlocking::blocked(GridCell cell) const {
    if (cell.x < 0 || cell.y < 0 || cell.x >= tilemap->columns || cell.y >= tilemap->rows) {
        return true;
    }
    // Computed after the bounds test, so no negative coordinate is cast to an unsigned type.
    const std::size_t index = static_cast<std::size_t>(cell.y) * static_cast<std::size_t>(tilemap->columns) +
                              static_cast<std::size_t>(cell.x);
    for (const TilemapLayer* layer : layers) {
        // A tile list shorter than the map counts as empty for the cells it lacks.
        if (index < layer->tiles.size() && layer->tiles[index] >= 0) {
            return true;
        }
    }
    return false;
}

} // namespace zantu
