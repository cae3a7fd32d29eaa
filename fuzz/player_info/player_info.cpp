// The player information a joining client sends (data block 1), read as the
// game server reads it. A record that reads keeps its texts within their
// limits and writes back to the same bytes' meaning; a refused record
// leaves the reader's fields as they were.

#include "support/FuzzSupport.h"

#include "Game/Common/PlayerInfo.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    game::PlayerInfo info;
    info.name = "kept";
    info.profileId = 17;
    info.authentication = "token";
    if (!info.read(data, static_cast<std::uint32_t>(size))) {
        if (info.name != "kept" || info.profileId != 17 || info.authentication != "token" || info.voiceOn)
            fuzz::fail("a refused record changed the reader");
        return 0;
    }
    if (size > game::PlayerInfo::kMaxBytes)
        fuzz::fail("a record longer than its block was read");
    if (info.name.size() > game::PlayerInfo::kMaxNameLength ||
        info.authentication.size() > game::PlayerInfo::kMaxAuthenticationLength)
        fuzz::fail("a text above its limit was read");
    const std::string again = info.write();
    game::PlayerInfo copy;
    if (!copy.read(reinterpret_cast<const std::uint8_t*>(again.data()), static_cast<std::uint32_t>(again.size())) ||
        copy.name != info.name || copy.profileId != info.profileId || copy.authentication != info.authentication ||
        copy.voiceOn != info.voiceOn)
        fuzz::fail("a record read did not write back to itself");
    return 0;
}
