// The descriptor accounting the networkable classes share.

#include "Game/Objects/Networkables/HistoryNetworkable.h"

#include "Game/Common/NetworkManager.h"
#include "IO/Network/BitStream.h"
#include "IO/Network/NetworkDescriptor.h"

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
