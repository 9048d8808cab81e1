// The computer players' map of the level's floor.
#include "LevelMap.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <queue>
#include <utility>
#include <cmath>
#include <limits>

namespace {

constexpr int staticGroup = 2;    // the level's pieces (collision groups: 1 cubes, 2 static, 4 traps)
constexpr float gridMargin = 2.0f;  // void kept around the pieces, so every edge has a drop beyond it
constexpr float maxClimb = 0.2f;    // the highest rise from one cell to the next that a cube drives up
                                    // (a ramp's slope climbs less, a wall's side or a deck's rim more)
constexpr float pushClimb = 0.25f;  // the highest rise half a cube ahead that a pushed cube slides up
constexpr float fallDepth = 0.87f;  // how far past the last floor a cube's centre may go and still rest
                                    // on it (half a cube's diagonal: turned, its corner holds)
constexpr float wallReach = 0.5f;   // from a cube's centre to its leading face, a little less than half a cube
constexpr float ledgeWidth = 1.5f;  // floor this near an edge below a deck's rim is a ledge
constexpr int wallCells = 3;        // fine cells around a wall's side that a way keeps clear of: a
                                    // cube that scrapes along a wall is slowed and turned by it

// Ground is wherever a ray from above the level meets a static piece; traps and cubes are not
// floor (a cube standing on another cube is a passing accident).
bool rayFindsFloor(btCollisionWorld* world, float x, float z, float top, float bottom, float& outHeight)
{
    const btVector3 from(x, top, z);
    const btVector3 to(x, bottom, z);
    btCollisionWorld::ClosestRayResultCallback result(from, to);
    result.m_collisionFilterGroup = 1;  // seen as a cube sees it: the static pieces answer cubes
    result.m_collisionFilterMask = staticGroup;
    world->rayTest(from, to, result);
    outHeight = result.hasHit() ? result.m_hitPointWorld.y() : bottom;
    return result.hasHit();
}

} // namespace

void LevelMap::build(btCollisionWorld* world)
{
    if (built || !world)
        return;
    built = true;

    // The bounds of every static piece.
    btVector3 low(std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    btVector3 high = -low;
    const btCollisionObjectArray& objects = world->getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        const btCollisionObject* object = objects[i];
        const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
        if (!proxy || !(proxy->m_collisionFilterGroup & staticGroup))
            continue;
        btVector3 objectLow;
        btVector3 objectHigh;
        object->getCollisionShape()->getAabb(object->getWorldTransform(), objectLow, objectHigh);
        low.setMin(objectLow);
        high.setMax(objectHigh);
    }
    if (low.x() > high.x())
        return;  // no level at all: every place is a drop

    lowCorner = glm::vec2(low.x(), low.z());
    highCorner = glm::vec2(high.x(), high.z());
    origin = lowCorner - glm::vec2(gridMargin);
    columns = static_cast<int>(std::ceil((highCorner.x - lowCorner.x + 2.0f * gridMargin) / cellSize));
    rows = static_cast<int>(std::ceil((highCorner.y - lowCorner.y + 2.0f * gridMargin) / cellSize));
    const int cells = columns * rows;
    floor.assign(cells, 0);
    heights.assign(cells, 0.0f);
    const float top = high.y() + 1.0f;
    const float bottom = low.y() - 1.0f;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const float x = origin.x + (column + 0.5f) * cellSize;
            const float z = origin.y + (row + 0.5f) * cellSize;
            const int index = row * columns + column;
            floor[index] = rayFindsFloor(world, x, z, top, bottom, heights[index]) ? 1 : 0;
        }
    }
    // A cell that stands well above a neighbour with floor is a wall's side (or a deck's rim):
    // a cube cannot climb it.
    steep.assign(cells, 0);
    for (int row = 1; row + 1 < rows; ++row) {
        for (int column = 1; column + 1 < columns; ++column) {
            const int index = row * columns + column;
            if (!floor[index])
                continue;
            for (int dr = -1; dr <= 1; ++dr) {
                for (int dc = -1; dc <= 1; ++dc) {
                    const int next = index + dr * columns + dc;
                    if (floor[next] && heights[index] - heights[next] > maxClimb)
                        steep[index] = 1;
                }
            }
        }
    }

    // The band along every wall's side that a way keeps clear of.
    nearWall.assign(cells, 0);
    for (int index = 0; index < cells; ++index) {
        if (!steep[index])
            continue;
        const int row = index / columns;
        const int column = index % columns;
        for (int r = std::max(0, row - wallCells); r <= std::min(rows - 1, row + wallCells); ++r) {
            for (int c = std::max(0, column - wallCells); c <= std::min(columns - 1, column + wallCells); ++c)
                nearWall[r * columns + c] = 1;
        }
    }

    // The cells without floor that border floor are the edges; every cell's nearest drop is
    // among them (or is the cell itself).
    std::vector<int> edges;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const int index = row * columns + column;
            if (floor[index])
                continue;
            bool bordersFloor = false;
            for (int dr = -1; dr <= 1 && !bordersFloor; ++dr) {
                for (int dc = -1; dc <= 1; ++dc) {
                    const int r = row + dr;
                    const int c = column + dc;
                    if (r >= 0 && r < rows && c >= 0 && c < columns && floor[r * columns + c]) {
                        bordersFloor = true;
                        break;
                    }
                }
            }
            if (bordersFloor)
                edges.push_back(index);
        }
    }
    clearances.assign(cells, -cellSize);
    nearestDrop.assign(cells, -1);
    // Past the edge the distance counts the other way: how far back the nearest floor lies (as far
    // as it matters to a cube still resting on an edge, a little over a cube).
    constexpr int reachBack = 6;
    nearestFloor.assign(cells, -1);
    for (int index = 0; index < cells; ++index) {
        if (floor[index])
            continue;
        const int row = index / columns;
        const int column = index % columns;
        int bestSquared = reachBack * reachBack;
        for (int r = std::max(0, row - reachBack); r <= std::min(rows - 1, row + reachBack); ++r) {
            for (int c = std::max(0, column - reachBack); c <= std::min(columns - 1, column + reachBack); ++c) {
                const int squared = (r - row) * (r - row) + (c - column) * (c - column);
                if (floor[r * columns + c] && squared < bestSquared) {
                    bestSquared = squared;
                    nearestFloor[index] = r * columns + c;
                }
            }
        }
        clearances[index] = -(std::sqrt(static_cast<float>(bestSquared)) * cellSize - 0.5f * cellSize);
    }
    for (int index = 0; index < cells; ++index) {
        if (!floor[index]) {
            nearestDrop[index] = index;
            continue;
        }
        const int row = index / columns;
        const int column = index % columns;
        int best = -1;
        int bestSquared = std::numeric_limits<int>::max();
        for (int edge : edges) {
            const int dr = edge / columns - row;
            const int dc = edge % columns - column;
            const int squared = dr * dr + dc * dc;
            if (squared < bestSquared) {
                bestSquared = squared;
                best = edge;
            }
        }
        nearestDrop[index] = best;
        // The edge itself lies half a cell before the centre of the first cell without floor.
        clearances[index] = best < 0 ? 1000.0f : std::sqrt(static_cast<float>(bestSquared)) * cellSize - 0.5f * cellSize;
    }

    // The way finding's coarse grid.
    pathColumns = columns / pathCells;
    pathRows = rows / pathCells;
    pathRoom.assign(pathColumns * pathRows, -1.0f);
    tightRoom.assign(pathColumns * pathRows, -1.0f);
    for (int row = 0; row < pathRows; ++row) {
        for (int column = 0; column < pathColumns; ++column) {
            const glm::vec2 centre = pathCentre(row * pathColumns + column);
            const float room = clearance(centre.x, centre.y);
            bool wall = false;
            bool besideWall = false;
            for (int fine = 0; fine < pathCells * pathCells; ++fine) {
                const int index = (row * pathCells + fine / pathCells) * columns + column * pathCells + fine % pathCells;
                wall = wall || steep[index];
                besideWall = besideWall || nearWall[index];
            }
            // A coarse cell with a wall's side in it, or close by, is no way through. Where a cube
            // fits beside a wall (a gutter between a wall and an edge) it is still a way out for a
            // cube that finds itself there.
            pathRoom[row * pathColumns + column] = besideWall ? -1.0f : room;
            tightRoom[row * pathColumns + column] = wall ? -1.0f : room;
        }
    }
    pathCost.assign(pathRoom.size(), 0.0f);
    pathFrom.assign(pathRoom.size(), -1);
    pathDone.assign(pathRoom.size(), 0);

    // The winner's lap: the loop around the middle whose worst place has the most room.
    lapCentre = 0.5f * (lowCorner + highCorner);
    const float largest = 0.5f * std::min(highCorner.x - lowCorner.x, highCorner.y - lowCorner.y);
    float bestRoom = -1.0f;
    for (float radius = 1.0f; radius < largest; radius += 0.5f) {
        float room = std::numeric_limits<float>::max();
        for (int step = 0; step < 48; ++step) {
            const float angle = static_cast<float>(step) * 6.2831853f / 48.0f;
            room = std::min(room, clearance(lapCentre.x + radius * std::cos(angle), lapCentre.y + radius * std::sin(angle)));
        }
        if (room > bestRoom) {
            bestRoom = room;
            lapRadius = radius;
        }
    }
}

int LevelMap::cellIndex(float x, float z) const
{
    const int column = static_cast<int>(std::floor((x - origin.x) / cellSize));
    const int row = static_cast<int>(std::floor((z - origin.y) / cellSize));
    if (column < 0 || column >= columns || row < 0 || row >= rows)
        return -1;
    return row * columns + column;
}

float LevelMap::clearance(float x, float z) const
{
    const int index = cellIndex(x, z);
    return index < 0 ? -1.0f : clearances[index];
}

bool LevelMap::hasFloor(float x, float z) const
{
    const int index = cellIndex(x, z);
    return index >= 0 && floor[index];
}

glm::vec2 LevelMap::towardsNamedCell(const std::vector<int>& nearest, float x, float z) const
{
    const int index = cellIndex(x, z);
    if (index < 0 || nearest[index] < 0)
        return glm::vec2(0.0f);
    // From cell centre to cell centre: straight across a straight edge, wherever in its cell the
    // point lies (from the point itself the way would lean along the edge by up to half a cell).
    const int named = nearest[index];
    auto centreOf = [&](int cell) { return origin + (glm::vec2(cell % columns, cell / columns) + 0.5f) * cellSize; };
    const glm::vec2 offset = centreOf(named) - centreOf(index);
    const float length = glm::length(offset);
    return length > 1e-4f ? offset / length : glm::vec2(0.0f);
}

glm::vec2 LevelMap::towardsNearestDrop(float x, float z) const
{
    return towardsNamedCell(nearestDrop, x, z);
}

glm::vec2 LevelMap::towardsNearestFloor(float x, float z) const
{
    return towardsNamedCell(nearestFloor, x, z);
}

float LevelMap::distanceToDrop(glm::vec2 from, glm::vec2 direction, float limit) const
{
    for (float travelled = 0.0f; travelled < limit; travelled += cellSize) {
        const glm::vec2 point = from + direction * travelled;
        if (!hasFloor(point.x, point.y))
            return travelled;
    }
    return limit;
}

float LevelMap::distanceToFall(glm::vec2 from, glm::vec2 direction, float limit) const
{
    int last = -1;  // the last cell with floor on the way
    for (float travelled = 0.0f; travelled < limit; travelled += cellSize) {
        const glm::vec2 point = from + direction * travelled;
        const int index = cellIndex(point.x, point.y);
        if (index < 0 || clearances[index] < -fallDepth)
            return travelled;
        if (!floor[index])
            continue;
        // A wall ahead of the cube's leading face stops it (a ramp rises gently enough).
        const glm::vec2 face = point + direction * wallReach;
        const int ahead = cellIndex(face.x, face.y);
        if (ahead >= 0 && floor[ahead] && heights[ahead] - heights[index] > pushClimb)
            return limit;
        // Off a deck's rim onto a ledge too narrow to judge: it may land there and stay.
        if (last >= 0 && heights[last] - heights[index] > pushClimb && clearances[index] < ledgeWidth)
            return limit;
        last = index;
    }
    return limit;
}

float LevelMap::highestFloor(glm::vec2 from, glm::vec2 to) const
{
    float highest = -1000.0f;
    const int steps = static_cast<int>(glm::length(to - from) / cellSize) + 1;
    for (int i = 0; i <= steps; ++i) {
        const glm::vec2 point = from + (to - from) * (static_cast<float>(i) / steps);
        const int index = cellIndex(point.x, point.y);
        if (index >= 0 && floor[index])
            highest = std::max(highest, heights[index]);
    }
    return highest;
}

bool LevelMap::canChargeAt(glm::vec2 from, glm::vec2 to, float restsOn) const
{
    if (std::abs(highestFloor(from, from) - restsOn) < 0.4f)
        return highestFloor(from, to) < restsOn + 0.3f;
    return std::abs(highestFloor(to, to) - restsOn) < 0.4f && isClearWay(from, to, -100.0f);
}

bool LevelMap::isClearWay(glm::vec2 from, glm::vec2 to, float margin) const
{
    const float length = glm::length(to - from);
    const int steps = static_cast<int>(length / cellSize) + 1;
    for (int i = 0; i <= steps; ++i) {
        const glm::vec2 point = from + (to - from) * (static_cast<float>(i) / steps);
        const int index = cellIndex(point.x, point.y);
        if (index < 0 || clearances[index] < margin || steep[index])
            return false;
    }
    return true;
}

bool LevelMap::isRoomyWay(glm::vec2 from, glm::vec2 to, float margin) const
{
    if (!isClearWay(from, to, margin))
        return false;
    // Beside a wall only where the way starts or ends there.
    const float length = glm::length(to - from);
    const int steps = static_cast<int>(length / cellSize) + 1;
    for (int i = 0; i <= steps; ++i) {
        const float along = length * static_cast<float>(i) / steps;
        if (along < wallReach || length - along < wallReach)
            continue;
        const glm::vec2 point = from + (to - from) * (static_cast<float>(i) / steps);
        if (nearWall[cellIndex(point.x, point.y)])
            return false;
    }
    return true;
}

glm::vec2 LevelMap::pathCentre(int cell) const
{
    return origin + (glm::vec2(cell % pathColumns, cell / pathColumns) + 0.5f) * (cellSize * pathCells);
}

std::vector<int> LevelMap::pathTo(int end) const
{
    std::vector<int> path;
    for (int cell = end; cell != -1; cell = pathFrom[cell])
        path.push_back(cell);
    std::reverse(path.begin(), path.end());
    return path;
}

template <class IsEnd, class Passable, class Estimate>
int LevelMap::searchPath(int start, IsEnd isEnd, Passable passable, Estimate estimate) const
{
    // Best first over the coarse cells and their eight neighbours; each cell remembers the one it
    // was reached from (pathFrom), so the way back from the end is the path.
    const float size = cellSize * pathCells;
    std::fill(pathCost.begin(), pathCost.end(), std::numeric_limits<float>::max());
    std::fill(pathDone.begin(), pathDone.end(), 0);
    using Entry = std::pair<float, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    pathCost[start] = 0.0f;
    pathFrom[start] = -1;
    open.push({estimate(start), start});
    while (!open.empty()) {
        const int cell = open.top().second;
        open.pop();
        if (pathDone[cell])
            continue;
        pathDone[cell] = 1;
        if (isEnd(cell))
            return cell;
        const int column = cell % pathColumns;
        const int row = cell / pathColumns;
        for (int dr = -1; dr <= 1; ++dr) {
            for (int dc = -1; dc <= 1; ++dc) {
                const int c = column + dc;
                const int r = row + dr;
                if ((dr == 0 && dc == 0) || c < 0 || c >= pathColumns || r < 0 || r >= pathRows)
                    continue;
                const int next = r * pathColumns + c;
                if (pathDone[next] || !passable(next))
                    continue;
                const float cost = pathCost[cell] + ((dr != 0 && dc != 0) ? 1.4142f : 1.0f) * size;
                if (cost < pathCost[next]) {
                    pathCost[next] = cost;
                    pathFrom[next] = cell;
                    open.push({cost + estimate(next), next});
                }
            }
        }
    }
    return -1;
}

glm::vec2 LevelMap::waypoint(glm::vec2 from, glm::vec2 goal, float margin, glm::vec2 avoid, float avoidRadius) const
{
    if (pathRoom.empty())
        return goal;
    const float size = cellSize * pathCells;
    auto cellOf = [&](glm::vec2 point) {
        const int column = static_cast<int>(std::floor((point.x - origin.x) / size));
        const int row = static_cast<int>(std::floor((point.y - origin.y) / size));
        if (column < 0 || column >= pathColumns || row < 0 || row >= pathRows)
            return -1;
        return row * pathColumns + column;
    };
    const int start = cellOf(from);
    const int end = cellOf(goal);
    if (start < 0 || end < 0 || start == end)
        return goal;
    if (isRoomyWay(from, goal, margin) && glm::length(goal - avoid) > avoidRadius &&
        glm::length(from - avoid) > avoidRadius)
        return goal;

    // A* over the coarse cells with room to spare, around the cube to avoid.
    const glm::vec2 goalCentre = pathCentre(end);
    const bool reached = searchPath(
        start, [&](int cell) { return cell == end; },
        [&](int cell) { return cell == end || (pathRoom[cell] >= margin && glm::length(pathCentre(cell) - avoid) >= avoidRadius); },
        [&](int cell) { return glm::length(pathCentre(cell) - goalCentre); }) >= 0;
    if (!reached && avoidRadius > 0.0f)
        return waypoint(from, goal, margin, avoid, 0.0f);  // no way round the cube: past it
    if (!reached)
        return pathRoom[start] < margin ? wayOutOfTightPlace(from, start, margin, goal) : goal;

    // The path from the start, then the farthest point of it in plain sight.
    const std::vector<int> path = pathTo(end);
    const int farthest = std::min<int>(static_cast<int>(path.size()) - 1, 24);
    auto passesAvoid = [&](glm::vec2 to) {
        const glm::vec2 way = to - from;
        const float along = std::clamp(glm::dot(avoid - from, way) / std::max(glm::dot(way, way), 1e-6f), 0.0f, 1.0f);
        return glm::length(from + way * along - avoid) >= avoidRadius;
    };
    for (int i = farthest; i > 1; --i) {
        const glm::vec2 point = i == static_cast<int>(path.size()) - 1 ? goal : pathCentre(path[i]);
        if (passesAvoid(point) && isRoomyWay(from, point, margin))
            return point;
    }
    return path.size() > 1 ? pathCentre(path[1]) : goal;
}

glm::vec2 LevelMap::wayOutOfTightPlace(glm::vec2 from, int start, float margin, glm::vec2 goal) const
{
    // Only from where a whole cube stands on the floor (not from a ledge, where the cube hangs
    // past the edge and its own ledge walk leads it out), through such places, to the nearest
    // place with room to spare.
    constexpr float fits = 0.45f;
    if (tightRoom[start] < fits)
        return goal;
    const int out = searchPath(
        start, [&](int cell) { return pathRoom[cell] >= margin; }, [&](int cell) { return tightRoom[cell] >= fits; },
        [](int) { return 0.0f; });
    if (out < 0)
        return goal;
    const std::vector<int> path = pathTo(out);
    // The farthest of the next few cells of it in plain sight.
    for (int i = std::min<int>(static_cast<int>(path.size()) - 1, 6); i > 1; --i) {
        if (isClearWay(from, pathCentre(path[i]), 0.0f))
            return pathCentre(path[i]);
    }
    return path.size() > 1 ? pathCentre(path[1]) : goal;
}
