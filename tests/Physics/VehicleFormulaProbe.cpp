// Reads one computation per line ("name arg ..."), answers its result on one
// line. The Python model of the vehicle part and tyre formulas drives it.

#include "Physics/TyreGrip.h"
#include "Physics/VehiclePartForces.h"

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Turns a line of text into one call of a physics formula and prints the result as a line of
// numbers. The main loop splits each line into a name and floats, and answer() picks the formula
// by that name together with an exact argument count. Arguments are matched purely by position,
// with vec() taking three neighbouring floats as a vector, so the caller must send them in the
// order used here. Nothing is kept between lines, so requests can come in any order.
math::Vec3 vec(const std::vector<float>& a, size_t i)
{
    return math::Vec3(a[i], a[i + 1], a[i + 2]);
}

void put(std::initializer_list<float> values)
{
    const char* sep = "";
    for (float v : values) {
        // Nine significant digits are enough to restore a 32-bit float exactly, so the reader
        // loses no precision to the text form.
        std::printf("%s%.9g", sep, static_cast<double>(v));
        sep = " ";
    }
    std::printf("\n");
}

void put(const math::Vec3& v)
{
    put({v.x, v.y, v.z});
}

bool answer(const std::string& name, const std::vector<float>& a)
{
    using namespace physics;
    // The exact count is what keeps the fixed indices below within the vector; a known name with
    // the wrong count falls through to the error reply.
    auto need = [&](size_t n) { return a.size() == n; };
    if (name == "spring" && need(9)) {
        put(springForce(vec(a, 0), vec(a, 3), a[6], a[7], a[8]));
    } else if (name == "wrap" && need(1)) {
        put({wrapWheelAngle(a[0])});
    } else if (name == "advance" && need(4)) {
        put({advanceWheelAngle(a[0], a[1], a[2], a[3])});
    } else if (name == "float" && need(12)) {
        FloatInput in;
        in.partHeight = a[0];
        in.waterHeight = a[1];
        in.hullHeight = a[2];
        in.levelOffset = a[3];
        in.depthOffset = a[4];
        in.floatMaxLift = a[5];
        in.floatMinLift = a[6];
        in.gravity = a[7];
        in.drag = a[8];
        in.area = a[9];
        in.mass = a[10];
        in.verticalVelocity = a[11];
        const FloatResult r = floatForce(in);
        put({r.submerged ? 1.0f : 0.0f, r.immersion, r.liftShare, r.lift, r.damping, r.force});
    } else if (name == "winglift" && need(7)) {
        put({wingLift(vec(a, 0), vec(a, 3), a[6])});
    } else if (name == "wingheight" && need(4)) {
        put({wingLiftAtHeight(a[0], a[1], a[2], a[3] != 0.0f)});
    } else if (name == "wingreg" && need(3)) {
        put({wingRegulation(a[0], a[1], a[2])});
    } else if (name == "clamp" && need(4)) {
        const ClampedVector c = clampLength(vec(a, 0), a[3]);
        put({c.v.x, c.v.y, c.v.z, c.clamped ? 1.0f : 0.0f});
    } else if (name == "friction" && need(7)) {
        const FrictionLimits limits =
            a[0] != 0.0f ? driveFrictionLimits(a[1], a[2]) : classicFrictionLimits(a[1], a[2]);
        // Starts from the seventh argument and is printed after the call, so the reply carries the
        // state that limitFriction leaves.
        bool sticking = a[6] != 0.0f;
        const math::Vec3 v = limitFriction(vec(a, 3), limits, sticking);
        put({v.x, v.y, v.z, sticking ? 1.0f : 0.0f});
    } else if (name == "curve" && need(3)) {
        put({gripCurve(a[0], a[1], a[2])});
    } else if (name == "spin" && need(5)) {
        put({updateSpin(a[0], a[1], a[2], a[3], a[4])});
    } else if (name == "drive" && need(4)) {
        put(driveVelocity(vec(a, 0), a[3]));
    } else if (name == "skid" && need(3)) {
        put({driveWheelSkid(a[0], a[1], a[2])});
    } else if (name == "tyre" && need(26)) {
        // The first twelve floats are four vectors, a[12] is a plain number, a[13] and a[14] are
        // flags, and the curve settings fill a[15] to a[25].
        TyreCurves c;
        c.longFrictionMod = a[15];
        c.longDriveFrictionMod = a[16];
        c.longPeakAt = a[17];
        c.longMinDynamicFriction = a[18];
        c.longScale = a[19];
        c.latFrictionMod = a[20];
        c.latDriveFrictionMod = a[21];
        c.latPeakAt = a[22];
        c.latMinDynamicFriction = a[23];
        c.latScale = a[24];
        c.latBrakeMod = a[25];
        put(tyreForce(vec(a, 0), vec(a, 3), vec(a, 6), vec(a, 9), a[12], a[13] != 0.0f, a[14] != 0.0f, c));
    } else if (name == "feedback" && need(5)) {
        const WheelFeedback f = wheelFeedback(a[0], a[1], a[2], a[3], static_cast<int>(a[4]));
        put({f.spin, f.rpm});
    } else {
        return false;
    }
    return true;
}

} // namespace

int main()
{
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string name;
        in >> name;
        std::vector<float> args;
        std::string word;
        // Words go through strtof because stream extraction would not accept "nan" or "inf". A
        // word that is no number becomes 0 and still counts as an argument.
        while (in >> word)
            args.push_back(std::strtof(word.c_str(), nullptr));
        if (!answer(name, args)) {
            std::printf("error\n");
        }
        // Output to a pipe is buffered in blocks, so without the flush a caller waiting for this
        // reply before sending more would hang.
        std::fflush(stdout);
    }
    return 0;
}
