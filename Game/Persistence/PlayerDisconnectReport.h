#pragma once
// Tells the back-end that a player left, with the player's score values
// ("playerdisconnect.aspx"); the outcome reaches the scripts as game event
// 57 with three values of the caller's. One report per profile id is under
// way at a time.

#include "Game/Persistence/WebReport.h"

#include <cstdint>
#include <string>

namespace game {

// Not a class of the class manager: it answers only the root interface.
constexpr int kIdPlayerDisconnectReport = core::kIdRefCounted;
constexpr int kPlayerDisconnectEvent = 57;

class PlayerDisconnectReport : public WebReport {
public:
    PlayerDisconnectReport();

    // Refused for a profile with a report under way and a profile no
    // player has.
    bool send(std::uint32_t profileId, int b1, int gs, int b3, int xp, int b5, int ab);
    static bool isPending(std::uint32_t profileId);

protected:
    void answered(bool ok, std::uint32_t profileId, const std::string& text) override;
};

} // namespace game
