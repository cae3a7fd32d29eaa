#pragma once
// What a sensing agent reads of the world: the clocks, the bot's vehicle as
// a viewer, the facts about one target as the bot's side knows them, the
// objects inside a view cone, the visibility test of one ray, and the
// notes the agent leaves on a target's information (noticed, attacked).
// Objects are named by their information handles for the bot's side. The
// library's world answers through the object environment and the
// information records; tests and benchmarks give their own.

#include "Core/Math/Vector.h"

#include <vector>

namespace ai {

class Bot;
class SensingAgent;

// The bot's vehicle as the scan needs it.
struct SensingViewer {
    int vehicleHandle = -1;
    int side = 0;
    math::Vec3 position;
    math::Vec3 eye;
    // The current view direction (unit length).
    math::Vec3 viewDirection{0.0f, 0.0f, 1.0f};
    float size = 0.0f;
    // Flagged as infantry in its information flags.
    bool infantry = false;
    bool isStatic = false;
    bool canBeDamaged = true;
    float health = 1.0f;
    bool hasMobile = false;
    float speed = 0.0f;
    float maxSpeed = 0.0f;
    // The two values of the template's hearing probability.
    float hearingA = 0.01f;
    float hearingB = 0.1f;
    int armourType = 0;
    bool armamentHasAmmunition = false;
    // The first weapon answers for aircraft only.
    bool antiAircraftOnly = false;
    // The player's view distance and vision state (1 to 3 narrow it).
    float viewDistance = 0.0f;
    int visionState = 0;
};

// One target as the bot's side knows it.
struct SensingTarget {
    int side = 0;
    int gameObjectId = 0;
    math::Vec3 position;
    float size = 0.0f;
    bool infantry = false;
    bool vehicle = false;
    // Its armament answers for aircraft (kind 6).
    bool aircraft = false;
    // The vehicle an infantry target sits in; -1 when on foot.
    int vehicleHandle = -1;
    bool targetable = true;
    bool attackable = true;
    bool hasHealth = false;
    float health = 1.0f;
    bool hasNoise = false;
    double lastNoiseTime = -1000.0;
    float noiseRange = 0.0f;
    bool hasVisibility = false;
    float visibleRange = 0.0f;
    int playerIndex = -1;
    bool playerAlive = false;
    bool camouflaged = false;
    // 1 standing, 2 crouching, 3 lying, 4 a fourth stance; 0 no soldier.
    int stance = 0;
    // A vehicle with an exposed seat whose eye looks at the viewer.
    bool exposedSeatFacing = false;
};

// The candidate query's filter: objects of another side within the range.
struct TargetFilter {
    int side = 0;
    math::Vec3 position;
    float rangeSquared = 0.0f;
    bool staticOnly = false;
    bool aircraftOnly = false;
};

// The candidate filter's test of one object (every world shares it).
bool acceptTarget(const TargetFilter& filter, const SensingTarget& target);

// A view cone: apex, direction, full field of view (radians) and far
// distance.
struct SensingCone {
    math::Vec3 apex;
    math::Vec3 direction{0.0f, 0.0f, 1.0f};
    float fov = 0.0f;
    // cos(fov / 2), kept with the field of view by setFov.
    float cosHalfFov = 1.0f;
    float nearDistance = 0.01f;
    float farDistance = 0.0f;
    void setFov(float radians);
    bool contains(const math::Vec3& point) const;
    // A rectangle of the ground plane that holds the cone.
    void bounds(float& minX, float& minZ, float& maxX, float& maxZ) const;
};

class SensingWorld {
public:
    virtual ~SensingWorld() = default;

    virtual double getGameTime() = 0;
    virtual double getRealTime() = 0;
    // The bot's vehicle; false when the bot controls none.
    virtual bool getViewer(const Bot& bot, SensingViewer& viewer) = 0;
    // False when the handle names no object for the side.
    virtual bool getTarget(int handle, int side, SensingTarget& target) = 0;
    // The handles (for the filter's side) of the objects in the cone that
    // the filter accepts, appended.
    virtual void findInCone(const SensingCone& cone, const TargetFilter& filter, std::vector<int>& out) = 0;
    // The target's driver and attached objects with information, appended.
    virtual void getAttached(int, int, std::vector<int>&) {}
    // True when nothing but the ignored objects blocks the ray; direct
    // tells whether the ray met the target itself.
    virtual bool isRayClear(const math::Vec3& from, const math::Vec3& to, const std::vector<int>& ignore,
                            float threshold, bool& direct) = 0;
    // The ray's sample point on the target.
    virtual math::Vec3 samplePoint(int handle, int side, int ray) = 0;
    // Tells the target's information that the side noticed it at now; true
    // when the information changed.
    virtual bool noteNoticed(int handle, int side, double now, float weight) = 0;
    virtual void setAttacked(int handle, int side, bool attacked) = 0;
    // In [0, 1].
    virtual float random() = 0;
    // How near a camouflaged player must be to be sensed (AI settings).
    virtual float getPlayerSensingRange() = 0;
    // The agents of the bots in the viewer's vehicle other than the
    // bot's own, appended.
    virtual void getSharingAgents(const Bot&, std::vector<SensingAgent*>&) {}
};

// The world every new bot's look controller gives the sensing agent it
// makes; null while the library runs no AI (such bots get no agent). The
// caller of the setter keeps the world alive while bots exist.
SensingWorld* librarySensingWorld();
void setLibrarySensingWorld(SensingWorld* world);

} // namespace ai
