/*
 * Carries out the row-vector matrix and quaternion arithmetic and two time-stepped followers.
 * Products finish their sums in local storage before writing, so a matrix can be its own operand,
 * and the rotation builders rely on that. The angle readers assume the yaw, pitch, roll order that
 * setRotationDegrees() composes. Operations on the 3x3 part leave the translation alone, while
 * those that begin with setIdentity() clear it. The followers keep state from one call to the
 * next.
 */
#include "Core/Math/Matrix.h"

#include <cmath>

namespace math {

namespace {

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

bool isTiny(float v) { return std::fabs(v) < kEpsilon; }

// 3x3 product of rotation parts: out = a * b (out may alias a or b).
void rotationProduct(const float* a, const float* b, float* out)
{
    // rotateZ() passes m as both a and out, so writing straight to out would destroy rows that
    // later sums still read. Elements outside the 3x3 part of out are not touched.
    float t[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            t[3 * i + j] = a[4 * i] * b[j] + a[4 * i + 1] * b[4 + j] + a[4 * i + 2] * b[8 + j];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[4 * i + j] = t[3 * i + j];
}

void setRotationPart(Mat4& m, const float (&r)[9])
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m.m[4 * i + j] = r[3 * i + j];
}

} // namespace

// ---------------------------------------------------------------- Mat4

Mat4::Mat4() { setIdentity(); }

const Mat4& Mat4::identity()
{
    static const Mat4 value;
    return value;
}

const Mat4& Mat4::zero()
{
    static const Mat4 value = [] {
        Mat4 z;
        for (float& e : z.m)
            e = 0.0f;
        return z;
    }();
    return value;
}

void Mat4::setIdentity()
{
    for (int i = 0; i < 16; ++i)
        m[i] = kIdentity[i];
}

void Mat4::setRows(const Vec4& row0, const Vec4& row1, const Vec4& row2, const Vec4& row3)
{
    const Vec4* rows[4] = {&row0, &row1, &row2, &row3};
    for (int i = 0; i < 4; ++i) {
        m[4 * i] = rows[i]->x;
        m[4 * i + 1] = rows[i]->y;
        m[4 * i + 2] = rows[i]->z;
        m[4 * i + 3] = rows[i]->w;
    }
}

void Mat4::multiply(const Mat4& a, const Mat4& b)
{
    float t[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            t[4 * i + j] = a.m[4 * i] * b.m[j] + a.m[4 * i + 1] * b.m[4 + j] + a.m[4 * i + 2] * b.m[8 + j] +
                           a.m[4 * i + 3] * b.m[12 + j];
    for (int i = 0; i < 16; ++i)
        m[i] = t[i];
}

void Mat4::multiplyAffine(const Mat4& a, const Mat4& b)
{
    float t[16];
    // The fourth columns of a and b are taken to be 0, 0, 0, 1 and are never read.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            t[4 * i + j] = a.m[4 * i] * b.m[j] + a.m[4 * i + 1] * b.m[4 + j] + a.m[4 * i + 2] * b.m[8 + j];
        t[4 * i + 3] = 0.0f;
    }
    // a's translation goes through b's rotation, then b's translation is added.
    for (int j = 0; j < 3; ++j)
        t[12 + j] = a.m[12] * b.m[j] + a.m[13] * b.m[4 + j] + a.m[14] * b.m[8 + j] + b.m[12 + j];
    t[15] = 1.0f;
    for (int i = 0; i < 16; ++i)
        m[i] = t[i];
}

void Mat4::multiplyRotation(const Mat4& a, const Mat4& b) { rotationProduct(a.m, b.m, m); }

void Mat4::setTranspose(const Mat4& a)
{
    float t[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            t[4 * j + i] = a.m[4 * i + j];
    for (int i = 0; i < 16; ++i)
        m[i] = t[i];
}

void Mat4::setInverseOrthonormal(const Mat4& a)
{
    // The copy lets a be this matrix itself, since the loops overwrite m while still reading
    // source rows.
    const Mat4 src(a);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m[4 * i + j] = src.m[4 * j + i];
        m[4 * i + 3] = 0.0f;
    }
    // Undoing p * R + t needs -t times the transposed R, that is, minus the dot product of t with
    // each source row. With an identity rotation, (1, 2, 3) becomes (-1, -2, -3).
    for (int i = 0; i < 3; ++i)
        m[12 + i] = -(src.m[12] * src.m[4 * i] + src.m[13] * src.m[4 * i + 1] + src.m[14] * src.m[4 * i + 2]);
    m[15] = 1.0f;
}

void Mat4::scale(const Vec3& s)
{
    // Row 3 is scaled too, so the scaling acts after the matrix: translation (1, 2, 3) with s =
    // (2, 2, 2) becomes (2, 4, 6).
    for (int i = 0; i < 4; ++i) {
        m[4 * i] *= s.x;
        m[4 * i + 1] *= s.y;
        m[4 * i + 2] *= s.z;
    }
}

void Mat4::rotateVector(const Vec3& v, Vec3& out) const
{
    // The temporary is complete before out is assigned, so v and out may be one vector, as in
    // rotateVectorInPlace().
    out = Vec3(v.x * m[0] + v.y * m[4] + v.z * m[8], v.x * m[1] + v.y * m[5] + v.z * m[9],
               v.x * m[2] + v.y * m[6] + v.z * m[10]);
}

void Mat4::rotateVectorInPlace(Vec3& v) const { rotateVector(v, v); }

void Mat4::transformPoint(const Vec3& p, Vec3& out) const
{
    out = Vec3(p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
               p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]);
}

void Mat4::setRotationX(float degrees)
{
    const float a = degrees * kDegToRad;
    const float c = std::cos(a);
    const float s = std::sin(a);
    setIdentity();
    m[5] = c;
    m[6] = s;
    m[9] = -s;
    m[10] = c;
}

void Mat4::setRotationY(float degrees)
{
    const float a = degrees * kDegToRad;
    const float c = std::cos(a);
    const float s = std::sin(a);
    setIdentity();
    m[0] = c;
    m[2] = -s;
    m[8] = s;
    m[10] = c;
}

// 90 degrees sends (1, 0, 0) to (0, -1, 0). setRotationDegrees() uses the same sign layout for
// yaw, so the two must change together.
void Mat4::setRotationZ(float degrees)
{
    const float a = degrees * kDegToRad;
    const float c = std::cos(a);
    const float s = std::sin(a);
    setIdentity();
    m[0] = c;
    m[1] = -s;
    m[4] = s;
    m[5] = c;
}

void Mat4::rotateZ(float degrees)
{
    Mat4 z;
    z.setRotationZ(degrees);
    rotationProduct(m, z.m, m);
}

void Mat4::setRotationDegrees(float yaw, float pitch, float roll)
{
    float r[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    bool any = false;
    // The first non-zero angle is copied and later ones multiply on the right, so yaw acts first,
    // then pitch, then roll. Zero angles are skipped and add no rounding.
    auto apply = [&](const float (&f)[9]) {
        if (!any) {
            for (int i = 0; i < 9; ++i)
                r[i] = f[i];
            any = true;
            return;
        }
        float t[9];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                t[3 * i + j] = r[3 * i] * f[j] + r[3 * i + 1] * f[3 + j] + r[3 * i + 2] * f[6 + j];
        for (int i = 0; i < 9; ++i)
            r[i] = t[i];
    };
    if (yaw != 0.0f) {
        const float a = yaw * kDegToRad;
        const float c = std::cos(a), s = std::sin(a);
        const float y[9] = {c, -s, 0, s, c, 0, 0, 0, 1};
        apply(y);
    }
    // This is the 3x3 part of setRotationX(-pitch); the roll step is likewise that of
    // setRotationY(-roll).
    if (pitch != 0.0f) {
        const float a = pitch * kDegToRad;
        const float c = std::cos(a), s = std::sin(a);
        const float p[9] = {1, 0, 0, 0, c, -s, 0, s, c};
        apply(p);
    }
    if (roll != 0.0f) {
        const float a = roll * kDegToRad;
        const float c = std::cos(a), s = std::sin(a);
        const float q[9] = {c, 0, s, 0, 1, 0, -s, 0, c};
        apply(q);
    }
    setRotationPart(*this, r);
}

void Mat4::getYawPitchRoll(float& yaw, float& pitch, float& roll) const
{
    // With both arguments near zero, atan2 would turn rounding noise into an angle, so the pair
    // counts as 0 degrees.
    auto angle = [](float y, float x) {
        if (isTiny(y) && isTiny(x))
            return 0.0f;
        return std::atan2(y, x) * kRadToDeg;
    };
    // Row 2 of the composed rotation is (-cos p * sin r, sin p, cos p * cos r) for pitch p and
    // roll r, so element (2, 1) alone gives the pitch.
    const float r21 = r(2, 1);
    if (r21 >= 1.0f) {
        // With cos p at 0, yaw and roll turn about the same line and only their sum can be read:
        // yaw 30 and roll 20 come back as yaw 50, roll 0. At pitch -90 only the difference is
        // left, here yaw 10.
        yaw = angle(r(0, 2), r(0, 0));
        pitch = 90.0f;
        roll = 0.0f;
    } else if (r21 > -1.0f) {
        yaw = angle(-r(0, 1), r(1, 1));
        pitch = std::asin(clampFloat(r21, -1.0f, 1.0f)) * kRadToDeg;
        roll = angle(-r(2, 0), r(2, 2));
    } else {
        yaw = -angle(r(0, 2), r(0, 0));
        pitch = -90.0f;
        roll = 0.0f;
    }
}

namespace {

// An angle as saved text holds it: a half turn is 180, never -180 (nor a
// value that prints as -180, or a rounding past 180), and zero is never
// negative. The same rotation then always gives the same text, so angles
// written from a matrix read back to what was written.
float matrixCanonicalDegrees(float degrees)
{
    // -179.9997 becomes 180, while -179.9 passes unchanged.
    if (degrees <= -179.9995f || degrees > 180.0f)
        return 180.0f;
    return degrees == 0.0f ? 0.0f : degrees;
}

} // namespace

void Mat4::getRotation(Vec3& out) const
{
    float yaw, pitch, roll;
    getYawPitchRoll(yaw, pitch, roll);
    // Negating can turn 180 into -180 and 0 into -0, so the canonical step has to come after the
    // sign change.
    out = Vec3(matrixCanonicalDegrees(-roll), matrixCanonicalDegrees(-pitch), matrixCanonicalDegrees(-yaw));
}

int Mat4::setRotationAboutAxis(const Vec3& axis, float degrees)
{
    const bool nearZ = std::fabs(axis.x) < 0.1f && std::fabs(axis.y) < 0.1f;
    Vec3 a = axis;
    // The helper must not be parallel to the axis, or the cross product in makeOrthonormalBasis()
    // vanishes; for (0, 0, 1) the Y axis is used instead of Z.
    Vec3 up = nearZ ? Vec3(0.0f, 1.0f, 0.0f) : Vec3(0.0f, 0.0f, 1.0f);
    Vec3 c;
    if (c.makeOrthonormalBasis(a, up) != kOk) {
        // No direction to turn about: no rotation rather than a collapsed basis.
        setIdentity();
        return kErrDegenerateBasis;
    }
    // The axis becomes row 2, the Z direction of this basis. The transposed basis, the turn and
    // the basis, in that order, carry a vector into the frame, turn it about Z and carry it back,
    // so the axis itself stays fixed.
    Mat4 basis;
    basis.setRow(0, c);
    basis.setRow(1, up);
    basis.setRow(2, a);
    Mat4 turned;
    turned.setInverseOrthonormal(basis);
    turned.rotateZ(degrees);
    multiplyAffine(turned, basis);
    return kOk;
}

int Mat4::makeRotation(const Vec3& axis, float degrees)
{
    // The negated comparison makes a NaN angle count as no turn as well.
    if (!(std::fabs(degrees) > kEpsilon))
        return kOk;
    Mat4 about;
    const int result = about.setRotationAboutAxis(axis, degrees);
    if (result != kOk)
        return result;
    // Multiplying on the right makes the new turn act after the rotation already held.
    rotationProduct(m, about.m, m);
    return kOk;
}

int Mat4::setLookAt(const Vec3& eye, const Vec3& target, const Vec3& up)
{
    setIdentity();
    Vec3 d = target - eye;
    if (d.length() < kEpsilon)
        return kErrDegenerateBasis;
    if (d.normalize() != kOk) {
        setIdentity();
        return kErrDegenerateBasis;
    }
    // A failure from here on leaves row 2 pointing at the target, rows 0 and 1 as identity rows
    // and the translation 0, because eye is stored only on success.
    setRow(2, d);
    const float du = Vec3::dot(d, up);
    if (std::fabs(du - 1.0f) <= kEpsilon || std::fabs(du + 1.0f) <= kEpsilon)
        return kErrDegenerateBasis;
    Vec3 side = Vec3::cross(up, d);
    if (side.normalize() != kOk) // up of zero length, or parallel without being unit
        return kErrDegenerateBasis;
    // Rebuilding the up row from d and side makes it perpendicular to both, so the given up may be
    // tilted toward or away from the view direction.
    Vec3 upward = Vec3::cross(d, side);
    upward.normalize();
    setRow(0, side);
    setRow(1, upward);
    setTranslation(eye);
    return kOk;
}

const Mat4& Mat4::makeBasis(const Vec3& position, const Vec3& forward, const Vec3& up)
{
    static Mat4 shared;
    shared.setIdentity();
    // forward and up are expected at unit length, so that the dot product is the cosine of their
    // angle. Too close to parallel, they give no side vector and the identity rows stay. Unlike in
    // setLookAt(), forward goes into row 1.
    if (!(std::fabs(Vec3::dot(forward, up)) > 0.9999f)) {
        Vec3 f = forward;
        f.normalize();
        Vec3 s = Vec3::cross(up, forward);
        s.normalize();
        shared.setRow(0, s);
        shared.setRow(1, f);
        shared.setRow(2, Vec3::cross(s, forward));
    }
    shared.setTranslation(position);
    return shared;
}

// ---------------------------------------------------------------- Vec3 basis

int Vec3::makeOrthonormalBasis(Vec3& a, Vec3& b)
{
    // Both arguments are rewritten in place, even when the call fails.
    const int ra = a.normalize();
    const int rb = b.normalize();
    if (ra != kOk || rb != kOk)
        return kErrDegenerateBasis;
    // a keeps its direction and b only fixes the plane: a = (0, 0, 1) with b = (0, 1, 1) ends with
    // b = (0, 1, 0).
    Vec3 c = cross(a, b);
    if (c.normalize() != kOk)
        return kErrDegenerateBasis;
    *this = c;
    b = cross(c, a);
    b.normalize();
    a = cross(b, c);
    if (a.normalize() != kOk)
        return kErrDegenerateBasis;
    a.zeroSmallComponents(kEpsilon);
    b.zeroSmallComponents(kEpsilon);
    zeroSmallComponents(kEpsilon);
    return kOk;
}

// ---------------------------------------------------------------- Quat

void Quat::fromMatrix(const Mat4& mat)
{
    const float t = mat.r(0, 0) + mat.r(1, 1) + mat.r(2, 2);
    float q[4]; // x, y, z, w
    // For a rotation, a positive trace means w is above 1/2, so dividing by it loses little
    // precision; f is 1 / (4w).
    if (t > 0.0f) {
        const float s = std::sqrt(t + 1.0f);
        q[3] = s / 2.0f;
        const float f = 0.5f / s;
        q[0] = (mat.r(2, 1) - mat.r(1, 2)) * f;
        q[1] = (mat.r(0, 2) - mat.r(2, 0)) * f;
        q[2] = (mat.r(1, 0) - mat.r(0, 1)) * f;
    } else {
        static constexpr int kNext[3] = {1, 2, 0};
        // w may be near 0 here, so the largest diagonal element selects the largest of x, y and z
        // to divide by. A half turn about X has diagonal (1, -1, -1) and trace -1: i = 0, s = 2, x
        // = 1 and the rest 0.
        int i = mat.r(1, 1) > mat.r(0, 0) ? 1 : 0;
        if (mat.r(2, 2) > mat.r(i, i))
            i = 2;
        const int j = kNext[i];
        const int k = kNext[j];
        float s = std::sqrt(mat.r(i, i) - (mat.r(k, k) + mat.r(j, j)) + 1.0f);
        q[i] = s / 2.0f;
        if (std::fabs(s) > 2.3841858e-7f)
            s = 0.5f / s;
        q[3] = s * (mat.r(k, j) - mat.r(j, k));
        q[j] = s * (mat.r(i, j) + mat.r(j, i));
        q[k] = s * (mat.r(i, k) + mat.r(k, i));
    }
    x = q[0];
    y = q[1];
    z = q[2];
    w = q[3];
    normalize();
}

void Quat::toMatrix(Mat4& mat) const
{
    const float n = x * x + y * y + z * z + w * w;
    mat.setIdentity();
    if (!(n >= kEpsilon) || !std::isfinite(n))
        return; // no rotation can be read from a (near) zero quaternion
    // Dividing by the squared length lets a quaternion of another length give a proper rotation:
    // (0, 0, 2, 2) has n = 8 and s = 0.25, the same matrix as setRotationZ(90).
    const float s = 2.0f / n;
    mat.m[0] = 1.0f - s * (y * y + z * z);
    mat.m[1] = s * (x * y - w * z);
    mat.m[2] = s * (x * z + w * y);
    mat.m[4] = s * (x * y + w * z);
    mat.m[5] = 1.0f - s * (x * x + z * z);
    mat.m[6] = s * (y * z - w * x);
    mat.m[8] = s * (x * z - w * y);
    mat.m[9] = s * (y * z + w * x);
    mat.m[10] = 1.0f - s * (x * x + y * y);
}

void Quat::slerp(const Quat& a, const Quat& b, float t)
{
    const float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // b and -b are the same rotation, so a negative dot product flips b's weight and the blend
    // takes the shorter way round.
    const float sb = d < 0.0f ? -1.0f : 1.0f;
    const float c = std::fabs(d);
    float wa, wb;
    // As the inputs meet, sin(theta) goes to 0; linear weights avoid dividing by it.
    if (1.0f - c > 1e-6f) {
        const float theta = std::acos(clampFloat(c, -1.0f, 1.0f));
        const float st = std::sin(theta);
        wa = std::sin((1.0f - t) * theta) / st;
        wb = std::sin(t * theta) / st;
    } else {
        wa = 1.0f - t;
        wb = t;
    }
    wb *= sb;
    const Quat r(wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w);
    *this = r;
}

void Quat::nlerp(const Quat& a, const Quat& b, float t)
{
    const float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    const float wa = 1.0f - t;
    // Same sign rule as slerp(): t = 0.25 with a negative dot product gives weights 0.75 and
    // -0.25.
    const float wb = d < 0.0f ? -t : t;
    const Quat r(wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w);
    *this = r;
}

// ---------------------------------------------------------------- smoothing

float SmoothDamp::smoothDamp(float current, float target, float smoothTime, float dt)
{
    if (!(smoothTime > 0.0f)) {
        // An infinitely stiff spring: at the target at once.
        velocity = 0.0f;
        return target;
    }
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // k approximates exp(-x). From rest at 0 toward 10, with smoothTime 1 and dt 0.5, x is 1, k
    // about 0.368, the result about 2.63 and the new velocity about 7.37.
    const float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    if (std::fabs(change) < 0.0001f)
        change = 0.0f;
    const float temp = (velocity + omega * change) * dt;
    float v = (velocity - omega * temp) * k;
    if (std::fabs(v) < 0.0001f)
        v = 0.0f;
    const float result = target + (change + temp) * k;
    if (!std::isfinite(v) || !std::isfinite(result)) {
        // A smoothing time so short that the spring's terms overflow: the
        // limit of the spring is the target at rest.
        velocity = 0.0f;
        return target;
    }
    velocity = v;
    return result;
}

void ValueFollower::update(float dt)
{
    if (followed == nullptr)
        return;
    const float diff = *followed - current;
    if (std::fabs(diff) < 0.00001f)
        return;
    const float target = *followed;
    // The step is a share of the remaining gap: rate 2 and dt 0.1 move 0 toward 10 by 2, then by
    // 1.6. A share above 1, from a long dt, is cut to the gap.
    float step = diff * (dt * rate);
    if (diff > 0.0f && step > diff)
        step = diff;
    else if (diff < 0.0f && step < diff)
        step = diff;
    current += step;
    // The sum may round past the target by an ulp; it never passes it.
    if ((diff > 0.0f && current > target) || (diff < 0.0f && current < target))
        current = target;
    // Snaps to 0 only if that does not pass the target: a value rising toward -0.00005 is left
    // alone.
    if (std::fabs(current) < 0.0001f && (diff > 0.0f ? target >= 0.0f : target <= 0.0f))
        current = 0.0f;
}

} // namespace math
