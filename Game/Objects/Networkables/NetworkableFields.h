#pragma once
// Field encodings that several networkable classes share: signed integers
// whose writer refuses a value the field cannot hold, the 16-bit scaled
// value of capture progress and rate, and the finite and range tests a
// receiver applies before it uses what it read.

#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"

#include <cstdint>

namespace net {
class BitStream;
}

namespace world {
class IObject;
}

namespace game {

// Sign bit and an (n - 1)-bit magnitude. A value whose magnitude does not
// fit sets the stream's range error (kind 4) and writes nothing.
bool writeNetworkableSignedInt(net::BitStream& stream, std::int32_t value, std::uint32_t n);

// (v / range + 1) / 2 clamped to [0, 1], times 65535, truncated, in 16
// bits; the reader gives (u / 65535 x 2 - 1) x range, exactly 0 within
// 2 / 65535 of zero.
void writeNetworkableScaled16(net::BitStream& stream, float value, float range);
float readNetworkableScaled16(net::BitStream& stream, float range);

// Every component is a finite number.
bool networkableFinite(const math::Vec3& v);
bool networkableFinite(const math::Quat& q);

// Components differ by more than the position tolerance (1.1920929e-7).
bool networkableMoved(const math::Vec3& a, const math::Vec3& b);
// Any of the four floats differs bit for bit.
bool networkableRotationChanged(const math::Quat& a, const math::Quat& b);

// The owner's transformation: relative to its parent when it has one, else
// the world transformation.
math::Mat4 networkableOwnerTransformation(world::IObject* owner);
// Sets it from a rotation and a position; nothing when either is not
// finite (the object keeps its last finite place).
void networkablePlace(world::IObject* owner, const math::Quat& rotation, const math::Vec3& position);
// Moves it to a position, keeping its current rotation.
void networkableMoveTo(world::IObject* owner, const math::Vec3& position);

} // namespace game
