#pragma once
// LadderContainer ("LadderContainer"): the player-controlled object a soldier
// sits in while it climbs a ladder. The ladder creates one when a soldier
// walks into it and puts the soldier in it; the container moves along the
// ladder with the throttle, sets the soldier down at an exit (top, bottom,
// side) and is destroyed. The soldier's place along the ladder goes into
// its networked state each step.

#include "Game/Objects/Game/LadderClimb.h"
#include "Game/Objects/Game/PlayerControlObject.h"
#include "Game/Objects/Game/PlayerControlObjectTemplate.h"

namespace game {

class Ladder;

// The template flag every ladder container template carries.
constexpr std::uint32_t kLadderContainerTemplateFlag = 64;
// The object flags of a ladder container.
constexpr std::uint32_t kLadderContainerObjectFlags = 0x1008;

class LadderContainerTemplate : public PlayerControlObjectTemplate {
public:
    LadderContainerTemplate();
    // The class factory.
    static void* createInstance(int interfaceId, core::IRefCounted* outer);

    int getClassId() override;
    world::IObjectTemplate* castToClass(int classId) override;
    world::IObject* createObject() override;

protected:
    ~LadderContainerTemplate() override = default;
};

class LadderContainer : public PlayerControlObject {
public:
    explicit LadderContainer(LadderContainerTemplate* objectTemplate);

    // The ladder climbed (by id: a ladder destroyed meanwhile is none).
    void setLadder(Ladder* ladder);
    Ladder* getLadder() const;

    void update(float dt, int flags) override;
    // The climber's networked state is the container's: the soldier's
    // networkable stands for it (none while nobody climbs).
    void* getNetworkable() override;
    // The climber keeps looking through his soldier's camera.
    world::IObject* getCamera() override;
    // Hits do not concern a climber.
    bool onHit(world::IObject*, const math::Vec3&, const math::Vec3&, const math::Vec3&, int, int,
               const world::CollisionHit*, const world::CollisionHit*) override
    {
        return false;
    }
    void handlePlayerInput(world::IPlayer* player, const io::PlayerInputFrame& input, float dt, int flags) override;
    // Entry: the player's soldier is seated and the container placed on the
    // ladder at the soldier's height.
    bool enter(world::IPlayer* player) override;
    // Exit: the soldier is set down at the exit point of the exit type.
    void exit() override;
    int getTeam() override;
    bool getSoldierExitPoint(math::Vec3& out) override;

    // Adds to the impulse along the ladder, kept within -30..30.
    void addImpulse(float value) { ladderAddImpulse(m_climber, value); }
    // Lets the occupant off the ladder where it is.
    void eject();

    const LadderClimber& climber() const { return m_climber; }
    bool justLeft() const { return m_justLeft; }
    // The soldier climbing, or null.
    world::IObject* occupant() { return getOccupyingSoldier(); }

protected:
    ~LadderContainer() override = default;

private:
    // The downward look angle of the occupant, degrees.
    float lookDownDegrees();

    int m_ladderId = 0;
    LadderClimber m_climber;
    bool m_justLeft = false;
};

// Where the soldier may be put off or onto a ladder: standing, clear of
// moving objects. Anything that is not a soldier fits anywhere.
LadderPlacementTest ladderSoldierPlacementTest(world::IObject* soldier);

} // namespace game
