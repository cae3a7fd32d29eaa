// The descriptor accounting the networkable classes share.

#include "Game/Objects/Networkables/HistoryNetworkable.h"

#include "Core/Math/Vector.h"
#include "Game/Common/NetworkManager.h"
#include "IO/Network/BitStream.h"
#include "IO/Network/NetworkDescriptor.h"

#include <cmath>

namespace game {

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
    addNetworkDescriptorBits(name, cache, stream.getPosition() - start);
    if (!stream.hasError())
        return true;
    stream.clearError();
    return false;
}

void clearNetworkableError(net::BitStream& stream)
{
    stream.clearError();
}

bool networkableFinite(const math::Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void compareNetworkableVector(math::Vec3& field, const math::Vec3& now, const math::Vec3& previous, bool valid,
                              std::uint32_t bit, std::uint32_t& mask)
{
    constexpr float kTolerance = 1.1920929e-7f;
    if (valid && std::fabs(now.x - previous.x) <= kTolerance && std::fabs(now.y - previous.y) <= kTolerance &&
        std::fabs(now.z - previous.z) <= kTolerance) {
        field = previous;
        return;
    }
    field = now;
    mask |= bit;
}

bool writeNetworkableBits(net::BitStream& stream, std::uint32_t value, std::uint32_t n)
{
    if (n < 32)
        value &= (1u << n) - 1u;
    return stream.writeBits(&value, n);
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
    if (value > max)
        ok = false;
    return value;
}

float networkableInterpolationTime()
{
    return g_networkManager ? static_cast<float>(g_networkManager->getInterpolationTime()) : 100.0f;
}

float networkableExtrapolationTime()
{
    return g_networkManager ? static_cast<float>(g_networkManager->getExtrapolationTime()) : 1200.0f;
}

} // namespace game
