/*
 * Looks up a squad's order slots and runs its squad bar, whose changes reach the members through
 * the manager. A kind and a marker slot lead to one SquadOrderSlot, and the getters hand out an
 * order only while it is present. Filling the bar fires a script event and starts it again at
 * zero.
 */
#include "Game/GameLogic/SquadManager/Squad.h"

#include "Game/Common/IPythonHost.h"
#include "Game/GameLogic/SquadManager/SquadManager.h"

#include <algorithm>

namespace game {

namespace {

constexpr int kSquadScriptBarFilled = 12;

} // namespace

Squad::Squad(SquadManager& manager, SquadTeam& team, int squadId, const std::string& name, bool barEnabled,
             int spawnGroup)
    : m_manager(manager), m_teamRecord(team), m_name(name), m_squadId(squadId), m_spawnGroup(spawnGroup),
      m_barEnabled(barEnabled)
{
}

int Squad::getTeam() const
{
    return m_teamRecord.team;
}

SquadOrderSlot* Squad::findOrderSlot(int kind, int slot)
{
    switch (kind) {
    case SOKCommander:
        return &m_commanderOrder;
    case SOKSquadLeader:
        return &m_squadLeaderOrder;
    case SOKCommanderMarker:
        // The slot counts for markers alone. One out of range gives null here, while
        // getCommanderMarker clamps it.
        return slot >= 0 && slot < kSquadMarkerSlots ? &m_markers[slot] : nullptr;
    default:
        return nullptr;
    }
}

bool Squad::isOrderAccepted(int slot, int kind) const
{
    const SquadOrderSlot* s = const_cast<Squad*>(this)->findOrderSlot(kind, slot);
    return s && s->accepted;
}

const SquadOrder* Squad::getCommanderOrder() const
{
    return m_commanderOrder.present ? &m_commanderOrder.order : nullptr;
}

const SquadOrder* Squad::getSquadLeaderOrder() const
{
    return m_squadLeaderOrder.present ? &m_squadLeaderOrder.order : nullptr;
}

const SquadOrder* Squad::getCommanderMarker(int slot) const
{
    const SquadOrderSlot& s = m_markers[std::clamp(slot, 0, kSquadMarkerSlots - 1)];
    return s.present ? &s.order : nullptr;
}

void Squad::addToSquadBar(double amount)
{
    if (!m_barEnabled)
        return;
    m_barValue += amount;
    m_manager.sendSquadBarNotice(*this, 1, m_barValue);
    // Any surplus is lost: with a maximum of 100, adding 10 to 95 announces 105, fires the event
    // and leaves 0, not 5.
    if (m_barValue >= m_barMaximum) {
        dispatchScriptEvent(kSquadScriptBarFilled, {getTeam(), m_squadId});
        resetSquadBar();
    }
}

void Squad::resetSquadBar()
{
    m_barValue = 0.0;
    if (m_barEnabled)
        m_manager.sendSquadBarNotice(*this, 1, 0.0);
}

void Squad::setSquadBarMaximum(double value)
{
    m_barMaximum = value;
    if (m_barEnabled)
        m_manager.sendSquadBarNotice(*this, 0, m_barMaximum);
}

} // namespace game
