/*
 * Reads the listing's start-up settings from the global repository, treating a missing repository
 * like an unset value, and tests whether the master's name resolves.
 */
#include "Game/MatchMaking/Server/ListingSettings.h"

#include "Core/SettingsRepository.h"
#include "Platform/Socket.h"

#include <array>
#include <vector>

namespace game::matchmaking {

std::string listingMasterHost()
{
    core::SettingsRepository* s = core::g_settingsRepository;
    return s ? s->getString(kMasterServerSetting, "") : std::string();
}

std::string listingGameKey()
{
    core::SettingsRepository* s = core::g_settingsRepository;
    const std::string key = s ? s->getString(kGameKeySetting, "") : std::string();
    // A key of the wrong length is dropped whole, not cut or padded.
    return key.size() == kGameKeyLength ? key : std::string();
}

bool isListingAvailable(bool isPublic, const std::string& masterHost)
{
    if (!isPublic)
        return true;
    std::string host = masterHost;
    // The lookup takes a bare name, so "host:123" is cut to "host". An empty name fails without a
    // lookup.
    const std::size_t colon = host.rfind(':');
    if (colon != std::string::npos)
        host.resize(colon);
    std::vector<std::array<std::uint8_t, 4>> found;
    return !host.empty() && platform::resolveHostIpv4Within(host, kAvailabilityTimeoutMs, found);
}

} // namespace game::matchmaking
