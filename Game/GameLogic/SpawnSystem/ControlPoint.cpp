/*
 * Keeps a control point's team, capture progress and flags in step. Initializing it registers it
 * with the game logic and builds up to three flag children, one per team index 0 to 2, of which
 * setFlag enables one. On the server, update moves the progress by the current rate while the game
 * status is 1 and sends a script event when it passes 0 or 1. It leaves the team alone; setTeam
 * changes that and hands it on to the spawn groups and object spawners with the same control point
 * id. The progress also sets the height of the enabled flag.
 */
#include "Game/GameLogic/SpawnSystem/ControlPoint.h"

#include "Core/EventManager.h"
#include "Core/Math/Matrix.h"
#include "Core/SimulationClock.h"
#include "Game/Common/IPythonHost.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/GameLogic/SpawnSystem/ControlPointTemplate.h"
#include "Game/GameLogic/SpawnSystem/SpawnGroup.h"
#include "Game/GameLogic/SpawnSystem/SpawnManager.h"
#include "Game/Common/IGameServer.h"
#include "Game/Objects/Game/IObjectSpawner.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace game {

namespace {

constexpr int kControlPointNetworkableClass = 39010;
constexpr int kControlPointMessageCategory = 2;
constexpr float kControlPointRateEpsilon = 0.00001f;
constexpr float kControlPointInitialPoleHeight = 3.0f;

bool controlPointIsServer()
{
    return g_gameLogic && g_gameLogic->isServer();
}

int controlPointGameStatus()
{
    return g_gameLogic ? g_gameLogic->getGameStatus() : 0;
}

} // namespace

ControlPoint::ControlPoint(ControlPointTemplate* t) : world::Bundle(t), m_cpTemplate(t), m_team(t ? t->team : 0)
{
    // Off the server the team starts at -1, unless the template says it cannot change; then the
    // template's team already holds.
    if (controlPointIsServer())
        updateFlags(world::OFHasUpdate, 0);
    else if (!t || !t->unableToChangeTeam)
        m_team = -1;
    updateFlags(world::OFIsVisible | world::OFIsActive | world::OFIsInGrid, world::OFIsDisabled);
    m_isVisible = t ? t->isVisible : true;
}

void* ControlPoint::queryInterface(int interfaceId)
{
    // The cast matters: the caller gets a bare pointer, which has to point at the IControlPoint
    // part of the object.
    if (interfaceId == kIdControlPoint)
        return static_cast<IControlPoint*>(this);
    return world::Bundle::queryInterface(interfaceId);
}

int ControlPoint::getControlPointId()
{
    return m_cpTemplate ? m_cpTemplate->controlPointId : -1;
}

int ControlPoint::getControlPointGroup()
{
    return m_cpTemplate ? m_cpTemplate->supplyGroupId : -1;
}

void ControlPoint::initialize()
{
    world::Bundle::initialize();
    if (auto* logic = dynamic_cast<GameLogic*>(g_gameLogic))
        logic->addControlPoint(this);
    createFlags();
    if (controlPointIsServer()) {
        updateFlags(world::OFIsVisible | world::OFIsActive | world::OFIsInGrid, world::OFIsDisabled);
        // The flag update above turns visibility on regardless, so the stored setting is applied
        // again, to the flag children as well.
        setIsVisible(m_isVisible);
    }
}

void ControlPoint::onInitialize()
{
    // The point's networked state (its team, progress, flag).
    if (m_cpTemplate && !m_cpTemplate->getNetworkableInfo().empty())
        world::ObjectUtils::createNetworkable(this, kControlPointNetworkableClass);
}

void ControlPoint::destroy(bool calledDirectly)
{
    if (auto* logic = dynamic_cast<GameLogic*>(g_gameLogic))
        logic->removeControlPoint(this);
    world::Bundle::destroy(calledDirectly);
}

// Overwrites the flag slots without destroying what they hold, which is why recreateFlags runs
// removeFlags first. A flag template that is not found leaves its slot untouched.
void ControlPoint::createFlags()
{
    world::IObjectTemplateManager* templates = world::g_objectTemplateManager;
    world::IObjectManager* objects = world::g_objectManager;
    for (int i = 0; i < 3 && templates && objects && m_cpTemplate; ++i) {
        world::IObjectTemplate* flagTemplate = templates->findTemplate(m_cpTemplate->flagTemplateName(i));
        if (!flagTemplate)
            continue;
        world::IObject* flag = objects->createObject(flagTemplate, 0, nullptr);
        if (!flag)
            continue;
        addChild(flag);
        flag->setPosition(math::Vec3(0.0f, m_cpTemplate->hoistMax * m_flagPoleHeight, 0.0f));
        if (m_isVisible)
            flag->updateFlags(world::OFIsVisible, 0);
        else
            flag->updateFlags(0, world::OFIsVisible);
        m_flags[static_cast<std::size_t>(i)] = flag;
    }
    // Forced, because new flags have to be enabled or disabled even when the index has not
    // changed.
    setFlag(m_team, true);
}

void ControlPoint::removeFlags()
{
    for (world::IObject*& flag : m_flags) {
        if (!flag)
            continue;
        removeChild(flag);
        flag->destroy(true);
        flag = nullptr;
    }
}

void ControlPoint::recreateFlags()
{
    removeFlags();
    createFlags();
}

world::IObject* ControlPoint::getFlagObject(int teamIndex) const
{
    return teamIndex >= 0 && teamIndex < 3 ? m_flags[static_cast<std::size_t>(teamIndex)] : nullptr;
}

// Disables all flags before enabling the chosen one. An index outside 0 to 2, such as a team of
// -1, leaves them all disabled and m_flagIndex as it was.
void ControlPoint::setFlag(int teamIndex, bool force)
{
    if (teamIndex == m_flagIndex && !force)
        return;
    for (world::IObject* flag : m_flags)
        if (flag)
            flag->updateFlags(world::OFIsDisabled, 0);
    if (teamIndex < 0 || teamIndex > 2)
        return;
    if (world::IObject* flag = m_flags[static_cast<std::size_t>(teamIndex)])
        flag->updateFlags(0, world::OFIsDisabled);
    m_flagIndex = teamIndex;
    applyFlagHeight();
}

float ControlPoint::measuredPoleHeight()
{
    // The pole's geometry box; without one the pole keeps its height.
    const world::BoundingBox* box = getBoundingBox(true);
    if (box && box->valid && box->max.y > box->min.y && std::isfinite(box->max.y - box->min.y))
        return box->max.y - box->min.y;
    return m_flagPoleHeight;
}

void ControlPoint::applyFlagHeight()
{
    // Off the server the pole is measured here, as long as its height still equals the initial
    // value; the server measures it in reset.
    if (!controlPointIsServer() && m_flagPoleHeight == kControlPointInitialPoleHeight)
        m_flagPoleHeight = measuredPoleHeight();
    world::IObject* flag = getFlagObject(m_flagIndex);
    if (!flag || !m_cpTemplate)
        return;
    // Maps progress 0 to 1 onto hoistMin to hoistMax, as a share of the pole height. With 0.2, 1.0
    // and a pole of 10, progress 0.5 gives 0.6 and a height of 6. The clamp is needed because
    // setProgress stores any finite value.
    const float hoist = m_cpTemplate->hoistMin + std::clamp(m_progress, 0.0f, 1.0f) *
                                                     (m_cpTemplate->hoistMax - m_cpTemplate->hoistMin);
    flag->setPosition(math::Vec3(0.0f, hoist * m_flagPoleHeight, 0.0f));
}

void ControlPoint::setIsVisible(bool visible)
{
    m_isVisible = visible;
    if (visible)
        updateFlags(world::OFIsVisible, 0);
    else
        updateFlags(0, world::OFIsVisible);
    // The disabled flags get the setting too, so setFlag can swap flags without looking at
    // visibility.
    for (world::IObject* flag : m_flags) {
        if (!flag)
            continue;
        if (visible)
            flag->updateFlags(world::OFIsVisible, 0);
        else
            flag->updateFlags(0, world::OFIsVisible);
    }
}

void ControlPoint::reset()
{
    // Comes first, because the progress, the neutral start and the flag below are all taken from
    // m_team.
    setTeam(m_cpTemplate ? m_cpTemplate->team : 0);
    m_progress = m_team != 0 ? 1.0f : 0.0f;
    m_startedNeutral = m_team == 0;
    m_rate = 0.0f;
    setFlag(m_team, true);
    m_flagPoleHeight = measuredPoleHeight();
    applyFlagHeight();
}

// Compares the old team, still in m_team, with the new one. From 1 to 0, team 1 gets the lost
// message and the other players the neutralised one; from 0 to 2, team 2 gets captured and the
// others lost. A direct change from 1 to 2 sends nothing.
void ControlPoint::sendCaptureMessages(int newTeam)
{
    if (controlPointGameStatus() != 1 || m_team == -1 || !controlPointIsServer() || !world::g_playerManager)
        return;
    // Whom the message names, and which type each side gets.
    int namedTeam = 0;
    int namedType = 0;
    int otherType = 0;
    if (m_team != 0 && newTeam == 0) {
        namedTeam = m_team;
        namedType = kControlPointMessageLost;
        otherType = kControlPointMessageNeutralised;
    } else if (m_team == 0) {
        namedTeam = newTeam;
        namedType = kControlPointMessageCaptured;
        otherType = kControlPointMessageLost;
    } else {
        return;
    }
    IGameServerServices* services = getGameServerServices();
    if (!services)
        return;
    std::uint8_t payload[8];
    const std::int32_t words[2] = {getControlPointId(), m_playerId};
    // Writes each word lowest byte first, whatever the machine's byte order: id 258 becomes 2, 1,
    // 0, 0.
    for (int w = 0; w < 2; ++w)
        for (int b = 0; b < 4; ++b)
            payload[w * 4 + b] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(words[w]) >> (8 * b));
    for (world::IPlayer* player : world::g_playerManager->getPlayers()) {
        if (!player)
            continue;
        const int type = player->getTeam() == namedTeam ? namedType : otherType;
        // Posted here too when the receiver is this machine's own player.
        PostRemoteEvent* event =
            PostRemoteEvent::forPlayer(kControlPointMessageCategory, type, player->getIndex(), payload, 8, 0.0f);
        services->sendEventToReadyPlayer(player->getIndex(), event);
        event->release();
    }
}

void ControlPoint::setTeam(int newTeam)
{
    // Must run before m_team is overwritten, since it reads the old team from there.
    sendCaptureMessages(newTeam);
    m_team = newTeam;
    if (!controlPointIsServer())
        return;
    // Stops a capture under way until a new rate is set; the progress is kept.
    m_rate = 0.0f;
    const int id = getControlPointId();
    if (auto* manager = dynamic_cast<SpawnManager*>(g_spawnManager))
        for (const auto& [groupId, group] : manager->getGroups())
            if (group->getControlPointId() == id)
                group->setTeam(newTeam);
    if (auto* logic = dynamic_cast<GameLogic*>(g_gameLogic))
        for (const auto& entry : logic->getObjectSpawners()) {
            world::IObject* object = entry.second;
            auto* spawner = object ? static_cast<IObjectSpawner*>(object->queryInterface(kIdObjectSpawner)) : nullptr;
            if (spawner && spawner->getControlPointId() == id)
                spawner->setTeam(newTeam);
        }
}

void ControlPoint::setProgress(float progress)
{
    if (std::isfinite(progress))
        m_progress = progress;
    applyFlagHeight();
}

bool ControlPoint::getAllowCaptureByTeam(int team)
{
    return team == 1 || team == 2 ? m_allowCapture[team - 1] : false;
}

void ControlPoint::setAllowCaptureByTeam(int team, bool allow)
{
    if (team == 1 || team == 2)
        m_allowCapture[team - 1] = allow;
}

void ControlPoint::setTakeOverChangePerSecond(float rate)
{
    if (!std::isfinite(rate))
        return;
    // A rate that pushes towards an end already reached is dropped, and the old rate stays. At
    // progress 1, a rate of 0.1 is refused, while -0.1 and 0 go through.
    if ((rate > 0.0f && m_progress >= 1.0f) || (rate < 0.0f && m_progress <= 0.0f))
        return;
    m_rate = rate;
    m_rateChangeTime = static_cast<float>(core::getGameTime());
}

std::vector<std::pair<int, bool>> ControlPoint::getSupplyGroupsNeeded(int team)
{
    ControlPointTemplate::SupplyGroupList list;
    if (m_cpTemplate)
        m_cpTemplate->getSupplyGroupsNeeded(team, list);
    return list;
}

unsigned ControlPoint::getAreaValueTeam1()
{
    // The area value counts only for a point that was neutral at its last reset.
    return m_startedNeutral && m_cpTemplate ? m_cpTemplate->areaValueTeam1 : 0u;
}

unsigned ControlPoint::getAreaValueTeam2()
{
    return m_startedNeutral && m_cpTemplate ? m_cpTemplate->areaValueTeam2 : 0u;
}

float ControlPoint::getTimeToComplete()
{
    if (m_rate == 0.0f)
        return -1.0f;
    // Off the server update does not advance m_progress, so the change since the rate was set is
    // added here. Progress 0.25 with a rate of 0.05 set 5 seconds ago makes 0.5, which leaves 0.5
    // / 0.05 = 10 seconds.
    const float elapsed =
        controlPointIsServer() ? 0.0f : (static_cast<float>(core::getGameTime()) - m_rateChangeTime) * m_rate;
    return (1.0f - (m_progress + elapsed)) / std::fabs(m_rate);
}

void ControlPoint::update(float dt, int flags)
{
    world::Bundle::update(dt, flags);
    if (!controlPointIsServer() || controlPointGameStatus() != 1 || std::fabs(m_rate) <= kControlPointRateEpsilon)
        return;
    m_progress += m_rate * dt;
    int reached = -1;
    // Zeroing the rate keeps an arrival from being reported on every tick. From 0.95, a rate of
    // 0.2 and a dt of 0.5 give 1.05, so progress becomes 1 and reached 1. Landing exactly on 1
    // reports nothing yet; the next tick passes it.
    if (m_progress > 1.0f) {
        m_progress = 1.0f;
        m_rate = 0.0f;
        reached = 1;
    } else if (m_progress < 0.0f) {
        m_progress = 0.0f;
        m_rate = 0.0f;
        reached = 0;
    }
    // Sent once progress and rate are settled. The number in the event is the end that was
    // reached, 1 or 0, not a team.
    if (reached != -1 && g_pythonHost && g_pythonHost->isEnabled())
        g_pythonHost->dispatchEvent(kScriptControlPointChangedOwner, {ScriptValue::object(this), reached});
    applyFlagHeight();
}

} // namespace game
