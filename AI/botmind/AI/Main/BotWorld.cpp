/*
 * Gives the bots one shared way to the world and stands in a do-nothing world while none is
 * installed. botWorld() hands out a reference in both cases, so its callers need no null test, and
 * isBotWorldInstalled() tells the two cases apart. setBotWorld() swaps a plain static pointer
 * without a lock and takes no ownership.
 */
#include "AI/Main/BotWorld.h"

#include "Core/DebugMessage.h"

namespace ai {

namespace {

// Answers as a world without records or strategic objects.
class EmptyBotWorld final : public BotWorld {
public:
    double getGameTime() override { return 0.0; }
    double getRealTime() override { return 0.0; }
    // Unlike the clocks this is not 0, so dividing by the tick length stays finite; 1/30 is about
    // 0.033 seconds.
    double getTickLength() override { return 1.0 / 30.0; }
    bool hasRecord(int) override { return false; }
    ObjectInformation* getRecord(int) override { return nullptr; }
    int getGameObjectId(int) override { return 0; }
    int getSide(int) override { return -1; }
    int getPlayerIndex(int) override { return -1; }
    std::uint32_t getTypes(int) override { return 0; }
    math::Vec3 getPosition(int) override { return {}; }
    // A unit vector rather than a zero one, so the axis still has a length and a direction.
    math::Vec3 getForwardAxis(int) override { return {0.0f, 0.0f, 1.0f}; }
    int getSoldierPose(int) override { return 0; }
    bool isStatic(int) override { return false; }
    void scaleClaim(int, float) override {}
    bool getEquipmentType(int, int&) override { return false; }
    void updateUnit(int, double) override {}
    bool getVelocity(int, math::Vec3&) override { return false; }
    bool getHealthShare(int, float&) override { return false; }
    bool getExtent(int, float&) override { return false; }
    int getItemCount(int) override { return 0; }
    bool getItem(int, int, BotArmamentItem&) override { return false; }
    int getCurrentItem(int) override { return -1; }
    void useItem(int, int, float, int, bool) override {}
    void refreshItem(int, int) override {}
    bool hasCollisionReport(int) override { return false; }
    bool getCollisionReport(int, BotCollisionReport&) override { return false; }
    void acknowledgeCollisionReport(int) override {}
    bool getStrategicObject(int, int, const math::Vec3&, BotStrategicObject&) override { return false; }
    bool randomPointInArea(int, int, float, math::Vec3&) override { return false; }
};

EmptyBotWorld s_emptyWorld;
BotWorld* s_world = nullptr;
// Limits the message in botWorld() to one for each spell without a world, however often the bots
// ask.
bool s_reported = false;

} // namespace

BotWorld& botWorld()
{
    if (s_world)
        return *s_world;
    if (!s_reported) {
        s_reported = true;
        QV_LOG << "AI: no world is installed for the bots; they see no object and act on nothing";
    }
    return s_emptyWorld;
}

void setBotWorld(BotWorld* world)
{
    s_world = world;
    // Arms the message again: after a world is installed and later replaced by null, the next
    // botWorld() call logs once more.
    s_reported = false;
}

bool isBotWorldInstalled()
{
    return s_world != nullptr;
}

} // namespace ai
