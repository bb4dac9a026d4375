/*
 * Converts between ground directions and headings in degrees, taking x as the sine part and z as
 * the cosine part.
 */
#include "game/core/CommonFunc.h"

#include <cmath>

float CommonFunc::GetDegree(const engine::Vec3& v) {
    return glm::degrees(std::atan2(v.x, v.z));
}

float CommonFunc::GetDegree(const engine::Vec3& first, const engine::Vec3& second) {
    engine::Vec3 d = first - second;
    return glm::degrees(std::atan2(d.y, d.x));
}

engine::Vec3 CommonFunc::GetVectorFromDegree(float degree) {
    float r = glm::radians(degree);
    return glm::normalize(engine::Vec3(std::sin(r), 0.0f, std::cos(r)));
}

float CommonFunc::GetDegreeAbs(float degree) {
    // fmod keeps the sign: 270 ends as -90, -270 as 90, and 540 as 180.
    float r = std::fmod(degree, 360.0f);
    if (r > 180.0f) return r - 360.0f;
    if (r < -180.0f) return r + 360.0f;
    return r;
}
