#pragma once
// Tells the back-end that a player left, with the player's score values
// ("playerdisconnect.aspx"); the outcome reaches the scripts as game event
// 57 with three values of the caller's. One report per profile id is under
// way at a time.

#include "Game/Persistence/WebQuery.h"

#include <array>
#include <cstdint>
#include <string>

namespace game {

// Not a class of the class manager: it answers only the root interface.
constexpr int kIdPlayerDisconnectReport = core::kIdRefCounted;
constexpr int kPlayerDisconnectEvent = 57;

class PlayerDisconnectReport : public WebQuery {
public:
    PlayerDisconnectReport() : WebQuery(kIdPlayerDisconnectReport) {}

    // Refused for a profile with a report under way and a profile no
    // player has.
    bool send(std::uint32_t profileId, int b1, int gs, int b3, int xp, int b5, int ab);
    static bool isPending(std::uint32_t profileId);

protected:
    ~PlayerDisconnectReport() override;
    void onReply(const std::string& body) override;
    void onFailure(const std::string& error, bool lastAttempt) override;

private:
    void finish();

    std::uint32_t m_profileId = 0;
    std::array<int, 3> m_values{};
};

} // namespace game
