#pragma once
// The bot placements: per team (1 and 2), positions at which scripted bots
// are to appear, filled by the AI console's addPlacement and taken by its
// spawnBot. The lists are made when the library starts and deleted when the
// AI object shuts down.

#include "Core/Math/Vector.h"

#include <cstddef>
#include <deque>
#include <string>

namespace ai {

struct BotPlacement {
    std::string m_name;
    math::Vec3 m_position{};
    math::Vec3 m_rotation{};
    std::string m_firstText;
    std::string m_secondText;
};

class BotPlacementLists {
public:
    // Console lines grow the lists, so each is capped.
    static constexpr std::size_t kMaxPlacementsPerTeam = 256;
    // Gives the bot manager's most recently activated bot a player name;
    // false when there is no such bot.
    using NameLastActivatedBot = bool (*)(const std::string& name);

    // The first lists made are the library's (getInstance) until destroyed.
    BotPlacementLists();
    ~BotPlacementLists();
    BotPlacementLists(const BotPlacementLists&) = delete;
    BotPlacementLists& operator=(const BotPlacementLists&) = delete;

    static BotPlacementLists* getInstance();

    // Appends a placement to the list of the team. False (and no change) for
    // a team other than 1 or 2 and for a full list, the latter with an error
    // line.
    bool addPlacement(const std::string& name, const math::Vec3& position, const math::Vec3& rotation,
                      const std::string& firstText, int team, const std::string& secondText);
    // Removes the first placement of the team and names the most recently
    // activated bot "FIXME"; true when there was such a bot. False without a
    // placement (nothing changes) and for a team other than 1 or 2. The
    // placement's values are not used.
    bool spawnBot(int team);
    std::size_t getCount(int team) const;
    const BotPlacement* getPlacement(int team, std::size_t index) const;

    // Names the last activated bot through the namer instead of the bot
    // manager's own bot (null: the bot manager's).
    void setBotNamer(NameLastActivatedBot namer) { m_namer = namer; }

private:
    std::deque<BotPlacement>* listOf(int team);

    std::deque<BotPlacement> m_teams[2];
    NameLastActivatedBot m_namer = nullptr;
};

} // namespace ai
