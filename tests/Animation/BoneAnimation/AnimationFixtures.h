#pragma once
// The skeleton and bone animation files the animation tests read: written
// once per test process by make_animation_fixtures.py into the work folder
// (see FileTestSupport.h), and the two-bone limb problems of
// two_bone_ik_cases.py.

#include "FileTestSupport.h"
#include "Core/Math/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace anim::test {

// The fixture folder relative to the work folder, ending in '/'.
inline const std::string& animationFixtures()
{
    static const std::string folder = [] {
        const std::string name = "animations";
        const std::string script = std::string(QV_SOURCE_ROOT) + "/tests/Animation/BoneAnimation/make_animation_fixtures.py";
        if (!iotest::run("/usr/bin/python3 '" + script + "' '" + iotest::workFolder() + "/" + name + "'"))
            ADD_FAILURE() << "could not write the animation fixtures";
        return name + "/";
    }();
    return folder;
}

// The file of limb problems with numpy's answers.
inline const std::string& ikCases()
{
    static const std::string file = [] {
        const std::string name = iotest::workFolder() + "/ik-cases.txt";
        const std::string script = std::string(QV_SOURCE_ROOT) + "/tests/Animation/BoneAnimation/two_bone_ik_cases.py";
        if (!iotest::run("/usr/bin/python3 '" + script + "' '" + name + "'"))
            ADD_FAILURE() << "could not write the IK cases";
        return name;
    }();
    return file;
}

inline void expectNear(const math::Vec3& a, const math::Vec3& b, const std::string& what, float tolerance = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

inline void expectSame(const math::Mat4& a, const math::Mat4& b, const std::string& what, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], tolerance) << what << " element " << i;
}

inline bool sameRotation(const math::Mat4& a, const math::Mat4& b, float tolerance = 1e-5f)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (std::fabs(a.r(r, c) - b.r(r, c)) > tolerance)
                return false;
    return true;
}

} // namespace anim::test
