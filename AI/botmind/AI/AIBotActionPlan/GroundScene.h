#pragma once
// What the ground steering (tank, mech and car path analyses and their
// obstacle probes) reads of a bot and its surroundings in one frame: a
// snapshot of the bot's own object and of every object in its path
// follower's nearby list, the bot's ground-steering memory, the Mobile
// template values, the path-finding ray query and the calls that reach
// other objects (honking at a friend, engaging a vehicle). The analyses
// work on this snapshot only, so they can be driven without a game;
// readGroundScene fills it from the bot's own records.

#include "AI/Interface/AIPlayerInputRecord.h"
#include "AI/Main/InformationTypes.h"
#include "Core/Math/Vector.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace ai {

class Bot;

// One object as the ground steering sees it.
struct GroundBody {
    int handle = -1;
    std::uint32_t types = 0;
    int team = 0;
    math::Vec3 position;
    // Rows of the transform (unit vectors).
    math::Vec3 right{1.0f, 0.0f, 0.0f};
    math::Vec3 up{0.0f, 1.0f, 0.0f};
    math::Vec3 forward{0.0f, 0.0f, 1.0f};
    bool hasPhysical = false;
    float radius = 0.0f;
    // The radius of the sphere about the position that holds the object.
    float length = 0.0f;
    // In the object's own frame.
    math::Vec3 centreOffset;
    float health = 1.0f;
    bool hasMobile = false;
    math::Vec3 velocity;
    float speed = 0.0f;
    // Its Unit information has a controlling player.
    bool hasControllingPlayer = false;
    // Its game player is a bot (or it has none).
    bool isBot = true;
    // Its player (-1 none), whom a honk reaches.
    int playerIndex = -1;

    // Inline: the probes ask these of every nearby body several times a frame.
    bool isSoldier() const { return (types & informationTypeBit(ITSoldier)) != 0; }
    // The centre offset turned by the transform, added to the position.
    math::Vec3 centre() const
    {
        return position + right * centreOffset.x + up * centreOffset.y + forward * centreOffset.z;
    }
};

// The path-finding ray query over the vehicle's map: the hit point (the end
// when nothing is hit) and kind 4 when nothing is hit; false when the query
// fails (the caller takes the zero vector).
class GroundRayQuery {
public:
    virtual ~GroundRayQuery() = default;
    virtual bool cast(const math::Vec3& from, const math::Vec3& to, math::Vec3& hit, int& kind) = 0;
};

// What the steering does to others.
class GroundActions {
public:
    virtual ~GroundActions() = default;
    // Honks at the friend's player.
    virtual void honkAt(const GroundBody& body) = 0;
    // Tells the object's game vehicle to engage (1, then 2).
    virtual void engage(int handle) = 0;
};

// The per-bot memory the analyses read and write.
struct GroundMemory {
    int tankState = 0;
    int avoidSide = 0;
    int blocker = -1;
    math::Vec3 blockerPosition;
    bool blockerConfirmed = false;
    int reportedBlocker = -1;
    int notedObstacle = -1;

    bool setAvoidSide(int side)
    {
        const bool changed = side != avoidSide;
        avoidSide = side;
        return changed;
    }
};

// The Mobile template values.
struct GroundMobileValues {
    float maxSpeed = 0.0f;
    float spaceNeededTweak = 0.0f;
    float speedAtZeroSpace = 0.0f;
    float backingSpeed = 0.0f;
};

struct GroundScene {
    GroundBody own;
    GroundMobileValues mobile;
    const GroundBody* nearby = nullptr;
    std::size_t nearbyCount = 0;
    GroundMemory* memory = nullptr;
    GroundRayQuery* rays = nullptr;
    GroundActions* actions = nullptr;
    // The vehicle the bot is told to change to (-1 none) and whether it
    // resolves to an object that is no vehicle (its seat's vehicle is then
    // not counted as traffic).
    int changeVehicleSeat = -1;

    // The nearby body of the handle; null when it is not in the list.
    const GroundBody* find(int handle) const;
};

// The bot's ray query (a straight walk over the navigation mesh of its
// vehicle's map: reaching the end is no hit, kind 4; a walk that stops gives
// the point where it stopped, kind 1; a start off the map fails) and its
// actions (a honk is the bot radio's call-out; the game's vehicle interface
// has no engage operation, so engaging does nothing).
class BotGroundServices final : public GroundRayQuery, public GroundActions {
public:
    explicit BotGroundServices(Bot& bot) : m_bot(bot) {}
    bool cast(const math::Vec3& from, const math::Vec3& to, math::Vec3& hit, int& kind) override;
    void honkAt(const GroundBody& body) override;
    void engage(int handle) override;

    int map = -1;
    int kind = -1;

private:
    Bot& m_bot;
};

// Fills the scene from the bot: its own object (false when it has none, or
// no Mobile or Physical information), the nearby list of its path follower
// (handles that resolve, the own object left out), its ground-steering
// memory copied into `memory`, and the services. The bodies are kept in a
// buffer reused by every call on the thread.
bool readGroundScene(Bot& bot, GroundScene& scene, GroundMemory& memory, BotGroundServices& services);
// Writes the memory back into the bot.
void storeGroundMemory(Bot& bot, const GroundMemory& memory);

namespace ground {

inline float clamp(float x, float low, float high)
{
    return x < low ? low : (x > high ? high : x);
}
inline float sign(float x)
{
    return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f);
}
// The signed angle from a to b, two horizontal unit vectors given by (x, z).
float signedAngle(float ax, float az, float bx, float bz);
// The horizontal unit vector of v; (0, 0, 0) when it has no horizontal part.
// Inline: called out of line, the vector it hands back is stored in halves
// and read whole, which stalls the caller on every frame.
inline math::Vec3 flatUnit(const math::Vec3& v)
{
    const float l2 = v.x * v.x + v.z * v.z;
    // Already a unit: the root is 1 and dividing by it changes nothing.
    if (l2 == 1.0f)
        return math::Vec3(v.x, 0.0f, v.z);
    const float l = std::sqrt(l2);
    if (!(l > 1e-6f) || !std::isfinite(l))
        return math::Vec3();
    return math::Vec3(v.x / l, 0.0f, v.z / l);
}

} // namespace ground
} // namespace ai
