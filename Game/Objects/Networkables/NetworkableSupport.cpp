// The descriptor accounting the networkable classes share.

#include "Game/Objects/Networkables/HistoryNetworkable.h"

#include "Core/Math/Vector.h"
#include "Game/Common/NetworkManager.h"
#include "IO/Network/BitStream.h"
#include "IO/Network/NetworkDescriptor.h"

#include <bit>
#include <cmath>

namespace game {

// The descriptor is looked up by name once and kept in the caller's cache pointer. While the
// lookup finds nothing the cache stays null, so the bits go uncounted and the next call looks
// again.
void addNetworkDescriptorBits(const char* name, net::NetworkDescriptor*& cache, std::uint32_t bits)
{
    if (!cache)
        cache = net::NetworkDescriptor::find(name);
    if (cache)
        cache->frameCounters[0] += static_cast<int>(bits);
}

bool finishNetworkableUpdate(net::BitStream& stream, std::uint32_t start, const char* name,
                             net::NetworkDescriptor*& cache)
{
    // Counted before the error check, so the bits of a failed update are included too.
    addNetworkDescriptorBits(name, cache, stream.getPosition() - start);
    if (!stream.hasError())
        return true;
    // The failure leaves through the return value only; the stream's error is cleared here.
    stream.clearError();
    return false;
}

void clearNetworkableStreamError(net::BitStream& stream)
{
    stream.clearError();
}

void compareNetworkableVector(math::Vec3& field, const math::Vec3& now, const math::Vec3& previous, bool valid,
                              std::uint32_t bit, std::uint32_t& mask)
{
    // An unmoved vector keeps the previous value, not the current one. Small steps therefore add
    // up against the last recorded value until networkableMoved reports them, instead of drifting
    // away unsent.
    if (valid && !networkableMoved(now, previous)) {
        field = previous;
        return;
    }
    field = now;
    mask |= bit;
}

bool writeNetworkableBits(net::BitStream& stream, std::uint32_t value, std::uint32_t n)
{
    // Keeps the low n bits, for example 7 as the mask for n = 3. A shift by 32 would be undefined,
    // so a full word is left as it is.
    if (n < 32)
        value &= (1u << n) - 1u;
    return stream.writeBits(&value, n);
}

bool writeNetworkableContextPosition(net::BitStream& stream, const math::Vec3& position, float precision)
{
    if (stream.hasContext())
        return stream.writePositionDelta(position, stream.getContext(), precision);
    // Without a context the position goes out as three zero bits and three raw 32-bit floats, 99
    // bits in all, and precision plays no part.
    return writeNetworkableBits(stream, 0, 3) && writeNetworkableBits(stream, std::bit_cast<std::uint32_t>(position.x), 32) &&
           writeNetworkableBits(stream, std::bit_cast<std::uint32_t>(position.y), 32) &&
           writeNetworkableBits(stream, std::bit_cast<std::uint32_t>(position.z), 32);
}

math::Vec3 readNetworkableContextPosition(net::BitStream& stream, float precision)
{
    return stream.readPositionDelta(stream.hasContext() ? stream.getContext() : math::Vec3(), precision);
}

void undoNetworkableWrite(net::BitStream& stream, std::uint32_t start, std::uint32_t startLength)
{
    // Puts back error state, position and length, so that a half-written update leaves no trace in
    // the stream's extent. Both start values must be taken before the first write.
    stream.clearError();
    stream.seekToMark(net::BitStream::Mark{start, stream.getMode()});
    stream.setLength(startLength);
}

bool writeNetworkableRanged(net::BitStream& stream, int value, int min, int max)
{
    if (value < min || value > max) {
        stream.setError(net::BitStream::kErrorRange);
        return false;
    }
    return stream.writeRangedInt(value, min, max);
}

int readNetworkableRanged(net::BitStream& stream, int min, int max, bool& ok)
{
    const int value = stream.readRangedInt(min, max);
    // The flag is only ever cleared, so one flag, set to true beforehand, can cover several reads.
    // The value is returned even when it is above max.
    if (value > max)
        ok = false;
    return value;
}

float networkableInterpolationTime()
{
    // The fallback without a network manager is in milliseconds, the unit of update times.
    return g_networkManager ? static_cast<float>(g_networkManager->getInterpolationTime()) : 100.0f;
}

float networkableExtrapolationTime()
{
    return g_networkManager ? static_cast<float>(g_networkManager->getExtrapolationTime()) : 1200.0f;
}

} // namespace game
