// One computer player's perception, plans and steering.
#include "Brain.h"

#include "LevelMap.h"
#include "TrapWatch.h"

#include <algorithm>
#include <cmath>

namespace {

// The cube as its steering moves it (the game's own figures).
constexpr float pushAcceleration = 20.0f;  // units per second squared at full push
constexpr float topSpeed = 10.0f;          // units per second along x and along z
constexpr float cubeSize = 1.21f;          // edge of a cube
constexpr float groundDrag = 5.0f;         // units per second squared the floor takes off a sliding cube

// The steering planner looks this far ahead, in steps of this length.
constexpr float lookAhead = 1.0f;
constexpr float planStep = 1.0f / 20.0f;
// A player's hands change keys at most this often; between two choices the keys stay.
constexpr double thinkInterval = 1.0 / 30.0;

constexpr float lineUpDistance = 3.5f;     // how far behind its target it lines up
constexpr float pushReach = 12.0f;         // farthest drop it tries to push a target to
constexpr float nudgeMargin = 0.35f;       // room to a drop it keeps while nudging a hanging target
constexpr float ledgeRoom = 0.6f;          // a target this near an edge may be on a ledge
constexpr float ledgeInset = 0.4f;         // how far inside a hanging target it drives along a ledge
constexpr float ledgeReach = 10.0f;        // longest ledge it drives along
constexpr float ledgeSpeed = 3.0f;         // its speed along a ledge
constexpr float wallClearing = 0.75f;      // room past a wall's end before it turns onto a ledge
constexpr float stuckDistance = 0.8f;      // it is getting nowhere while it stays this near one place...
constexpr double stuckTime = 1.0;          // ...for this many seconds

glm::vec2 flat(glm::vec3 v)
{
    return glm::vec2(v.x, v.z);
}

glm::vec2 clampSpeed(glm::vec2 v)
{
    return glm::clamp(v, glm::vec2(-topSpeed), glm::vec2(topSpeed));
}

// One step of a cube on the floor under a push: the push, the floor's drag, the speed limit.
glm::vec2 nextVelocity(glm::vec2 velocity, glm::vec2 push, float step)
{
    velocity = clampSpeed(velocity + push * pushAcceleration * step);
    const float speed = glm::length(velocity);
    const float drag = groundDrag * step;
    return speed > drag ? velocity * (1.0f - drag / speed) : glm::vec2(0.0f);
}

glm::vec2 unit(glm::vec2 v)
{
    const float length = glm::length(v);
    return length > 1e-4f ? v / length : glm::vec2(0.0f);
}

Steering steeringOf(glm::vec2 push)
{
    Steering steering;
    steering.x = std::clamp(push.x, -1.0f, 1.0f);
    steering.z = std::clamp(push.y, -1.0f, 1.0f);
    return steering;
}

// A whole key on each axis, as a keyboard gives: a push below a third is no key at all.
float asKey(float push)
{
    return push > 0.33f ? 1.0f : (push < -0.33f ? -1.0f : 0.0f);
}

// Velocity that reaches the point and slows down for it.
glm::vec2 arriveAt(glm::vec2 from, glm::vec2 goal, float speed)
{
    const glm::vec2 offset = goal - from;
    const float distance = glm::length(offset);
    if (distance < 0.05f)
        return glm::vec2(0.0f);
    const float arrival = std::sqrt(2.0f * 8.0f * distance);
    return offset / distance * std::min(speed, arrival);
}

} // namespace

BotSkill skillOfLevel(int level)
{
    switch (level) {
    case 0:  // easy: late, shaky, timid at the edges, careless with the traps
        return BotSkill{0.40f, 0.25f, true, 1.6f, 0.30f, 0.6f, 0.15f, 0.15f, 0.75f};
    case 2:  // hard: quick, steady, fights close to the drops, times the traps well
        return BotSkill{0.15f, 0.08f, false, 0.45f, 0.12f, 0.08f, 0.20f, 0.80f, 0.85f};
    default:  // normal
        return BotSkill{0.25f, 0.20f, false, 0.9f, 0.20f, 0.25f, 0.30f, 0.45f, 0.80f};
    }
}

Brain::Brain(BotSkill skill, std::mt19937& random) : skill(skill), random(random)
{
}

float Brain::uniform(float low, float high)
{
    return std::uniform_real_distribution<float>(low, high)(random);
}

float Brain::normal(float spread)
{
    return spread > 0.0f ? std::normal_distribution<float>(0.0f, spread)(random) : 0.0f;
}

Steering Brain::steer(const Glance& now, const Surroundings& world)
{
    const double frameTime = past.empty() ? 1.0 / 60.0 : now.time - past.back().time;
    clock = now.time;
    past.push_back(now);
    // Keep what the reaction time needs, and a little more.
    while (past.size() > 2 && past[1].time < clock - skill.reactionTime - 0.1)
        past.pop_front();

    if (clock < nextThought && !past.empty() && past.size() > 1) {
        const Steering held = addWobble(chosen, frameTime);
        past.back().command = held;
        return held;
    }
    nextThought = clock + thinkInterval - 1e-6;
    const Glance seen = perceive(*world.map);
    Steering steering;
    // A cube that is falling, or not in the round, has nothing left to steer.
    // Its box still rests on the floor while its centre is a little past the edge (on a ledge).
    const bool resting = world.map->hasFloor(seen.self.position.x, seen.self.position.z) ||
                         world.map->clearance(seen.self.position.x, seen.self.position.z) > -0.45f;
    if (seen.self.position.y > -1.5f && resting && world.map->isBuilt()) {
        decide(seen, world);
        steering = pilot(seen, world);
    } else if (seen.self.position.y > -1.5f) {
        // Already past the edge but not yet falling: the only hope is back where it came from.
        goalVelocity = -unit(seen.self.velocity) * topSpeed;
        bumpTarget = nullptr;
        steering = pilot(seen, world);
    }
    chosen = steering;
    steering = addWobble(steering, frameTime);
    past.back().command = steering;
    return steering;
}

Glance Brain::perceive(const LevelMap& map) const
{
    // The newest glance that is at least the reaction time old.
    std::size_t index = 0;
    for (std::size_t i = 0; i < past.size(); ++i) {
        if (past[i].time <= clock - skill.reactionTime + 1e-6)
            index = i;
    }
    Glance seen = past[index];
    const float late = static_cast<float>(clock - seen.time);
    // Its own cube: carried forward by what it has steered since, as a player feels their keys,
    // and thrown back by a hit it sees coming (as pilot() expects a charge to end).
    seen.self.seenPosition = seen.self.position;
    seen.self.seenVelocity = seen.self.velocity;
    glm::vec2 position = flat(seen.self.position);
    glm::vec2 velocity = seen.self.velocity;
    for (std::size_t i = index; i + 1 < past.size(); ++i) {
        const float step = static_cast<float>(past[i + 1].time - past[i].time);
        position += velocity * step;
        velocity = nextVelocity(velocity, glm::vec2(past[i].command.x, past[i].command.z), step);
        const float since = static_cast<float>(past[i + 1].time - seen.time);
        for (const CubeSighting& rival : seen.rivals) {
            // Any cube it runs into, the one it charges or one in its way (on another floor they
            // pass): a hit it did not reckon with leaves it sure of being where it is not.
            if (std::abs(rival.position.y - seen.self.position.y) > cubeSize)
                continue;
            const glm::vec2 apart = position - (flat(rival.position) + rival.velocity * since);
            const float distance = glm::length(apart);
            if (distance < cubeSize) {
                const glm::vec2 contact = apart / std::max(distance, 1e-3f);
                const float into = glm::dot(velocity, contact);
                if (into < 0.0f)
                    velocity -= 1.25f * into * contact;
            }
        }
    }
    // Its keys do not carry it through a wall's side: where they would, it is still where it was
    // last seen.
    if (!map.isBuilt() || map.isClearWay(flat(seen.self.seenPosition), position, -100.0f)) {
        seen.self.position = glm::vec3(position.x, seen.self.position.y, position.y);
        seen.self.velocity = velocity;
    }
    // The others: where they were heading.
    for (CubeSighting& rival : seen.rivals) {
        const glm::vec2 ahead = flat(rival.position) + rival.velocity * late;
        rival.position = glm::vec3(ahead.x, rival.position.y, ahead.y);
    }
    seen.time = clock;
    return seen;
}

void Brain::decide(const Glance& seen, const Surroundings& world)
{
    // A long round makes every player bolder: from 10 s on it dares closer to the drops, down to
    // half its usual distance at 70 s, so that no round drags on for ever.
    const float boldness = std::clamp(static_cast<float>(world.roundTime - 10.0) / 60.0f, 0.0f, 1.0f);
    dare = skill.dareMargin * (1.0f - 0.5f * boldness);

    // Stuck: wanting to go but getting nowhere (its steering keeps being refused, it pushes
    // against a cube that does not give way, or it slides to and fro along a wall). It gives up
    // its line and thinks again.
    const bool wantsToGo = glm::length(goalVelocity) > 4.0f && (plan == Plan::approach || plan == Plan::charge);
    const glm::vec2 actual = flat(seen.self.seenPosition);
    if (!wantsToGo || glm::length(actual - stuckFrom) > stuckDistance) {
        stuckFrom = actual;
        stuckSince = clock;
    }
    if (clock - stuckSince > stuckTime) {
        stuckFrom = actual;
        stuckSince = clock;
        givenUpDirection = pushDirection;
        giveUpUntil = clock + 3.0;
        plan = Plan::approach;
        nextTargetChoice = clock;
    }
    bumpTarget = nullptr;
    const bool wasHuntingOnLedge = huntingOnLedge;
    huntingOnLedge = false;
    if (!wasHuntingOnLedge && leaveLedge(seen, world))
        return;
    if (world.roundOver) {
        lap(seen, world);
        return;
    }
    if (watchForCharges(seen, world))
        return;
    if (seen.rivals.empty()) {
        roam(seen, world);
        return;
    }
    hunt(seen, world);
}

void Brain::lap(const Glance& seen, const Surroundings& world)
{
    // The winner's lap: round the middle of the level, unhurried, along the loop chosen for its
    // room and pulled back onto it. (Heading for a point of the loop a little ahead instead runs
    // a smaller circle, which cuts across the corners of a pit the loop goes round.)
    plan = Plan::lap;
    const LevelMap& map = *world.map;
    const glm::vec2 self = flat(seen.self.position);
    const glm::vec2 fromCentre = self - map.lapCentre;
    const float fromMiddle = glm::length(fromCentre);
    const glm::vec2 outward = fromMiddle > 1e-4f ? fromCentre / fromMiddle : glm::vec2(1.0f, 0.0f);
    const glm::vec2 along(-outward.y, outward.x);
    const float offLoop = map.lapRadius - fromMiddle;
    goalVelocity = unit(along + outward * std::clamp(0.5f * offLoop, -1.0f, 1.0f)) * 6.0f;
}

void Brain::roam(const Glance& seen, const Surroundings& world)
{
    // Nobody to push: stroll between roomy places away from the traps.
    plan = Plan::roam;
    const LevelMap& map = *world.map;
    const glm::vec2 self = flat(seen.self.position);
    if (clock >= nextRoamGoal || glm::length(roamGoal - self) < 0.7f) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            const glm::vec2 candidate(uniform(map.lowCorner.x, map.highCorner.x), uniform(map.lowCorner.y, map.highCorner.y));
            bool nearTrap = false;
            for (const TrapSighting& trap : *world.traps)
                nearTrap = nearTrap || trap.covers(candidate, seen.self.position.y) ||
                           trap.covers(candidate + glm::vec2(1.0f), seen.self.position.y) ||
                           trap.covers(candidate - glm::vec2(1.0f), seen.self.position.y);
            if (!nearTrap && map.clearance(candidate.x, candidate.y) > skill.dareMargin + 2.0f) {
                roamGoal = candidate;
                break;
            }
        }
        nextRoamGoal = clock + uniform(3.0f, 6.0f);
    }
    headFor(self, roamGoal, 5.0f, glm::vec2(1e6f), world);
}

bool Brain::watchForCharges(const Glance& seen, const Surroundings& world)
{
    if (plan == Plan::dodge && clock < planUntil)
        return true;
    const glm::vec2 self = flat(seen.self.position);
    for (const CubeSighting& rival : seen.rivals) {
        const glm::vec2 offset = self - flat(rival.position);
        const float distance = glm::length(offset);
        if (distance < 0.1f || distance > 5.0f)
            continue;
        const glm::vec2 towards = offset / distance;
        const float closing = glm::dot(rival.velocity - seen.self.velocity, towards);
        if (closing < 5.0f || distance / closing > 0.6f) {
            if (dodging == rival.cube)
                dodging = nullptr;
            continue;
        }
        if (dodging == rival.cube)
            continue;  // already judged
        dodging = rival.cube;
        // Only worth a dodge when the hit would send it towards a drop; and not always seen.
        const glm::vec2 pushedWay = unit(rival.velocity);
        if (world.map->distanceToDrop(self, pushedWay, 8.0f) > 7.0f || uniform(0.0f, 1.0f) > skill.dodgeChance)
            continue;
        glm::vec2 side(-pushedWay.y, pushedWay.x);
        const glm::vec2 left = self + side * 2.0f;
        const glm::vec2 right = self - side * 2.0f;
        if (world.map->clearance(right.x, right.y) > world.map->clearance(left.x, left.y))
            side = -side;
        plan = Plan::dodge;
        planUntil = clock + 0.35;
        goalVelocity = side * topSpeed;
        target = nullptr;
        return true;
    }
    return false;
}

void Brain::chooseTarget(const Glance& seen, const Surroundings& world)
{
    const LevelMap& map = *world.map;
    const glm::vec2 self = flat(seen.self.position);
    float bestScore = 1e9f;
    const Cube* bestTarget = nullptr;
    glm::vec2 bestDirection(1.0f, 0.0f);
    for (const CubeSighting& rival : seen.rivals) {
        // A cube below the floor is on its way down; one hanging over an edge is not, and is
        // the easiest prey of all.
        if (rival.position.y < -0.3f)
            continue;
        const glm::vec2 where = flat(rival.position) + rival.velocity * 0.25f;
        const float restsOn = rival.position.y - 0.5f * cubeSize;
        for (int i = 0; i < 16; ++i) {
            const float angle = static_cast<float>(i) * 6.2831853f / 16.0f;
            const glm::vec2 direction(std::cos(angle), std::sin(angle));
            // A push that sends it over no edge (a wall in the way, or floor all along) can still
            // move it out of a corner: the last resort when no line sends it over.
            const float drop = std::min(map.distanceToFall(where, direction, pushReach), pushReach + 4.0f);
            const glm::vec2 lineUp = where - direction * lineUpDistance;
            float score = drop + 0.25f * glm::length(lineUp - self);
            const float lineUpRoom = map.clearance(lineUp.x, lineUp.y);
            if (lineUpRoom < dare + 0.3f)
                score += lineUpRoom < 0.0f ? 16.0f : 6.0f;  // no floor there: it cannot line up at all
            // A wall between the line-up and the target stops the charge; from another floor (on
            // the deck above the target, or on the ground below the deck it stands on) no charge
            // reaches it at all.
            if (!map.isClearWay(lineUp, where - direction * cubeSize, -100.0f))
                score += 8.0f;
            else if (lineUpRoom >= 0.0f && !map.canChargeAt(lineUp, where, restsOn))
                score += 16.0f;
            // The hit throws the charger back the way it came: a drop close behind is no place to
            // charge from.
            if (map.distanceToDrop(lineUp, -direction, 4.0f) < 2.0f + dare)
                score += 4.0f;
            // Getting round the target to its far side costs a detour.
            if (glm::dot(unit(self - where), direction) > 0.3f)
                score += 3.0f;
            // Steadiness: the target and the line it already lines up on are worth keeping.
            if (rival.cube == target)
                score -= glm::dot(direction, pushDirection) > 0.95f ? 3.0f : 1.5f;
            // A cube it could not get at for long is left alone for a while.
            if (clock < giveUpTargetUntil && rival.cube == givenUpTarget)
                score += 10.0f;
            // A line it got stuck on is given up for a while.
            if (clock < giveUpUntil && glm::dot(direction, givenUpDirection) > 0.9f)
                score += 8.0f;
            if (score < bestScore) {
                bestScore = score;
                bestTarget = rival.cube;
                bestDirection = direction;
            }
        }
    }
    if (bestTarget != target) {
        targetSince = clock;
        if (plan == Plan::charge)
            plan = Plan::approach;
    } else if (target && clock - targetSince > 10.0) {
        // Ten seconds after choosing it or last hitting it, and still not pushed off.
        givenUpTarget = target;
        giveUpTargetUntil = clock + 6.0;
        targetSince = clock;
    }
    target = bestTarget;
    pushDirection = bestDirection;
    nextTargetChoice = clock + uniform(0.25f, 0.45f);
}

void Brain::hunt(const Glance& seen, const Surroundings& world)
{
    if (plan == Plan::backOff && clock < planUntil)
        return;
    if (plan == Plan::backOff || plan == Plan::dodge || plan == Plan::roam || plan == Plan::lap ||
        plan == Plan::ledge)
        plan = Plan::approach;
    if (clock >= nextTargetChoice || !target)
        chooseTarget(seen, world);
    const CubeSighting* prey = nullptr;
    for (const CubeSighting& rival : seen.rivals) {
        if (rival.cube == target)
            prey = &rival;
    }
    if (!prey) {
        roam(seen, world);
        return;
    }
    const glm::vec2 self = flat(seen.self.position);
    const glm::vec2 where = flat(prey->position);
    const glm::vec2 offset = where - self;
    const float distance = glm::length(offset);
    const float alignment = distance > 0.01f ? glm::dot(offset / distance, pushDirection) : 1.0f;
    // A target already hanging over an edge needs only a nudge: a slow one, from closer to the
    // edge than it would otherwise dare to go.
    const float preyRoom = world.map->clearance(where.x, where.y);
    nudging = preyRoom < 0.3f;
    chargeMargin = nudging ? nudgeMargin : 1e6f;
    // A cube on a deck's rim drops to the floor below at a shove; a slow one, so that the charger
    // does not fly over the rim after it.
    const float restsOn = prey->position.y - 0.5f * cubeSize;
    const glm::vec2 beyond = where + pushDirection * 0.9f;
    const float floorBeyond = world.map->highestFloor(beyond, beyond);
    const bool onRim = floorBeyond > -100.0f && floorBeyond < restsOn - 0.3f;
    const float chargeSpeed = nudging ? 6.0f : (onRim ? 5.0f : topSpeed);
    const bool sameFloor = world.map->canChargeAt(self, where, restsOn);
    if (preyRoom < ledgeRoom && huntAlongLedge(seen, world, *prey))
        return;

    if (plan == Plan::charge) {
        if (distance < cubeSize + 0.2f && std::abs(prey->position.y - seen.self.position.y) < cubeSize) {
            // The hit: come to a stop, then look again.
            targetSince = clock;
            plan = Plan::backOff;
            planUntil = clock + 0.3;
            goalVelocity = glm::vec2(0.0f);
            nextTargetChoice = planUntil;
            return;
        }
        if (alignment < skill.chargeAngle - 0.35f || distance > lineUpDistance + 3.0f) {
            plan = Plan::approach;
        } else {
            // Aim where the target will be when the charge arrives.
            const float arrival = distance / chargeSpeed;
            const glm::vec2 aim = where + prey->velocity * arrival;
            goalVelocity = unit(aim - self) * chargeSpeed;
            bumpSighting = *prey;
            bumpTarget = &bumpSighting;
            return;
        }
    }

    // Line up behind the target, on the side away from the drop, going round it.
    if (alignment > skill.chargeAngle && distance < lineUpDistance + 1.0f && !sameFloor && clock >= giveUpUntil) {
        // Lined up, but a wall's side stands between: this line is no good for a while.
        givenUpDirection = pushDirection;
        giveUpUntil = clock + 3.0;
        nextTargetChoice = clock;
    }
    if (alignment > skill.chargeAngle && distance < lineUpDistance + 1.0f && sameFloor) {
        plan = Plan::charge;
        goalVelocity = unit(offset) * chargeSpeed;
        bumpSighting = *prey;
        bumpTarget = &bumpSighting;
        return;
    }
    headFor(self, where - pushDirection * lineUpDistance, topSpeed, where, world);
}

namespace {

// Whether a whole cube stands at the point on the floor `restsOn` high: no wall or deck within
// half a cube of it (the map's room counts only the drops).
bool fitsOn(const LevelMap& map, glm::vec2 point, float restsOn)
{
    const float reach = 0.5f * cubeSize + 0.05f;
    for (const glm::vec2 side : {glm::vec2(1.0f, 0.0f), glm::vec2(-1.0f, 0.0f), glm::vec2(0.0f, 1.0f), glm::vec2(0.0f, -1.0f)}) {
        if (!map.canChargeAt(point, point + side * reach, restsOn))
            return false;
    }
    return true;
}

// Where a ledge along `line` (a point on it; `outward` points off the edge) opens onto the floor:
// walking from `from` units behind the point both ways along the ledge, the first place where a
// whole cube can step from the line inwards onto the ledge's own floor (`restsOn` high) without
// meeting a wall, and a little farther so that its box clears the wall's end. `outAlong` points
// from that place along the ledge towards the point; `outDistance` is how far back the place
// lies. False when the ledge narrows first both ways.
bool findLedgeOpening(const LevelMap& map, glm::vec2 line, glm::vec2 outward, float from, float restsOn,
                      glm::vec2 self, glm::vec2& outAlong, float& outDistance)
{
    const glm::vec2 across(-outward.y, outward.x);
    float bestCost = 1e9f;
    for (float side : {1.0f, -1.0f}) {
        const glm::vec2 along = across * side;
        glm::vec2 previous = line - along * from;
        for (float s = from; s < ledgeReach; s += LevelMap::cellSize) {
            const glm::vec2 point = line - along * s;
            if (map.clearance(point.x, point.y) < -0.3f)
                break;  // the ledge is too narrow here
            if (!map.isClearWay(point, point - outward * 0.45f, -100.0f))
                break;  // a wall too close inside the line for a cube's box
            if (!map.isClearWay(previous, point, -100.0f))
                break;  // a wall across it (the ledge bent away from the line)
            previous = point;
            const glm::vec2 step = point - outward * 1.2f;
            if (map.clearance(step.x, step.y) > 0.6f && map.isClearWay(step, point, -100.0f) &&
                map.canChargeAt(step, point, restsOn) && fitsOn(map, step, restsOn)) {
                const float out = s + wallClearing;
                const glm::vec2 beyond = line - along * out;
                if (map.clearance(beyond.x, beyond.y) < -0.3f || out > ledgeReach)
                    break;
                const float cost = out + 0.3f * glm::length(step - self);
                if (cost < bestCost) {
                    bestCost = cost;
                    outAlong = along;
                    outDistance = out;
                }
                break;
            }
        }
    }
    return bestCost < 1e9f;
}

} // namespace

bool Brain::huntAlongLedge(const Glance& seen, const Surroundings& world, const CubeSighting& prey)
{
    // A target at an edge behind a wall (below a deck's rim, or in the gutter between a deck's
    // side and the edge) cannot be nudged out from the front. The only way to it is along the
    // narrow ledge at the wall's foot: the cube drives there with its box against the wall (its
    // centre a little past the edge on the narrowest ledges, where its box still rests on the
    // floor) and nudges the target off, or along the ledge, from the side.
    const LevelMap& map = *world.map;
    const glm::vec2 self = flat(seen.self.position);
    const glm::vec2 where = flat(prey.position);
    const float room = map.clearance(where.x, where.y);
    const glm::vec2 outward = room < 0.0f ? -map.towardsNearestFloor(where.x, where.y) : map.towardsNearestDrop(where.x, where.y);
    if (glm::length(outward) < 0.5f)
        return false;
    // Open from the front: floor to stand on right in front of it, and nothing higher than the
    // floor it rests on between there and the line-up (a target hanging off a deck's rim is
    // nudged from the deck; one below a wall or in a gutter too narrow for a cube is not).
    const float restsOn = prey.position.y - 0.5f * cubeSize;
    const glm::vec2 front = where - outward * 1.5f;
    if (map.clearance(front.x, front.y) > 0.6f &&
        map.highestFloor(where - outward * lineUpDistance, where) < restsOn + 0.3f)
        return false;
    // The ledge line: a little inside the target, so that the hit sends it outwards, but no
    // farther inside than a cube whose box stands against the wall: about 0.1 past the edge.
    glm::vec2 line = where - outward * std::clamp(-room - 0.12f, 0.15f, ledgeInset);
    // Only a wall beside it holds a cube on a ledge. In a gutter wider than that (between a deck's
    // side and the edge), the line moves in until the cube's box touches the wall; beside a target
    // over the floor close to a wall, it moves out until the box clears it.
    float wall = 0.05f;
    while (wall < 1.5f && map.isClearWay(line, line - outward * wall, -100.0f))
        wall += 0.05f;
    const float againstWall = 0.5f * cubeSize + 0.1f;
    if (wall < 1.5f && (wall > againstWall + 0.05f || (room >= 0.0f && wall < againstWall)))
        line -= outward * (wall - againstWall);
    glm::vec2 way(0.0f);
    float entry = 0.0f;
    if (!findLedgeOpening(map, line, outward, cubeSize + 0.25f, restsOn, self, way, entry))
        return false;
    const glm::vec2 stepOn = line - way * entry - outward * 1.2f;
    const float behind = glm::dot(where - self, way);          // how far it still has to go
    const float outside = glm::dot(self - line, outward);      // past the line, outwards
    const bool onLedge = behind > 0.5f && behind < entry + 0.8f && outside > -1.4f && outside < 0.5f &&
                         std::abs(prey.position.y - seen.self.position.y) < 0.5f &&
                         map.isClearWay(self, self - outward * outside, -100.0f);
    target = prey.cube;
    if (!onLedge) {
        plan = Plan::approach;
        headFor(self, stepOn, topSpeed, where, world);
        return true;
    }
    // Along the ledge, slowly, pulled onto the line; the pilot may take its centre just past
    // the line's own room, no farther.
    plan = Plan::ledge;
    huntingOnLedge = true;
    ledgeMargin = map.clearance(line.x, line.y) - 0.3f;
    // Onto the line first, then along it: heading along it from well inside would press the
    // cube's box against the corner of the wall it is to go behind. On the line it leans on the
    // wall a little, which holds it there.
    const float speedAlong = std::abs(outside) > 0.4f ? 0.0f : ledgeSpeed;
    goalVelocity = way * speedAlong + outward * std::clamp(-3.0f * outside - 1.0f, -2.0f, 2.0f);
    bumpSighting = prey;
    bumpTarget = &bumpSighting;
    return true;
}

bool Brain::leaveLedge(const Glance& seen, const Surroundings& world)
{
    // On a ledge (after a hunt along it, or thrown there): straight back onto the floor where
    // that is open, else along the ledge to where it opens, slowly either way.
    // Judged where it saw its cube last: its keys do not carry it through the wall.
    const LevelMap& map = *world.map;
    const glm::vec2 self = flat(seen.self.seenPosition);
    const float room = map.clearance(self.x, self.y);
    if (room > 0.1f)
        return false;
    const glm::vec2 outward = room < 0.0f ? -map.towardsNearestFloor(self.x, self.y) : map.towardsNearestDrop(self.x, self.y);
    if (glm::length(outward) < 0.5f)
        return false;
    // Open inwards for the whole of its box, not only for its centre (a ramp's low side or a
    // wall's corner beside it would catch it).
    const glm::vec2 across(-outward.y, outward.x);
    bool open = true;
    for (float side : {-0.55f, 0.0f, 0.55f}) {
        const glm::vec2 from = self + across * side;
        open = open && map.isClearWay(from, from - outward * 1.2f, -100.0f);
    }
    glm::vec2 way = -outward;
    float exit = 0.0f;
    float lean = 0.0f;
    if (!open) {
        if (!findLedgeOpening(map, self, outward, 0.0f, seen.self.seenPosition.y - 0.5f * cubeSize, self, way, exit))
            return false;
        way = -way;
        lean = 1.0f;  // on the wall, which holds it on the ledge
    }
    plan = Plan::ledge;
    ledgeMargin = room - 0.3f;
    goalVelocity = way * ledgeSpeed - outward * lean;
    bumpTarget = nullptr;
    return true;
}

void Brain::headFor(glm::vec2 self, glm::vec2 goal, float speed, glm::vec2 avoid, const Surroundings& world)
{
    // The way is found anew a few times a second, or at once when the goal has moved on.
    if (clock >= nextWayFinding || glm::length(goal - wayGoal) > 0.8f) {
        wayGoal = goal;
        waypoint = world.map->waypoint(self, goal, dare + 0.4f, avoid, 1.9f);
        nextWayFinding = clock + 0.2;
    }
    const bool last = glm::length(waypoint - wayGoal) < 0.01f;
    goalVelocity = last ? arriveAt(self, waypoint, speed) : unit(waypoint - self) * speed;
}

Steering Brain::pilot(const Glance& seen, const Surroundings& world)
{
    const LevelMap& map = *world.map;
    const glm::vec2 start = flat(seen.self.position);
    const glm::vec2 startVelocity = seen.self.velocity;
    const float height = seen.self.position.y;
    float margin = dare + (world.tumbling ? 0.5f : 0.0f);
    if (plan == Plan::charge)
        margin = std::min(margin, chargeMargin);
    if (plan == Plan::ledge)
        margin = std::min(margin, ledgeMargin);
    // Where a cube surely falls: past the edge, or past the ledge it chose to drive along.
    const float brink = std::min(0.0f, margin);

    // The traps as this player times them: its own error on each switch, drawn anew each phase.
    const std::vector<TrapSighting>& traps = *world.traps;
    trapErrors.resize(traps.size(), 0.0);
    trapPhaseSeen.resize(traps.size(), -1e9);
    double switchIn[8] = {};
    const std::size_t trapCount = std::min<std::size_t>(traps.size(), 8);
    for (std::size_t i = 0; i < trapCount; ++i) {
        if (trapPhaseSeen[i] != traps[i].phaseStart) {
            trapPhaseSeen[i] = traps[i].phaseStart;
            trapErrors[i] = normal(skill.trapMisjudgement);
        }
        // Caution: an armed trap is thought to stay armed longer, a resting one to wake sooner.
        const double expected = traps[i].secondsToSwitch(world.roundTime) + trapErrors[i];
        switchIn[i] = traps[i].armed ? expected + skill.trapCaution : expected - skill.trapCaution;
    }
    auto trapArmedAt = [&](std::size_t i, float ahead) {
        return traps[i].armed ? ahead < switchIn[i] : ahead >= switchIn[i];
    };

    // One steering tried out: held for the commit time, then braking to a stop, held on, or held
    // only until it is out of every trap that burns within the look-ahead and then braking. The
    // drops are judged on the braking run (it must always be able to stop); the traps on whichever
    // run keeps out of them better (crossing the beam quickly is as good as stopping). Holding on
    // only until clear is how a cube gets out of a wide trap on a small floor, where a push held
    // for the whole look-ahead would carry it over the edge and a short push leaves it in the fire.
    enum class Run { brake, holdOn, holdUntilClear };
    auto tryOut = [&](glm::vec2 push, Run run, float& outDropCost, float& outTrapTime, glm::vec2& outVelocity) {
        glm::vec2 position = start;
        glm::vec2 velocity = startVelocity;
        bool bumped = bumpTarget == nullptr;
        float deficit = 0.0f;
        float lowest = 1e9f;
        float trapTime = 0.0f;
        outVelocity = velocity;
        bool judged = false;  // outVelocity taken: the speed it reaches by its own steering
        bool clear = run != Run::holdUntilClear;  // out of the traps: from here on it brakes
        for (float ahead = planStep; ahead <= lookAhead + 1e-4f; ahead += planStep) {
            glm::vec2 control = push;
            if (ahead > skill.commitTime) {
                if (!judged)
                    outVelocity = velocity;
                judged = true;
                if (!clear) {
                    clear = true;
                    for (std::size_t i = 0; i < trapCount; ++i) {
                        if ((trapArmedAt(i, ahead) || trapArmedAt(i, lookAhead)) && traps[i].covers(position, height))
                            clear = false;
                    }
                }
                if (run == Run::brake || (run == Run::holdUntilClear && clear))
                    control = glm::clamp(-velocity / (pushAcceleration * planStep), glm::vec2(-1.0f), glm::vec2(1.0f));
            }
            position += velocity * planStep;
            velocity = nextVelocity(velocity, control, planStep);
            if (!bumped) {
                const glm::vec2 targetAt = flat(bumpTarget->position) + bumpTarget->velocity * ahead;
                const glm::vec2 apart = position - targetAt;
                const float distance = glm::length(apart);
                if (distance < cubeSize) {
                    // Hitting the target stops the charge: it throws the charger back.
                    bumped = true;
                    if (!judged)
                        outVelocity = velocity;
                    judged = true;
                    const glm::vec2 contact = apart / std::max(distance, 1e-3f);
                    const float into = glm::dot(velocity, contact);
                    if (into < 0.0f)
                        velocity -= 1.25f * into * contact;
                }
            }
            const float room = map.clearance(position.x, position.y);
            lowest = std::min(lowest, room);
            deficit += std::max(0.0f, margin - room) * planStep;
            for (std::size_t i = 0; i < trapCount; ++i) {
                if (trapArmedAt(i, ahead) && traps[i].covers(position, height))
                    trapTime += planStep;
            }
        }
        outDropCost = 40.0f * deficit + (lowest < brink ? 200.0f - 100.0f * (lowest - brink) : 0.0f);
        outTrapTime = trapTime;
    };

    // The candidates: the steering that would reach the goal velocity soonest, no push, and
    // every key combination (and, with fine control, the pushes between them).
    glm::vec2 ideal = glm::clamp((goalVelocity - startVelocity) / 3.0f, glm::vec2(-1.0f), glm::vec2(1.0f));
    if (skill.keysOnly)
        ideal = glm::vec2(asKey(ideal.x), asKey(ideal.y));
    glm::vec2 candidates[18];
    int count = 0;
    candidates[count++] = ideal;
    candidates[count++] = glm::vec2(0.0f);
    for (int x = -2; x <= 2; ++x) {
        for (int z = -2; z <= 2; ++z) {
            const bool whole = (x % 2 == 0) && (z % 2 == 0);
            const bool edge = std::abs(x) == 2 || std::abs(z) == 2;
            if (!edge || (skill.keysOnly && !whole) || (x == 0 && z == 0))
                continue;
            candidates[count++] = glm::vec2(x, z) * 0.5f;
        }
    }

    float bestCost = 1e9f;
    glm::vec2 best(0.0f);
    for (int i = 0; i < count; ++i) {
        float dropCost = 0.0f;
        float trapTime = 0.0f;
        glm::vec2 velocity;
        tryOut(candidates[i], Run::brake, dropCost, trapTime, velocity);
        for (Run other : {Run::holdOn, Run::holdUntilClear}) {
            if (trapTime <= 0.0f)
                break;
            float otherDropCost = 0.0f;
            float otherTrapTime = 0.0f;
            glm::vec2 otherVelocity;
            tryOut(candidates[i], other, otherDropCost, otherTrapTime, otherVelocity);
            if (otherTrapTime < trapTime && otherDropCost <= dropCost + 1.0f)
                trapTime = otherTrapTime;
        }
        const float goalCost = 4.0f * glm::length(velocity - goalVelocity) / topSpeed;
        const float cost = dropCost + 60.0f * trapTime + goalCost + (i == 0 ? -0.05f : 0.0f);
        if (cost < bestCost) {
            bestCost = cost;
            best = candidates[i];
        }
    }
    return steeringOf(best);
}

Steering Brain::addWobble(Steering steering, double frameTime)
{
    // A slowly wandering error on both axes, the shake of a hand on the keys.
    const float dt = static_cast<float>(frameTime);
    constexpr float settle = 0.3f;  // seconds the wobble takes to wander off
    const float kick = skill.steeringNoise * std::sqrt(2.0f * dt / settle);
    wobble += -wobble * (dt / settle) + glm::vec2(normal(kick), normal(kick));
    glm::vec2 push = glm::vec2(steering.x, steering.z) + wobble;
    if (skill.keysOnly)
        push = glm::vec2(asKey(push.x), asKey(push.y));
    return steeringOf(push);
}
