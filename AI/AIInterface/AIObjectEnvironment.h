/*
 * Declares the object through which the AI library sees the world, together with the little state
 * it keeps between calls. Most queries read the live world afresh, while the combat area queries
 * work on copies and give current answers only after refreshCombatAreas. update has to be called
 * regularly for the decay to run. Because several queries share one work list, an instance serves
 * one query at a time.
 */
#pragma once
// The world as objects for the AI library ("IAIObjectEnvironment"): object
// and player queries, line tests, surface points, the level's static data
// and the decay of abandoned damaged vehicles. Made once by the game AI
// manager's createGameInterfaces, deleted by its destroyGameInterfaces.

#include "AI/AIInterface/NamedInterface.h"
#include "AI/Interface/IAIObjectEnvironment.h"
#include "Game/GameLogic/CombatArea.h"
#include "Scene/Object/IObjectManager.h"

#include <vector>

namespace ai {

// The NamedInterface base binds the implemented interface to its name constant. The class is
// final, and its methods are reached through the virtual interface.
class AIObjectEnvironment final : public NamedInterface<IAIObjectEnvironment, named::kObjectEnvironment> {
public:
    // The three collectors below append to out without clearing it. A null predicate accepts each
    // counterpart; otherwise the predicate decides, and it must not start another query on this
    // object.
    void collectAIObjectsInVolume(std::vector<IAIObject*>& out, const math::Frustum& volume,
                                  IAIObjectPredicate* predicate) override;
    void collectAIObjectsNear(std::vector<IAIObject*>& out, const math::Vec3& centre, float radius,
                              IAIObjectPredicate* predicate) override;
    void collectAllAIObjects(std::vector<IAIObject*>& out, IAIObjectPredicate* predicate) override;
    void getAIDestroyableObjects(std::vector<AIDestroyableObject>& out) override;
    void getPlayerIndexList(std::vector<int>& out) override;
    int countHumanPlayers() override;
    void collectControlledAIObjects(std::vector<IAIObject*>& out, IAIObjectPredicate* predicate) override;
    void collectControlledAIObjectsByPlayer(std::map<int, IAIObject*>& out, IAIObjectPredicate* predicate) override;
    IAIObject* getLocalPlayerVehicleAIObject() override;
    bool getLocalPlayerPosition(math::Vec3& out) override;
    bool getLocalPlayerTransform(math::Mat4& out) override;
    int getLocalPlayerIndex() override;
    // The reference points to a member that the next call refills.
    const std::vector<int>& getConnectedHumanPlayers() override;
    bool playerExists(int index) override;
    // Returns a player index, or -1 if no connected human is found.
    int findNextConnectedHuman(int index) override;
    bool rayTestPoint(const math::Vec3& from, const math::Vec3& to, int excluded, math::Vec3* hitPoint) override;
    // seeThroughCloser is always written. It is true only when an object blocks the line and a
    // see-through object lies nearer to the start than the hit.
    bool isLineBlocked(const math::Vec3& from, const math::Vec3& to, int excluded, bool soldiersToo,
                       bool& seeThroughCloser) override;
    // ignoredCount is the number of entries in ignoredIds. Each id leaves out the whole tree the
    // object belongs to, not just the object.
    bool rayTestIgnoring(const math::Vec3& from, const math::Vec3& to, const int* ignoredIds, int ignoredCount,
                         math::Vec3* hitPoint) override;
    bool rayTestHeight(const math::Vec3& from, const math::Vec3& to, int excluded, float& hitHeight) override;
    bool canReachBallistically(IAIObject* object, const math::Vec3& from, const math::Vec3& to,
                               int excluded) override;
    // Both points describe the same spot, once relative to the object and once in the world. The
    // choice is random, so repeated calls give different spots.
    void getRandomSurfacePoint(IAIObject* object, math::Vec3& pointInObject, math::Vec3& pointInWorld) override;
    bool getSoldierWeaponPose(math::Vec3& position, math::Vec3& direction, IAIPlayer* player) override;
    bool getSoldierWeaponPose2(math::Vec3& position, math::Vec3& direction, IAIPlayer* player) override;
    void getGroundBelow(IAIObject* object, const math::Vec3& point, float& height, math::Vec3& normal,
                        float& objectValue) override;
    void getMobileSpawnerPositions(std::vector<math::Vec3>& out) override;
    IAIObject* getAIObjectByName(const std::string& name) override;
    bool collectLevelGeometry(AIAreaRectangle& areas, std::vector<AIGeometryRecord>& staticObjects,
                              std::vector<AIGeometryRecord>& spawners,
                              std::vector<AIDestroyableGeometry>& destroyables,
                              std::vector<AIGeometryRecord>& ladders, std::vector<AIMeshRecord>& walkable) override;
    bool collectGeometryInBox(const math::Vec3& min, const math::Vec3& max, AIAreaRectangle& areas,
                              std::vector<AIGeometryRecord>& staticObjects, std::vector<AIGeometryRecord>& spawners,
                              std::vector<AIDestroyableGeometry>& destroyables,
                              std::vector<AIGeometryRecord>& ladders, std::vector<AIMeshRecord>& walkable) override;
    // False for an unknown id, so false does not prove that somebody occupies the object.
    bool isObjectFree(int objectId) override;
    void collectTeamOwnedObjects(std::vector<AITeamOwnedObject>& out, int team) override;
    bool alwaysTrue(IAIObject*) override { return true; }
    bool refreshCombatAreas() override;
    bool isInsideCombatArea(const math::Vec3& point) override;
    // Gives 255 when no areas have been copied, and getFirstAreaPoints then gives an empty list.
    std::uint8_t getFirstAreaFlag() override;
    void getFirstAreaPoints(std::list<math::Vec2>& out) override;
    void update() override;
    bool rayTestNearest(const math::Vec3& from, const math::Vec3& to, int excluded, bool soldiersToo,
                        bool& seeThroughCloser) override;

    // Game time of the last decay pass. It also moves on where this program is not the server and
    // no damage is dealt.
    double getLastDecayTime() const { return m_lastDecay; }

private:
    // Replaces the work list's objects by their counterparts and appends
    // them to out.
    void appendCounterparts(std::vector<IAIObject*>& out);
    // The object hit first on the line (objects, then the terrain).
    bool rayTest(const math::Vec3& from, const math::Vec3& to, int excluded, math::Vec3& hit);

    // Scratch list whose contents mean nothing between calls. It is a member so that its memory
    // can be reused from one query to the next.
    world::ObjectList m_work;
    // Backs the reference returned by getConnectedHumanPlayers, so it must live as long as this
    // object.
    std::vector<int> m_connectedHumans;
    // Copies: the areas of the manager go with their level.
    std::vector<game::CombatArea> m_combatAreas;
    // Starts at 0, so the first pass waits until the game time exceeds the decay interval. It
    // drops back to 0 when the clock runs backwards.
    double m_lastDecay = 0.0;
};

} // namespace ai
