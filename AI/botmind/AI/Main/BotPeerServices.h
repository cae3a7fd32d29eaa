#pragma once
// What AIMain, the bot manager and the couriers ask of the library's
// services that sit beside them and are kept elsewhere: the strategic AI of
// each side, the squads, path finding with each bot's path follower, bot
// messaging and team radio, sensing, the mine manager and the auto
// controllers. Each of those services installs its side of this interface
// when it exists; until then the default answers "absent" and does
// nothing, so every step that needs the service is skipped, as it is when
// the service is left out of a level.

#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"

namespace ai {

class Bot;
class IAIObject;
class SAI;
struct RadioMessageInfo;

class BotPeerServices {
public:
    virtual ~BotPeerServices() = default;

    // ---- Strategic AI per side.
    // A new strategic AI for the side over the rectangle; null when none is
    // made.
    virtual SAI* createSAI(int /*side*/, int /*xDimension*/, int /*yDimension*/, const math::Vec2& /*lower*/,
                           const math::Vec2& /*upper*/)
    {
        return nullptr;
    }
    virtual void destroySAI(SAI* /*sai*/) {}
    virtual void saiAddBot(SAI* /*sai*/, Bot& /*bot*/) {}
    virtual void saiRemoveBot(SAI* /*sai*/, Bot& /*bot*/) {}
    virtual void saiUpdate(SAI* /*sai*/, double /*budget*/) {}
    // The side's self-check; true when it holds.
    virtual bool saiValidate(SAI* /*sai*/) { return true; }
    // The bot lost its vehicle binding, was killed or went down.
    virtual void saiReconsiderBot(SAI* /*sai*/, int /*botIndex*/) {}
    virtual void saiSetDimensions(SAI* /*sai*/, int /*x*/, int /*y*/) {}
    virtual void saiSetStrategySwitch(SAI* /*sai*/, bool /*on*/) {}
    // Strategic events A to D (0 to 3).
    virtual void saiStrategicEvent(SAI* /*sai*/, int /*which*/, int /*squad*/, const math::Vec3& /*position*/) {}

    // ---- Strategic objects.
    virtual bool hasStrategicObjects() { return false; }
    virtual bool validateStrategicObjects() { return true; }
    virtual void updateStrategicObject(IAIObject* /*object*/) {}
    // The game no longer keeps the object.
    virtual void removeStrategicObject(IAIObject* /*object*/) {}
    virtual void rebuildStrategicTables() {}
    virtual void* findStrategicObject(IAIObject* /*key*/, int /*value*/) { return nullptr; }
    virtual void* findStrategicObjectByKey(IAIObject* /*key*/) { return nullptr; }
    virtual int getStrategicObjectValue(IAIObject* /*object*/) { return 0; }

    // ---- Squads.
    virtual bool hasSquadManager() { return false; }
    virtual void updateSquads(double /*gameTime*/) {}
    virtual void forgetPlayer(int /*playerId*/) {}
    virtual void squadOrder(int /*squad*/, int /*kind*/, bool /*accepted*/) {}
    virtual void squadSlotEmptied(int /*squad*/, int /*side*/) {}
    virtual void setCommanderTarget(const math::Vec3& /*target*/, int /*side*/) {}
    virtual void updateSquadMemberOfObject(IAIObject* /*object*/, int /*squad*/) {}
    virtual void updateSquadMember(int /*squad*/, int /*slot*/) {}
    virtual void assignSquadMember(int /*playerId*/, int /*slot*/, int /*squad*/) {}
    virtual void squadChanged(int /*value*/, int /*slot*/, int /*squad*/) {}
    // Refreshes every squad, then registers the bots with the squads.
    virtual void rebuildSquads() {}
    virtual void registerSquadBot(int /*playerId*/, int /*side*/) {}
    virtual void reportEngagement(int /*playerId*/, IAIObject* /*target*/) {}
    virtual void reportHumanEngaged(int /*humanPlayerId*/, int /*byPlayerId*/) {}

    // ---- Path finding and a bot's path follower.
    virtual bool hasPathFinding() { return false; }
    // AIMain's start: the search slots the bots' path requests borrow, then
    // the maps' navigation meshes.
    virtual void startPathFinding() {}
    virtual void resetPathFinding() {}
    virtual void resetObstacles() {}
    // Runs the path searches for the seconds given.
    virtual void runPathSearches(double /*seconds*/) {}
    virtual bool isPathFailed(Bot& /*bot*/) { return false; }
    // The follower is active and has a new destination to search for.
    virtual bool wantsPathSearch(Bot& /*bot*/) { return false; }
    // Collects the objects near the bot and, when recently updated,
    // monitors its path.
    virtual void maintainPathFollower(Bot& /*bot*/) {}
    virtual void releasePath(Bot& /*bot*/) {}
    virtual void stopPathFollower(Bot& /*bot*/) {}
    virtual void waitPathFollower(Bot& /*bot*/) {}
    virtual void placePathFollower(Bot& /*bot*/, const math::Vec3& /*position*/) {}
    virtual void warnPathFollower(Bot& /*bot*/, const math::Vec3& /*position*/, float /*strength*/) {}
    virtual void updatePathTool(bool /*flag*/) {}
    virtual void addObstacle(int& id, bool /*initiallyWalkable*/, const math::Vec3& /*min*/,
                             const math::Vec3& /*max*/, const math::Mat4& /*transform*/)
    {
        id = -1;
    }
    virtual void applyObstacle(int /*id*/) {}
    virtual void resetObstacle(int /*id*/) {}
    virtual void restoreObstacle(int /*id*/) {}
    virtual void buildCostClasses() {}

    // ---- Messaging and team radio.
    virtual void updateMessaging(Bot& /*bot*/, double /*gameTime*/) {}
    virtual void sendMessage(Bot& /*bot*/, int /*kind*/, int /*b*/, int /*c*/, double /*delay*/, int /*recipient*/) {}
    virtual void relayMessage(Bot& /*bot*/, int /*message*/, int /*data*/) {}
    virtual bool hasTeamRadio() { return false; }
    virtual void resetTeamRadio() {}
    virtual void teamRadioMessage(const RadioMessageInfo& /*message*/, int /*sender*/, int /*kind*/) {}
    virtual void teamRadioCommanderRequest(IAIObject* /*object*/, int /*team*/) {}

    // ---- Sensing.
    // The bot heard the object (its information handle for the bot's side).
    virtual void heardObject(Bot& /*bot*/, int /*handle*/) {}
    // A threat seen by the bot (a shot that passed it, a hit it took).
    virtual void threatSeen(Bot& /*bot*/, int /*sourceHandle*/, const math::Vec3& /*from*/, const math::Vec3& /*at*/,
                            bool /*direct*/, float /*weight*/)
    {
    }
    virtual void lookUpRecord(Bot& /*bot*/, int /*handle*/) {}

    // ---- Mines, auto controllers and the per-step interfaces.
    virtual void updateMines() {}
    virtual void resetMines() {}
    virtual void updateAutoControllers() {}
    virtual void resetAutoControllersStarted() {}
    virtual void clearRecentEvents() {}
    virtual void noteRecentEvent(int /*key*/, int /*playerId*/, double /*time*/) {}
    // The behaviour registry's index of a behaviour name; -1 for none.
    virtual int behaviourIndex(const char* /*name*/) { return -1; }
};

// The installed services (the defaults when none is installed).
BotPeerServices& botPeers();
// Installs services (null: the defaults). The caller keeps them alive.
void setBotPeers(BotPeerServices* services);
// The installed services; null when none is.
BotPeerServices* installedBotPeers();

} // namespace ai
