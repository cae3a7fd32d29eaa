// Field encodings and receiver checks shared by the networkable classes.

#include "Game/Objects/Networkables/NetworkableFields.h"

#include "Game/Objects/Networkables/HistoryNetworkable.h"
#include "IO/Network/BitStream.h"
#include "Scene/Object/IObject.h"

#include <cmath>
#include <cstring>

namespace game {

namespace {
// Equal to the gap between 1 and the next larger float. From magnitude 2 upward neighbouring
// floats lie further apart than this, so there even the smallest change counts as a move.
constexpr float kNetworkableFieldTolerance = 1.1920929e-7f;
}

bool writeNetworkableSignedInt(net::BitStream& stream, std::int32_t value, std::uint32_t n)
{
    if (n == 0 || n > 32)
        return false;
    // Worked in 64 bits so that n = 32 does not overflow. With n = 9 the limit is 255. The test is
    // symmetric, so at n = 32 the lowest 32-bit integer is refused.
    const std::int64_t limit = (std::int64_t(1) << (n - 1)) - 1;
    if (value > limit || value < -limit) {
        stream.setError(net::BitStream::kErrorRange);
        return false;
    }
    return stream.writeSignedInt(value, n);
}

void writeNetworkableScaled16(net::BitStream& stream, float value, float range)
{
    float u = (value / range + 1.0f) * 0.5f;
    // A value that is not a number goes out as the middle (0).
    if (!(u == u))
        u = 0.5f;
    u = u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u);
    // Truncation sends 0 as 32767 (from 32767.5), which decodes to -1 / 65535 of the range; the
    // reader's band around zero turns that back into exactly 0.
    writeNetworkableBits(stream, static_cast<std::uint32_t>(u * 65535.0f), 16);
}

float readNetworkableScaled16(net::BitStream& stream, float range)
{
    const float v = static_cast<float>(stream.readUInt(16)) / 65535.0f * 2.0f - 1.0f;
    if (std::fabs(v) <= 2.0f / 65535.0f)
        return 0.0f;
    return v * range;
}

bool networkableFinite(const math::Vec3& v)
{
    return math::isFiniteVector(v);
}

bool networkableFinite(const math::Quat& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

bool networkableMoved(const math::Vec3& a, const math::Vec3& b)
{
    // Written so that a value that is not a number counts as moved.
    return !(std::fabs(a.x - b.x) <= kNetworkableFieldTolerance) ||
           !(std::fabs(a.y - b.y) <= kNetworkableFieldTolerance) ||
           !(std::fabs(a.z - b.z) <= kNetworkableFieldTolerance);
}

// Compares bit patterns, so 0 and -0 differ, and a quaternion differs from its negation although
// both give the same rotation.
bool networkableRotationChanged(const math::Quat& a, const math::Quat& b)
{
    const float av[4] = {a.x, a.y, a.z, a.w};
    const float bv[4] = {b.x, b.y, b.z, b.w};
    return std::memcmp(av, bv, sizeof(av)) != 0;
}

// Dereferences the owner untested, so callers check for null first.
math::Mat4 networkableOwnerTransformation(world::IObject* owner)
{
    return owner->getParent() ? owner->getTransformation() : owner->getAbsoluteTransformation();
}

void networkablePlace(world::IObject* owner, const math::Quat& rotation, const math::Vec3& position)
{
    if (!owner || !networkableFinite(position) || !networkableFinite(rotation))
        return;
    math::Mat4 m;
    rotation.toMatrix(m);
    m.setTranslation(position);
    if (owner->getParent())
        owner->setTransformation(m);
    else
        owner->setAbsoluteTransformation(m);
}

void networkableMoveTo(world::IObject* owner, const math::Vec3& position)
{
    if (!owner || !networkableFinite(position))
        return;
    // Read in the same space the parent test below writes it back to, so a matrix relative to the
    // parent is never set as a world one.
    math::Mat4 m = networkableOwnerTransformation(owner);
    m.setTranslation(position);
    if (owner->getParent())
        owner->setTransformation(m);
    else
        owner->setAbsoluteTransformation(m);
}

} // namespace game
