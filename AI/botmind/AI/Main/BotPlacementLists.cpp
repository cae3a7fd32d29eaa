/*
 * Keeps a first-in, first-out queue of placements per team: addPlacement appends at the back and
 * spawnBot takes from the front. Both find the queue through listOf, which rejects other teams
 * with null.
 */
#include "AI/Main/BotPlacementLists.h"

#include "AI/Main/Bot.h"
#include "AI/Main/BotManager.h"
#include "Core/DebugMessage.h"

namespace ai {

namespace {

BotPlacementLists* g_placementLists = nullptr;

} // namespace

BotPlacementLists::BotPlacementLists()
{
    if (!g_placementLists)
        g_placementLists = this;
}

BotPlacementLists::~BotPlacementLists()
{
    // Only the registered lists clear the pointer; other lists still alive are not promoted in
    // their place.
    if (g_placementLists == this)
        g_placementLists = nullptr;
}

BotPlacementLists* BotPlacementLists::getInstance()
{
    return g_placementLists;
}

std::deque<BotPlacement>* BotPlacementLists::listOf(int team)
{
    // Teams count from 1 and the array from 0, so team 2 uses m_teams[1].
    return team == 1 || team == 2 ? &m_teams[team - 1] : nullptr;
}

bool BotPlacementLists::addPlacement(const std::string& name, const math::Vec3& position,
                                     const math::Vec3& rotation, const std::string& firstText, int team,
                                     const std::string& secondText)
{
    std::deque<BotPlacement>* list = listOf(team);
    if (!list)
        return false;
    if (list->size() >= kMaxPlacementsPerTeam) {
        QV_LOG << "Error: bot placement table of team " << team << " is full (256 placements); '" << name
               << "' not added";
        return false;
    }
    list->push_back({name, position, rotation, firstText, secondText});
    return true;
}

bool BotPlacementLists::spawnBot(int team)
{
    std::deque<BotPlacement>* list = listOf(team);
    if (!list || list->empty())
        return false;
    // The placement is used up before a bot is looked for, so a later false still leaves the list
    // one shorter.
    list->pop_front();
    if (m_namer)
        return m_namer("FIXME");
    BotManager* manager = BotManager::instance();
    Bot* bot = manager ? manager->getLastActivatedBot() : nullptr;
    if (!bot)
        return false;
    bot->setPlayerName("FIXME");
    return true;
}

std::size_t BotPlacementLists::getCount(int team) const
{
    return team == 1 || team == 2 ? m_teams[team - 1].size() : 0;
}

const BotPlacement* BotPlacementLists::getPlacement(int team, std::size_t index) const
{
    if (team != 1 && team != 2)
        return nullptr;
    const std::deque<BotPlacement>& list = m_teams[team - 1];
    // Index 0 is the placement spawnBot takes next. The pointer stays valid while others are
    // appended, but not once its own placement is popped.
    return index < list.size() ? &list[index] : nullptr;
}

} // namespace ai
