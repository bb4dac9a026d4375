#pragma once
#include "engine/core/Math.h"

// Angle helpers on the ground plane (x/z, y up, heading 0 along +z); all in degrees.
class CommonFunc {
public:
    // Heading of V projected onto the ground: +z 0, +x 90, -x -90; range -180..180.
    static float GetDegree(const engine::Vec3& v);
    // Angle of FIRST - SECOND in the x/y plane: atan2(dy, dx).
    static float GetDegree(const engine::Vec3& first, const engine::Vec3& second);
    // Unit ground vector for a heading: (sin, 0, cos).
    static engine::Vec3 GetVectorFromDegree(float degree);
    // The angle folded into -180..180 (180 and -180 stay as they are).
    static float GetDegreeAbs(float degree);
};
