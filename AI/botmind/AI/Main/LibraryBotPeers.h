#pragma once
// The library's own answers to what the bot manager, AIMain and the
// couriers ask of path finding, each bot's path follower, the mine
// manager, hearing and the squads (while the squad manager exists). The AI
// object installs them when it makes path finding; every other service
// keeps the "absent" defaults until its owner installs its side.

#include "AI/Main/BotPeerServices.h"

namespace ai {

class LibraryBotPeers final : public BotPeerServices {
public:
    bool hasPathFinding() override;
    // Makes the search slots unless the maps' loading made them already.
    void startPathFinding() override;
    void resetPathFinding() override;
    void resetObstacles() override;
    void runPathSearches(double seconds) override;
    bool isPathFailed(Bot& bot) override;
    // The follower has a new destination or a request to submit or collect.
    bool wantsPathSearch(Bot& bot) override;
    void maintainPathFollower(Bot& bot) override;
    void releasePath(Bot& bot) override;
    void stopPathFollower(Bot& bot) override;
    // A human boarded the bot's vehicle: the stuck timer starts again.
    void waitPathFollower(Bot& bot) override;
    void placePathFollower(Bot& bot, const math::Vec3& position) override;
    void updatePathTool(bool flag) override;
    void addObstacle(int& id, bool initiallyWalkable, const math::Vec3& min, const math::Vec3& max,
                     const math::Mat4& transform) override;
    void applyObstacle(int id) override;
    void resetObstacle(int id) override;
    void restoreObstacle(int id) override;
    void buildCostClasses() override;

    void updateMines() override;
    void resetMines() override;

    // The bot's radio expires its inbox and sends what is due (a bot
    // without messaging has nothing to do).
    void updateMessaging(Bot& bot, double gameTime) override;
    // The team radio is the library's handler while the AI object keeps
    // one; its reset clears the side timers and the spot tables.
    bool hasTeamRadio() override;
    void resetTeamRadio() override;
    // A radio message of the game that reaches the receiver's bot: the
    // handler delivers it (unmuted) into the bot's inbox of the message's
    // kind. A receiver without a bot, or a bot without messaging, hears
    // nothing.
    void teamRadioMessage(const RadioMessageInfo& message, int sender, int receiver) override;

    // The bot's sensing agent takes the noise (a bot without one hears
    // nothing).
    void heardObject(Bot& bot, int handle) override;
    // A threat event for the bot: the source's and the impact's points,
    // the source unit's strengths per combat type, strong for a hit, the
    // game time and the weight as its decay; handed to the bot's sensing
    // with the source's handle.
    void threatSeen(Bot& bot, int sourceHandle, const math::Vec3& from, const math::Vec3& at, bool direct,
                    float weight) override;

    // The strategic object manager holds at least one area.
    bool hasStrategicObjects() override;
    // The game's destroyable obstacles as the manager's tracked objects: an
    // object handed over is tracked (once; the directions are refreshed, the
    // marks kept), a destroyed one marked with its attacker's player index,
    // a restored one unmarked, a removed one forgotten. The lookups answer
    // the object's tracked entry, null when it is not tracked.
    void updateStrategicObject(IAIObject* object) override;
    void removeStrategicObject(IAIObject* object) override;
    void* findStrategicObject(IAIObject* key, int value) override;
    void* findStrategicObjectByKey(IAIObject* key) override;

    // ---- The strategic AI of each side (made on the library's world).
    SAI* createSAI(int side, int xDimension, int yDimension, const math::Vec2& lower,
                   const math::Vec2& upper) override;
    // The bots' listeners that point at it go first.
    void destroySAI(SAI* sai) override;
    void saiAddBot(SAI* sai, Bot& bot) override;
    void saiRemoveBot(SAI* sai, Bot& bot) override;
    void saiUpdate(SAI* sai, double budget) override;
    // AIMain's restart: the side's strategic AI is reset.
    bool saiValidate(SAI* sai) override;
    void saiReconsiderBot(SAI* sai, int botIndex) override;
    void saiSetDimensions(SAI* sai, int x, int y) override;
    // On: a player took the side's commander role.
    void saiSetStrategySwitch(SAI* sai, bool on) override;
    // The asset requests A to D of a squad of the side.
    void saiStrategicEvent(SAI* sai, int which, int squad, const math::Vec3& position) override;

    // ---- Squads (the squad manager's instance; absent while there is none).
    bool hasSquadManager() override;
    void updateSquads(double gameTime) override;
    void forgetPlayer(int playerId) override;
    // The game reports an order for the player's squad: a leader's order
    // (accepted) or the commander's.
    void squadOrder(int playerId, int kind, bool accepted) override;
    void updateSquadMember(int squad, int slot) override;
    void assignSquadMember(int playerId, int slot, int squad) override;
    // The player left the squad.
    void squadChanged(int playerId, int slot, int squad) override;
    void rebuildSquads() override;
    void registerSquadBot(int playerId, int side) override;
};

} // namespace ai
