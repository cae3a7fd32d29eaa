#pragma once
// What the server listing needs to know before it reports: the game name,
// the listing master's host and the game key (both start-up settings, the
// command line's +masterServer and +gameKey), and whether the listing
// service can be used at all.

#include <string>

namespace game::matchmaking {

// The game name of the listing and of the statistics service.
constexpr const char* kListingGameName = "kestra";
// The settings repository's names of the two settings.
constexpr const char* kMasterServerSetting = "GSMasterServer";
constexpr const char* kGameKeySetting = "GSGameKey";
constexpr std::size_t kGameKeyLength = 6;
// The longest the availability check waits for the master's name.
constexpr int kAvailabilityTimeoutMs = 5000;

// "host" or "host:port"; empty when none is set (the default).
std::string listingMasterHost();
// The game key; empty when the setting is missing or not 6 characters.
// Never written to a log or a console answer.
std::string listingGameKey();

// A reporter that is not public can always be used (browsers on the local
// network query it directly); a public one when the master's host name
// resolves within kAvailabilityTimeoutMs.
bool isListingAvailable(bool isPublic, const std::string& masterHost);

} // namespace game::matchmaking
