// The bot's side of its path follower.

#include "AI/Main/BotPathAgent.h"

#include "AI/Interface/IAIInformationEnvironment.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotWorld.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PhysicalInformation.h"

#include <algorithm>
#include <cmath>

namespace ai {

namespace {

// Objects that may stand in a bot's way: those that move and those typed
// as obstacles.
class BlockingObjectFilter final : public IInformationFilter {
public:
    bool accept(const ObjectInformation& record) override
    {
        return record.getMobile() || (record.getTypes() & informationTypeBit(ITObstacle)) != 0;
    }
};

} // namespace

ObjectInformation* BotPathAgent::record()
{
    // Looked up afresh on each call and null when the world has no record for the handle, so
    // callers must test it.
    return botWorld().getRecord(m_bot.getVehicleHandle());
}

bool BotPathAgent::hasObject()
{
    return record() != nullptr;
}

math::Vec3 BotPathAgent::getPosition()
{
    return botWorld().getPosition(m_bot.getVehicleHandle());
}

math::Vec3 BotPathAgent::getForward()
{
    return botWorld().getForwardAxis(m_bot.getVehicleHandle());
}

float BotPathAgent::getSpeed()
{
    math::Vec3 velocity;
    // The full length is taken, so vertical movement counts as speed too; without a known velocity
    // the answer is 0.
    return botWorld().getVelocity(m_bot.getVehicleHandle(), velocity) ? velocity.length() : 0.0f;
}

MobilePathRecord BotPathAgent::getPathRecord(int map)
{
    ObjectInformation* own = record();
    MobileInformation* mobile = own ? own->getMobile() : nullptr;
    // Without a record or a Mobile part the follower gets a default path record rather than an
    // error.
    return mobile ? mobile->getPathState(map) : MobilePathRecord();
}

int BotPathAgent::getMap()
{
    ObjectInformation* own = record();
    MobileInformation* mobile = own ? own->getMobile() : nullptr;
    return mobile ? mobile->getVehicleNumber() : -1;
}

int BotPathAgent::getVehicleKind()
{
    int kind = -1;
    // The lookup's success decides, so anything a failed lookup wrote to kind is ignored.
    return botWorld().getEquipmentType(m_bot.getVehicleHandle(), kind) ? kind : -1;
}

bool BotPathAgent::isVehicleMode()
{
    ObjectInformation* own = record();
    // False also when there is no record, so false alone does not prove a soldier.
    return own && (own->getTypes() & informationTypeBit(ITSoldier)) == 0;
}

float BotPathAgent::getRadius()
{
    float extent = 0.0f;
    // An infinite or NaN extent becomes 0, which keeps it out of the follower's distance sums.
    return botWorld().getExtent(m_bot.getVehicleHandle(), extent) && std::isfinite(extent) ? extent : 0.0f;
}

float BotPathAgent::getStrongestMovementInput()
{
    float strongest = 0.0f;
    // The sign is dropped so that reversing counts like driving forward: throttle -0.8 with yaw
    // 0.3 gives 0.8.
    for (int id : {BISprint, BIThrottle, BIYaw})
        strongest = std::max(strongest, std::fabs(m_bot.getInput(id)));
    return strongest;
}

void BotPathAgent::setActionInput(float value)
{
    m_bot.setInput(BIAction, value);
}

int BotPathAgent::getBotIndex()
{
    return m_bot.getBotIndex();
}

double BotPathAgent::getGameTime()
{
    return botWorld().getGameTime();
}

void BotPathAgent::queryBlockingObjects(std::vector<int>& handles, const math::Vec3& centre, float radius,
                                        bool units)
{
    auto* environment =
        AIInterfaceTable::get<IAIInformationEnvironment>(AIInterfaceTable::IAIInformationEnvironment);
    // The caller's list stays as it was when the environment is absent.
    if (!environment)
        return;
    BlockingObjectFilter filter;
    std::vector<int> found;
    environment->queryCircleAt(found, centre, radius, m_bot.getTeam(), units, &filter);
    // Results go through a separate vector and are appended, so handles already in the list
    // survive; duplicates are not removed.
    handles.insert(handles.end(), found.begin(), found.end());
}

bool BotPathAgent::isObjectAt(int handle, const math::Vec3& point)
{
    ObjectInformation* object = botWorld().getRecord(handle);
    // Soldiers and objects without a physical part never count as standing on the point.
    if (!object || !object->getPhysical() || (object->getTypes() & informationTypeBit(ITSoldier)) != 0)
        return false;
    const float radius = object->getCollisionRadius();
    // Comparing squares saves a root, and the edge counts as inside: with radius 5, a point 3 and
    // 4 away along two axes gives 25 <= 25, true.
    return (object->getPosition() - point).lengthSquared() <= radius * radius;
}

bool BotPathAgent::isEngagedWithEnemy()
{
    if (!m_bot.isEngaged())
        return false;
    const int side = botWorld().getSide(m_bot.getSelectedObject());
    // For a bot of team 1, a selected object of side 2 gives true, while side 1 and the unknown
    // side -1 give false.
    return side != -1 && side != m_bot.getTeam();
}

int BotPathAgent::getReportedBlocker()
{
    // Read once: the ground analysis reports again each frame it runs, and
    // a report it stopped renewing (the bot left the vehicle, its plan
    // ended) must not send the follower round an object later.
    const int handle = m_bot.getReportedBlocker();
    // -1 stands for no report, so a second read finds nothing until a new blocker is reported.
    m_bot.reportBlocker(-1);
    return handle;
}

bool BotPathAgent::getObjectCircle(int handle, math::Vec3& centre, float& radius)
{
    ObjectInformation* object = botWorld().getRecord(handle);
    PhysicalInformation* physical = object ? object->getPhysical() : nullptr;
    // On failure centre and radius are left unwritten, so the caller must check the result first.
    if (!physical)
        return false;
    centre = object->getPosition();
    // Magnitudes are compared, so radii of -4 and 3 give 4. The circle can therefore be wider than
    // the collision radius isObjectAt tests against.
    radius = std::max(std::fabs(physical->getCollisionRadius()), std::fabs(physical->getBoundsRadius()));
    return true;
}

} // namespace ai
