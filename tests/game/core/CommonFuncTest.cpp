/*
 * Checks the angle helpers that the weapon code steers by: headings on the ground are measured
 * from +z toward +x.
 */
#include <gtest/gtest.h>

#include "game/core/CommonFunc.h"

TEST(CommonFuncTest, DegreeFolding) {
    struct Case {
        float in, out;
    };
    // Folding keeps both ends of the range and the sign of the turn: 540 becomes 180 but -540
    // becomes -180. The result can be negative.
    for (Case c : {Case{540, 180}, Case{-190, 170}, Case{181, -179}, Case{-180, -180}, Case{180, 180},
                   Case{725, 5}, Case{-540, -180}, Case{0, 0}})
        EXPECT_FLOAT_EQ(CommonFunc::GetDegreeAbs(c.in), c.out) << c.in;
}

TEST(CommonFuncTest, GroundHeadingsIgnoreHeight) {
    EXPECT_FLOAT_EQ(CommonFunc::GetDegree(engine::Vec3(1, 0, 0)), 90);
    EXPECT_FLOAT_EQ(CommonFunc::GetDegree(engine::Vec3(0, 0, 1)), 0);
    EXPECT_FLOAT_EQ(CommonFunc::GetDegree(engine::Vec3(-1, 0, 0)), -90);
    EXPECT_FLOAT_EQ(CommonFunc::GetDegree(engine::Vec3(1, 25, 0)), 90);
    EXPECT_NEAR(CommonFunc::GetDegree(engine::Vec3(1, 0, 1)), 45, 1e-5);
    // The two-point form measures in the x/y plane.
    EXPECT_NEAR(CommonFunc::GetDegree(engine::Vec3(1, 1, 0), engine::Vec3(0, 0, 0)), 45, 1e-5);
    // The angle is that of the first point seen from the second: (0, 0) minus (0, 1) points down,
    // so -90.
    EXPECT_NEAR(CommonFunc::GetDegree(engine::Vec3(0, 0, 0), engine::Vec3(0, 1, 0)), -90, 1e-5);
}

TEST(CommonFuncTest, VectorFromDegreeIsTheInverseOfGetDegree) {
    for (float d : {-170.0f, -90.0f, 0.0f, 33.0f, 90.0f, 179.0f}) {
        engine::Vec3 v = CommonFunc::GetVectorFromDegree(d);
        EXPECT_NEAR(glm::length(v), 1, 1e-6);
        EXPECT_FLOAT_EQ(v.y, 0);
        EXPECT_NEAR(CommonFunc::GetDegree(v), d, 1e-4);
    }
}
