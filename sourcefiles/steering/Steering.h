// One cube's steering for one frame: the single value through which keys, controllers, computer
// players and replays steer a cube. The cube reads only this; it never knows who filled it.
#pragma once

// How hard the cube is pushed along each horizontal axis of the level this frame. Each axis lies
// in [-1, 1]: 1 is the full push of a held key, so no source can steer harder than a person.
struct Steering {
    float x = 0.0f;  // -1 towards -x (left) .. +1 towards +x (right)
    float z = 0.0f;  // -1 towards -z (forward) .. +1 towards +z (back)

    bool operator==(const Steering& other) const { return x == other.x && z == other.z; }
    bool operator!=(const Steering& other) const { return !(*this == other); }
};
