/*
 * Answers the navigation calls a script makes on an entity's tilemap: converting between world
 * points and cells, testing a cell and finding a path. navigationCall first makes sure that the
 * entity exists and has an enabled tilemap, then runs the named operation. World points go through
 * the entity's transform into local space and are divided by the tile size; results return through
 * the tile centre. The helpers turn loosely shaped script values into usable numbers and options.
 */
#include "runtime/scripting/system/ScriptSystem_private.h"

#include "engine/live/LiveScene.h"
#include "engine/navigation/gridPath.h"
#include "shared/types/components/tilemap.h"
#include "shared/utils/json.h"

#include <cmath>
#include <limits>

namespace zantu::runtime {

using js::JsValue;

namespace {

/// A point from a script: {x, y} (a Vector2 or a plain object) or [x, y]; missing coordinates are 0.
zantu::Vector2 pointOf(const Json& value) {
    // Anything but a number counts as 0, so [3, "a"] gives (3, 0). An array with fewer than two
    // entries is not taken as a point and gives (0, 0).
    auto coordinate = [](const Json& v) { return v.is_number() ? v.get<double>() : 0.0; };
    if (value.is_array() && value.size() >= 2) {
        return {coordinate(value[0]), coordinate(value[1])};
    }
    if (value.is_object()) {
        return {coordinate(value.value("x", Json(0))), coordinate(value.value("y", Json(0)))};
    }
    return {};
}

/// A coordinate rounded down, kept within int range (a point far outside any map is simply outside).
int cellCoordinate(double value) {
    // Converting NaN or an out-of-range double to int is undefined behaviour, so both are dealt
    // with before the cast. Flooring sends -0.5 to cell -1, where a plain cast would give 0; 5e12
    // ends at 1000000000.
    if (std::isnan(value)) {
        return std::numeric_limits<int>::min();
    }
    constexpr double kLimit = 1e9;
    return static_cast<int>(std::clamp(std::floor(value), -kLimit, kLimit));
}

/// A tile edge length; a damaged map with a non-positive or non-finite size counts as 1 pixel.
double tileEdge(double value) {
    return std::isfinite(value) && value > 0 ? value : 1.0;
}

struct PathOptions {
    std::vector<std::string> layerIds;
    bool allowDiagonal = false;
    std::optional<double> maxVisited;
};

// Entries of the wrong type are skipped one by one and leave the defaults in place: no layer ids,
// no diagonals and no visit limit.
PathOptions pathOptionsOf(const Json& value) {
    PathOptions options;
    if (!value.is_object()) {
        return options;
    }
    if (const auto ids = value.find("collisionLayerIds"); ids != value.end() && ids->is_array()) {
        for (const Json& id : *ids) {
            if (id.is_string()) {
                options.layerIds.push_back(id.get<std::string>());
            }
        }
    }
    if (const auto diagonal = value.find("allowDiagonal"); diagonal != value.end() && diagonal->is_boolean()) {
        options.allowDiagonal = diagonal->get<bool>();
    }
    if (const auto budget = value.find("maxVisited"); budget != value.end() && budget->is_number()) {
        options.maxVisited = budget->get<double>();
    }
    return options;
}

} // namespace

JsValue ScriptSystem::navigationCall(const std::string& op, const std::string& entityId, const Json& args) {
    auto arg = [&args](std::size_t i) { return args.is_array() && i < args.size() ? args[i] : Json(nullptr); };
    const RuntimeEntity entity = view(entityId);
    const EntityData* record = m_setup.scene->find(entityId);
    if (record == nullptr) {
        throw RuntimeError("Runtime entity " + entityId + " no longer exists");
    }
    const auto* tilemap = record->component<TilemapComponent>();
    if (tilemap == nullptr || !tilemap->enabled) {
        throw RuntimeError(record->name + " does not have an enabled Tilemap component");
    }
    const double tileWidth = tileEdge(tilemap->tileSize.x);
    const double tileHeight = tileEdge(tilemap->tileSize.y);
    const RuntimeTransform transform = entity.transform();
    const auto cellAt = [&](const Json& point) {
        // With a tile width of 32, a local x of 70 gives 2.1875 and so cell 2.
        const zantu::Vector2 local = transform.worldToLocal(pointOf(point));
        return GridCell{cellCoordinate(local.x / tileWidth), cellCoordinate(local.y / tileHeight)};
    };
    const auto centreOf = [&](GridCell cell) {
        // The half step aims at the middle of the tile: cell 2 at width 32 gives a local x of 80.
        return transform.localToWorld({(cell.x + 0.5) * tileWidth, (cell.y + 0.5) * tileHeight});
    };
    const auto toValue = [this](const Json& value) { return m_context.parseJson(value.dump()); };

    if (op == "worldToCell") {
        const GridCell cell = cellAt(arg(0));
        return toValue(Json{{"x", cell.x}, {"y", cell.y}});
    }
    if (op == "cellToWorld") {
        const Json cell = arg(0);
        // The cell is not rounded, so a fractional cell keeps its fraction in the result.
        const zantu::Vector2 point = pointOf(cell);
        const zantu::Vector2 world =
            transform.localToWorld({(point.x + 0.5) * tileWidth, (point.y + 0.5) * tileHeight});
        return toValue(Json::array({world.x, world.y}));
    }
    if (op == "isWalkable") {
        const TilemapBlocking blocking(*tilemap, pathOptionsOf(arg(1)).layerIds);
        return m_context.boolean(!blocking.blocked(cellAt(arg(0))));
    }
    if (op == "findPath") {
        const PathOptions options = pathOptionsOf(arg(2));
        const TilemapBlocking blocking(*tilemap, options.layerIds);
        GridPathfindingOptions search;
        search.columns = tilemap->columns;
        search.rows = tilemap->rows;
        search.start = cellAt(arg(0));
        search.goal = cellAt(arg(1));
        // The lambda holds a reference, so blocking has to stay alive until findGridPath has
        // returned.
        search.isBlocked = [&blocking](GridCell cell) { return blocking.blocked(cell); };
        search.allowDiagonal = options.allowDiagonal;
        search.maxVisited = options.maxVisited;
        // If the search yields no cells, the script receives an empty array, not null.
        Json path = Json::array();
        for (const GridCell& cell : findGridPath(search)) {
            const zantu::Vector2 world = centreOf(cell);
            path.push_back(Json::array({world.x, world.y}));
        }
        return toValue(path);
    }
    // Reached only after the entity and tilemap checks, so a missing tilemap is reported before an
    // unknown operation.
    throw js::JsThrow("Navigation has no operation " + op);
}

} // namespace zantu::runtime
