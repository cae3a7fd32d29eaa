#pragma once
// Tells the back-end of a player's new rank ("rankchange.aspx"); the
// outcome reaches the scripts as game event 21 with three values of the
// caller's. One report per profile id is under way at a time.

#include "Game/Persistence/WebReport.h"

#include <cstdint>
#include <string>

namespace game {

constexpr int kIdRankChangeReport = 121079;
constexpr int kRankChangeEvent = 21;

class RankChangeReport : public WebReport {
public:
    RankChangeReport();

    // Refused for profile id 0, rank 0, gs and xp both 0, a profile with a
    // report under way and a profile no player has.
    bool send(std::uint32_t profileId, int rank, int a2, int gs, int a4, int xp, int a6, int ab);
    static bool isPending(std::uint32_t profileId);

protected:
    void answered(bool ok, std::uint32_t profileId, const std::string& text) override;

private:
    int m_rank = 0;
};

} // namespace game
