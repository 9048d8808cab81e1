// The level's floor as the computer players know it: where there is ground and how far each
// place lies from the nearest drop, found by ray tests against the physics world.
#pragma once

#include <glm/glm.hpp>

#include <vector>

class btCollisionWorld;

// A grid over the level's static pieces, a quarter unit a cell. Each cell holds the height of the
// floor under its centre (a ray straight down, against the static pieces only) or no floor at all
// (an edge, the pit, the void around the level), and the distance from its centre to the nearest
// cell without floor. Built once from the world the first time it is asked; the static pieces
// never move, so it stays true for the whole run. A step down onto lower floor (a deck onto the
// ground) is no drop: only a place without any floor below is. Walls are floor too (a ray meets
// their top), but the way finding keeps off the sides too steep to climb (a deck's rim, a ramp's
// low side) and off a band beside them, where a cube would scrape along.
class LevelMap {
public:
    // Ray-tests the world's static pieces (collision group 2) on the grid; a no-op when built.
    void build(btCollisionWorld* world);
    bool isBuilt() const { return built; }

    // Distance from the point to the nearest place without floor, in units; beyond the edge, minus
    // the distance back to the nearest floor (down to -1.375), and -1 outside the grid. A cube's
    // centre may go past 0 before it falls: its box still rests on the edge until its centre is
    // half a cube beyond it (more when the cube is turned, up to half its diagonal).
    float clearance(float x, float z) const;
    // Whether there is floor under the point.
    bool hasFloor(float x, float z) const;
    // Unit direction from the point towards its nearest place without floor ((0, 0) when none).
    glm::vec2 towardsNearestDrop(float x, float z) const;
    // For a point past the edge: unit direction back to the nearest floor ((0, 0) over floor, or
    // when none lies within reach).
    glm::vec2 towardsNearestFloor(float x, float z) const;
    // How far one can go from the point along the unit direction before the floor ends (checked
    // every quarter unit); `limit` when it does not end within it.
    float distanceToDrop(glm::vec2 from, glm::vec2 direction, float limit) const;
    // How far a cube centred at the point must be pushed along the unit direction to fall: until
    // its centre is past the last floor by over half a cube's diagonal. `limit` when a wall stops
    // it on the way or it does not fall within the limit. A cube already hanging over an edge needs only a
    // nudge outwards, and none along the edge. A cube pushed off a deck onto a narrow ledge below
    // may stay there: that counts as no fall.
    float distanceToFall(glm::vec2 from, glm::vec2 direction, float limit) const;

    // Where to head now on the way from `from` to `goal` through places with at least `margin` of
    // room, keeping `avoidRadius` away from `avoid` (a cube not to bump into on the way) where a
    // way round it exists: the farthest point of the shortest such path that is reachable in a
    // straight line. When no path is found: from a place too tight for such paths (a gutter a cube
    // just fits in), the way out of it to the nearest place with room; otherwise the goal itself.
    glm::vec2 waypoint(glm::vec2 from, glm::vec2 goal, float margin, glm::vec2 avoid, float avoidRadius) const;
    // The highest floor on the straight way between the two points (a wall's top, a deck), or
    // -1000 where there is no floor at all on it.
    float highestFloor(glm::vec2 from, glm::vec2 to) const;
    // Whether a cube at `from` can drive straight at a cube resting `restsOn` high at `to`: from
    // the same floor with nothing higher between (a wall, a deck), or up or down a slope without a
    // step; not from a deck above it, nor from the ground below the deck it stands on.
    bool canChargeAt(glm::vec2 from, glm::vec2 to, float restsOn) const;
    // Whether the straight way between the two points keeps at least `margin` of room and meets
    // no wall.
    bool isClearWay(glm::vec2 from, glm::vec2 to, float margin) const;
    // A clear way that also keeps off the band along the walls' sides, except where it starts or
    // ends beside one.
    bool isRoomyWay(glm::vec2 from, glm::vec2 to, float margin) const;

    // The level's extent on the ground plane (the static pieces' bounds).
    glm::vec2 lowCorner = glm::vec2(0.0f);
    glm::vec2 highCorner = glm::vec2(0.0f);
    // A loop around the level's middle at the radius with the most room to both sides: the path
    // of a winner's lap.
    glm::vec2 lapCentre = glm::vec2(0.0f);
    float lapRadius = 0.0f;

    static constexpr float cellSize = 0.25f;

private:
    int cellIndex(float x, float z) const;  // -1 outside the grid
    // Unit vector from the centre of the cell at (x, z) to the centre of the cell that `nearest`
    // names for it; zero outside the grid, where it names none (-1), or for the cell itself.
    glm::vec2 towardsNamedCell(const std::vector<int>& nearest, float x, float z) const;

    bool built = false;
    glm::vec2 origin = glm::vec2(0.0f);  // corner of cell (0, 0)
    int columns = 0;                     // cells along x
    int rows = 0;                        // cells along z
    std::vector<unsigned char> floor;    // 1 where a ray found floor
    std::vector<float> clearances;       // per cell; see clearance()
    std::vector<int> nearestDrop;        // per cell: index of the nearest cell without floor
    std::vector<unsigned char> steep;    // 1 where the floor rises too high to drive up onto
    std::vector<unsigned char> nearWall; // 1 on and beside a steep cell (see wallCells)
    std::vector<int> nearestFloor;       // per cell without floor: the nearest cell with floor (-1 none near)
    std::vector<float> heights;          // per cell: the floor's height (where there is floor)

    // The way finding's own coarser grid (pathCells fine cells a side) and its work space.
    static constexpr int pathCells = 2;
    int pathColumns = 0;
    int pathRows = 0;
    glm::vec2 pathCentre(int cell) const;        // the centre of a coarse cell
    std::vector<int> pathTo(int end) const;      // the cells of the last search's path, from its start to `end`
    // Searches the coarse cells from `start` through those `passable` accepts (A* by `estimate`, a
    // plain nearest-first search with none) for one `isEnd` accepts; that cell, or -1. The path is
    // left in pathFrom.
    template <class IsEnd, class Passable, class Estimate>
    int searchPath(int start, IsEnd isEnd, Passable passable, Estimate estimate) const;
    // From a place too tight for the way finding, the way to the nearest one with room; `goal`
    // when there is none.
    glm::vec2 wayOutOfTightPlace(glm::vec2 from, int start, float margin, glm::vec2 goal) const;
    std::vector<float> pathRoom;                 // clearance at each coarse cell's centre (-1 by a wall)
    std::vector<float> tightRoom;                // the same, band or not; -1 where a wall stands
    mutable std::vector<float> pathCost;         // cost so far; work space of waypoint()
    mutable std::vector<int> pathFrom;           // the cell each was reached from
    mutable std::vector<unsigned char> pathDone;
};
