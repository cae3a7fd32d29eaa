// The connection record a connecting client sends. A record that reads
// must pack again into a record that reads back to the same fields.

#include "support/FuzzSupport.h"

#include "Game/Demo/ConnectionInfo.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The record arrives in a message of at most 64 KB.
    if (size > 65536)
        return 0;
    game::ConnectionInfo info;
    if (!info.read(data, static_cast<int>(size)))
        return 0;
    const std::vector<std::uint8_t> packed(info.getData(), info.getData() + info.getSize());
    if (packed.size() > static_cast<std::size_t>(game::ConnectionInfo::kMaxBytes))
        fuzz::fail("a record packed into more than the largest size");
    game::ConnectionInfo again;
    if (!again.read(packed.data(), static_cast<int>(packed.size())))
        fuzz::fail("a packed record does not read back");
    if (again.getName() != info.getName() || again.getProfileId() != info.getProfileId() ||
        again.getExtraText() != info.getExtraText() || again.isVoiceOn() != info.isVoiceOn())
        fuzz::fail("a packed record reads back different fields");
    return 0;
}
