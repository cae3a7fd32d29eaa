// The constraint solvers of a ragdoll step: position-based projections that
// move particles directly, weighted by their inverse masses.

#include "Animation/BoneAnimation/RagDoll.h"
#include "Animation/BoneAnimation/RagDollSettings.h"

#include <cmath>

namespace anim {

using math::Vec3;

namespace {

// Pairs closer than this have no direction and are left alone.
constexpr float kMinDistance = 0.0001f;
// A joint whose outer particles are this far apart is pulled back whatever
// its limit.
constexpr float kFarApart = 9999.0f;

struct Solver {
    std::vector<RagDollParticle>& p;
    bool linked;

    RagDollParticle& at(int i) { return p[static_cast<std::size_t>(i)]; }
    bool valid(int i) const { return i >= 0 && static_cast<std::size_t>(i) < p.size(); }
    bool held(int i) { return linked && at(i).networked; }
    float invMass(int i) { return 1.0f / at(i).mass; }
    void move(int i, const Vec3& delta)
    {
        if (!held(i))
            at(i).position += delta;
    }

    // Moves i toward j (k > 0) by its share along v = Pj - Pi style vectors:
    // Pi += invMi * k * v, Pj -= invMj * k * v. The caller computes k.
    void pull(int i, int j, float k, const Vec3& v)
    {
        move(i, v * (invMass(i) * k));
        move(j, v * -(invMass(j) * k));
    }

    // Brings |Pb - Pa| to length; false when the pair had no direction.
    bool toLength(int a, int b, float length)
    {
        const Vec3 v = at(b).position - at(a).position;
        const float d = v.length();
        if (d <= kMinDistance)
            return false;
        const float k = (d - length) / (d * (invMass(a) + invMass(b)));
        pull(a, b, k, v);
        return true;
    }
};

} // namespace

void RagDoll::solveDistanceConstraints()
{
    Solver s{m_particles, m_linked};
    for (const RagDollDistanceConstraint& c : m_definition.distanceConstraints) {
        if (!s.valid(c.a) || !s.valid(c.b) || (s.held(c.a) && s.held(c.b)))
            continue;
        s.toLength(c.a, c.b, c.rest);
    }
}

void RagDoll::solveMinDistanceConstraints()
{
    Solver s{m_particles, m_linked};
    for (const RagDollMinDistanceConstraint& c : m_definition.minDistanceConstraints) {
        if (!s.valid(c.a) || !s.valid(c.b) || (s.held(c.a) && s.held(c.b)))
            continue;
        if ((s.at(c.b).position - s.at(c.a).position).length() < c.value)
            s.toLength(c.a, c.b, c.value);
    }
}

void RagDoll::solveAngularConstraints()
{
    if (*RagDollSettings::get().useAngularConstraints == 0)
        return;
    Solver s{m_particles, m_linked};
    for (const RagDollAngularConstraint& c : m_definition.angularConstraints) {
        if (!s.valid(c.a) || !s.valid(c.b) || !s.valid(c.c))
            continue;
        const float d = (s.at(c.c).position - s.at(c.a).position).length();
        const bool acts = c.limit >= 0.0f ? (d < c.limit || d > kFarApart) : (d > -c.limit);
        if (!acts || !s.toLength(c.a, c.c, std::fabs(c.limit)))
            continue;
        // Restore the two bone lengths that the opening changed.
        if (s.toLength(c.b, c.a, c.restAB))
            s.toLength(c.c, c.b, c.restBC);
    }
}

void RagDoll::solveDihedralConstraints()
{
    if (*RagDollSettings::get().useAngularConstraints == 0)
        return;
    Solver s{m_particles, m_linked};
    for (const RagDollDihedralConstraint& c : m_definition.dihedralConstraints) {
        if (!s.valid(c.a) || !s.valid(c.b) || !s.valid(c.c) || !s.valid(c.d))
            continue;
        // The end of segment c-d moved so that c lies on b.
        const Vec3 x = s.at(c.b).position + (s.at(c.d).position - s.at(c.c).position);
        const Vec3 v = x - s.at(c.a).position;
        const float e = v.length();
        if (!(e < c.limit) || e <= kMinDistance)
            continue;
        s.pull(c.a, c.d, (e - c.limit) / (e * (s.invMass(c.d) + s.invMass(c.a))), v);
        if (!s.toLength(c.b, c.a, c.restAB) || !s.toLength(c.d, c.c, c.restCD))
            continue;
        s.toLength(c.c, c.b, c.restBC);
    }
}

void RagDoll::solveLegConstraints()
{
    const RagDollSettings& settings = RagDollSettings::get();
    const float forwardFactor = *settings.legForwardFactor;
    const float pointFactor = *settings.legPointForwardFactor;
    if (forwardFactor == 0.0f && pointFactor == 0.0f)
        return;
    for (int hipBone : {1, 6}) {
        const int h = particleOfBone(hipBone);
        const int k = particleOfBone(hipBone + 1);
        const int f = particleOfBone(hipBone + 3);
        if (h < 0 || k < 0 || f < 0)
            continue;
        Vec3& hip = m_particles[static_cast<std::size_t>(h)].position;
        Vec3& knee = m_particles[static_cast<std::size_t>(k)].position;
        Vec3& foot = m_particles[static_cast<std::size_t>(f)].position;
        Vec3 thigh = knee - hip;
        Vec3 side = Vec3::cross(getHipAxis(), thigh);
        side.normalize();
        thigh.normalize();
        const float t = Vec3::dot(getBodyForward(), thigh);
        if (forwardFactor != 0.0f) {
            float amount = 0.0f;
            if (t < *settings.legBackAngle)
                amount = (*settings.legBackAngle - t) * forwardFactor;
            else if (t > *settings.legForwardAngle)
                amount = (*settings.legForwardAngle - t) * forwardFactor;
            if (amount != 0.0f) {
                hip -= side * amount;
                knee += side * amount;
            }
        }
        if (pointFactor != 0.0f) {
            Vec3 shin = foot - knee;
            shin.normalize();
            const float pointing = -Vec3::dot(shin, side);
            const float bound = *settings.legPointForwardAngle;
            if (pointing < bound) {
                const float amount = (bound - pointing) * pointFactor;
                knee += side * amount;
                foot -= side * amount;
            }
        }
    }
}

} // namespace anim
