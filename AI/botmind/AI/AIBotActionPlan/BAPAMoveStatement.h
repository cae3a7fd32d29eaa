#pragma once
// The base of the path-following movement statements (MoveTo to a point,
// MoveToObject to an object). They never move the bot themselves: the
// movement interpreter of the bot's vehicle kind executes them and asks,
// through the operations below, where to steer next, whether the end
// condition holds, how far the target is and what the bot's path follower
// says. Their own execute fails (ok false, finished true).
//
// The base also keeps the avoidance record of steerDirect, the direct
// steering the soldier and floating-tank interpreters use: the unit that
// blocks the straight way, the point beside it the bot walks to, and the
// answer of the last computation (answered again while the game time lies
// before the time it was made).
//
// 2D points are (x, z) in a Vec2's (x, y).

#include "AI/AIBotActionPlan/BAPStatement.h"
#include "Core/Math/Vector.h"

#include <cstdint>

namespace ai {

class BAPCondition;
class PathFollower;

// What steerDirect and the sidestep search remember of the obstacle.
struct MoveAvoidance {
    // -1 for none.
    int obstacle = -1;
    math::Vec2 sidestep;
    float sidestepDistance = 0.0f;
    // Where the obstacle stood when it was chosen.
    math::Vec2 obstaclePoint;
    float obstacleRadius = 0.0f;
    // The obstacle counts with its enlarged radius (an obstacle object, or a
    // wreck).
    bool enlarged = false;
    // The game time of the last computation, its direction and answer.
    double time = -1000.0;
    math::Vec2 direction;
    bool result = true;
};

// What the direct steering reads and does beyond the statement: the game
// time, the bot's horizontal position, the path follower's point a given
// distance ahead, the sidestep search, where an obstacle stands now,
// whether an object is exempt (the vehicle of the bot's change-vehicle or
// task object) and the look controller's look target. The bot answers it;
// tests and the fuzz target answer it with a scene of their own.
class DirectSteeringWorld {
public:
    virtual ~DirectSteeringWorld() = default;
    virtual double now() = 0;
    // False without the bot's object.
    virtual bool ownPosition(math::Vec2& position) = 0;
    virtual math::Vec2 pathPointAhead(float distance) = 0;
    // InfantryControl::findSidestep for the bot.
    virtual bool findSidestep(const math::Vec2& target, MoveAvoidance& out, int ignoreObject,
                              bool includeIgnored) = 0;
    // The object's horizontal position now; false when it does not resolve.
    virtual bool objectPosition(int handle, math::Vec2& position) = 0;
    virtual bool isExempt(int handle) = 0;
    // The look controller's look target point (x, 0, z); its object stays.
    virtual void setLookPoint(const math::Vec3& point) = 0;
};

class BAPAMoveStatement : public BAPStatement {
public:
    ~BAPAMoveStatement() override;

    bool execute(Bot& bot, bool& ok, bool& finished) override;
    int getType() const override;
    bool executesItself() const override { return false; }

    // ---- The operations the interpreters call, in table order.
    // The statement has set a look target in the bot's look controller.
    virtual bool wantsLook() const;
    virtual bool isDetouring() const;
    // The last steering point handed out.
    virtual math::Vec2 getSteeringPoint() const;
    // The point to steer to now; onPath: the path is done; stop: stand still
    // for now. False when there is no point to steer to. targetSize is what
    // the interpreter passes for the target (its radius or 0).
    virtual bool computeSteering(math::Vec2& point, bool& onPath, bool& stop, float targetSize);
    // The movement is complete (the end condition holds; the path-finding
    // forms add their distance window).
    virtual bool checkEnd(Bot& bot);
    virtual bool nextPathPoint(math::Vec2& point);
    // The turn of the path ahead over the look-ahead time (radians).
    virtual bool lookAheadAngle(float& angle, float lookAheadTime);
    virtual float getRemainingPath() const;
    virtual int getTargetHandle() const;
    // From the bot's object to the target (3D); 0 without the object.
    virtual float distanceToTarget(Bot& bot);
    virtual float distanceToTargetSquared(Bot& bot);
    virtual bool usesPathFinding() const;
    // The squared distance lies in the statement's distance window.
    virtual bool isInRange();
    // The path follower's stop flag.
    virtual bool isPathStopped() const;

    // lookEnabled = enable; with enable, the look controller's look target
    // becomes the point (handle -1) or the object (its point the origin).
    void setLook(Bot& bot, bool enable, const math::Vec3& point, int handle);

    // Direct steering towards the point: true when the movement ends here
    // (the way is blocked, or the bot is as close as the obstacle at the
    // target allows; no direction is written when the sidestep search
    // fails); false with the normalised horizontal direction to steer.
    // ignoreObject is not counted as an obstacle unless includeIgnored.
    bool steerDirect(Bot& bot, const math::Vec2& point, math::Vec2& direction, int ignoreObject,
                     bool includeIgnored);
    // The same against a world of the caller's.
    bool steerDirect(DirectSteeringWorld& world, const math::Vec2& point, math::Vec2& direction, int ignoreObject,
                     bool includeIgnored);

    const math::Vec3& getTarget() const { return m_target; }
    float getParamA() const { return m_paramA; }
    float getParamB() const { return m_paramB; }
    BAPCondition* getEndCondition() const { return m_endCondition; }
    bool isPathValid() const { return m_pathValid; }
    MoveAvoidance& getAvoidance() { return m_avoidance; }
    const MoveAvoidance& getAvoidance() const { return m_avoidance; }
    Bot& getBot() const { return m_bot; }
    // The velocity of the previous frame, kept for the floating tank's
    // interpreter (zero at construction).
    const math::Vec3& getPreviousVelocity() const { return m_previousVelocity; }
    void setPreviousVelocity(const math::Vec3& velocity) { m_previousVelocity = velocity; }

protected:
    // Adopts the end condition (may be null) and reports to the bot that a
    // movement statement of mode 0 starts.
    BAPAMoveStatement(Bot& bot, const math::Vec3& target, float paramA, float paramB, BAPCondition* endCondition,
                      std::uint32_t maskLow, std::uint32_t maskHigh, int tag);

    // The end condition exists and holds.
    bool endConditionHolds(Bot& bot);
    // The bot's path follower; null without one.
    PathFollower* follower() const;
    // The path follower's answers for the path-finding forms (false or 0
    // without a follower).
    bool followerNextPathPoint(math::Vec2& point) const;
    bool followerLookAheadAngle(float& angle, float lookAheadTime) const;
    float followerRemainingPath() const;
    bool followerStopped() const;

    Bot& m_bot;
    bool m_lookEnabled = false;
    math::Vec3 m_target;
    float m_paramA;
    float m_paramB;
    BAPCondition* m_endCondition;
    bool m_pathValid = true;
    math::Vec2 m_steeringPoint;
    MoveAvoidance m_avoidance;
    math::Vec3 m_previousVelocity;
};

// Two points differ when a coordinate differs by more than 1.1920929e-7.
bool movePointsDiffer(const math::Vec3& a, const math::Vec3& b);

} // namespace ai
