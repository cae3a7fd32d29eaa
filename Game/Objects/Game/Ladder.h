#pragma once
// Ladder ("Ladder"): a static object of the level that soldiers climb. Each
// ladder has an id, known program-wide, and computes once its height, top
// and bottom from its geometry, the terrain, the water and what lies below
// it. It tells when a climber reached the top, the bottom or the ground,
// where a climber steps off (top, bottom or side exit) and how far up the
// ladder an object is (the climb fraction the soldier's network state
// carries). All numbers that shape the climb are tweak variables.

#include "Core/Math/Matrix.h"
#include "Game/Objects/Base/SimpleObject.h"
#include "Game/Objects/Base/SimpleObjectTemplate.h"
#include "Game/Objects/Game/TriggerAreaTemplateAccess.h"

#include <cstdint>
#include <string>

namespace anim {
class AnimationSystem;
}

namespace game {

class LadderTemplate : public world::SimpleObjectTemplate, public ILadderTemplateAccess {
public:
    LadderTemplate() = default;

    void* queryInterface(int interfaceId) override;
    int getClassId() override;
    world::IObjectTemplate* castToClass(int classId) override;
    world::IObject* createObject() override;

    void setSeatAnimationSystem(const std::string& name) override;
    std::string getSeatAnimationSystem() override;

protected:
    ~LadderTemplate() override;

private:
    anim::AnimationSystem* m_seatAnimationSystem = nullptr;
};

// What checkLimits reports.
enum LadderLimit : int {
    LLFree = 0,
    LLTop = 1,
    LLBottom = 2,
    LLGround = 3,
};

// Exit types of getExitPosition.
enum LadderExit : int {
    LEHere = 0,
    LETop = 1,
    LEBottom = 2,
    LESide = 3,
};

class Ladder : public world::SimpleObject {
public:
    explicit Ladder(LadderTemplate* objectTemplate);

    int getLadderId() const { return m_ladderId; }

    // The extents, computed on first use.
    float getHeight();
    float getTop();
    float getBottom();
    float getRawBottom();
    // Forgets the extents (the level's ground changed).
    void markExtentsDirty() { m_extentsDirty = true; }

    // For a climber at the transform's position moving up or down.
    LadderLimit checkLimits(const math::Mat4& transform, bool up, bool down);
    // The height held between the bottom margin and the top, one unit below
    // the position.
    math::Vec3 clampToLadder(const math::Vec3& position);
    // Where a climber at the position steps off; the position itself
    // without a ladder. 1.01 above the exit point in every case.
    static math::Vec3 getExitPosition(Ladder* ladder, const math::Vec3& position, int exitType);
    // How far up the ladder the object's root is, 0 to 1; setting it moves
    // the root to that height (x and z kept).
    float getClimbFraction(world::IObject* object);
    void setClimbFraction(world::IObject* object, float fraction);

    // A soldier walking into the ladder facing it, looking level or up (or
    // down by the down-angle limit near the top), with room beside the
    // ladder, is put on it; other hits are the static object's.
    bool onHit(world::IObject* other, const math::Vec3& velocity, const math::Vec3& normal, const math::Vec3& offset,
               int material, int otherMaterial, const world::CollisionHit* hit,
               const world::CollisionHit* otherHit) override;
    // Puts the soldier in a new ladder container on this ladder (when its
    // player controls the soldier itself and it is not on this ladder
    // already); takes it off this ladder and destroys its container.
    void attachSoldier(world::IObject* soldier);
    void releaseSoldier(world::IObject* soldier);

    // The ladder of the id, or null.
    static Ladder* findLadder(int ladderId);
    // The id the next ladder takes.
    static int peekNextLadderId();

protected:
    ~Ladder() override;

private:
    void computeExtents();

    int m_ladderId;
    bool m_extentsDirty = true;
    float m_height = 2.0f;
    float m_top = 0.0f;
    float m_bottom = 0.0f;
    float m_rawBottom = 0.0f;
};

// The ladder tweak variables, created at start-up with their defaults.
void registerLadderTweakVariables();
float ladderVar(const char* name);

// The active template when it is a ladder template.
LadderTemplate* activeLadderTemplate();

} // namespace game
