#pragma once
// A bot's look controller: where the bot looks while no plan statement
// aims. It keeps an interest value for eight compass directions around the
// bot, adds the weight of what the bot's sensing agent perceives and hears,
// honours a focus a plan statement sets, and runs one look statement of its
// own (built by the look mode of the bot's vehicle kind) until a random
// hold time has passed. Statements that take the view set the override;
// the controller then drops its statement and keeps quiet until 2 s after
// the last override.
//
// The bot makes one with itself and runs it after each plan step. The
// controller owns the bot's sensing agent (once it has a world to make it
// on) and the list of statements the look modes keep for it.
//
// Direction codes: 0 (0, 1), 1 (1, 0), 2 (0, -1), 3 (-1, 0), 4 (r, r),
// 5 (r, -r), 6 (-r, -r), 7 (-r, r) as (x, z) with r = 0.70710677; -1 none.

#include "AI/AIBotActionPlan/StatementList.h"
#include "Core/Math/Vector.h"

#include <memory>
#include <vector>

namespace ai {

class BAPStatement;
class Bot;
class LookMode;
class SensingAgent;
class SensingWorld;

class LookController {
public:
    static constexpr int kDirectionCount = 8;
    static constexpr double kOverrideTimeout = 2.0;

    struct Threat {
        float weight = 0.0f;
        math::Vec3 position;
    };
    struct Candidate {
        int code = -1;
        float score = 0.0f;
        math::Vec3 target;
    };

    explicit LookController(Bot& bot);
    // Deletes the sensing agent and the look statements; the own statement
    // is not deleted here (the bot drops it first).
    ~LookController();
    LookController(const LookController&) = delete;
    LookController& operator=(const LookController&) = delete;

    void reset();
    // The regular update.
    void update();
    // The update of a bot that only scans: a ScanForEnemies statement as
    // the own statement.
    void updateScanOnly();
    // One step of the own statement through the bot's interpreter table.
    void executeStatement();
    void setLocked(bool locked);
    // Ignored while locked.
    void setOverride(bool overridden);
    void dropStatement();
    void clearFocus();
    void setFocus(float weight, const math::Vec3& point, bool refreshNow);
    // (x, z); also ends an override at the next update.
    void setMoveDirection(const math::Vec2& direction);
    // The bot's view has been applied: the directions it faces lose their
    // interest.
    void markLookedDirections();

    // Makes the bot's sensing agent on the world (replacing one made
    // before) and hands it to the bot.
    void createSensingAgent(SensingWorld& world);
    SensingAgent* getSensingAgent() const { return m_sensingAgent.get(); }
    StatementList& getLookStatements() { return m_lookStatements; }
    BAPStatement* getStatement() const { return m_statement; }
    // The look modes' hold on the own statement: delete it (and the list)
    // or take it as is.
    void deleteStatementAndList();

    // ---- Geometry (x and z used).
    static math::Vec3 directionVector(int code);
    // The cardinal and diagonal code of the point seen from the bot; false
    // when it lies at the bot's position.
    bool directionCodesTo(const math::Vec3& point, int& cardinal, int& diagonal) const;
    // The angle between the code's direction and v is below the limit;
    // false for no code or |v|^2 < 0.01.
    static bool within(int code, const math::Vec2& v, float limitDegrees);
    bool facing(int code) const;
    bool canLook(int code) const;

    // ---- State, read by statements, interpreters and tests.
    const float* getInterest() const { return m_interest; }
    void setInterest(int code, float value);
    int getCurrentDirection() const { return m_currentDirection; }
    float getCurrentScore() const { return m_currentScore; }
    const math::Vec3& getCurrentTarget() const { return m_currentTarget; }
    bool isDirectionReached() const { return m_directionReached; }
    bool isDirectionStatement() const { return m_directionStatement; }
    bool isStatementFinished() const { return m_statementFinished; }
    bool isOverridden() const { return m_overridden; }
    double getOverrideTime() const { return m_overrideTime; }
    bool isLocked() const { return m_locked; }
    bool isLookingAhead() const { return m_lookingAhead; }
    bool getRefresh() const { return m_refresh; }
    void setRefresh(bool refresh) { m_refresh = refresh; }
    float getHoldTime() const { return m_holdTime; }
    double getLastUpdate() const { return m_lastUpdate; }
    int getFocusHandle() const { return m_focusHandle; }
    const math::Vec3& getFocusPoint() const { return m_focusPoint; }
    float getFocusWeight() const { return m_focusWeight; }
    const math::Vec2& getMoveDirection() const { return m_moveDirection; }
    const std::vector<Threat>& getSeenThreats() const { return m_seenThreats; }
    const std::vector<Threat>& getHeardThreats() const { return m_heardThreats; }
    // Where the movement statements want the look modes to look.
    void setLookTarget(const math::Vec3& point, int handle)
    {
        m_lookTargetPoint = point;
        m_lookTargetHandle = handle;
    }
    const math::Vec3& getLookTargetPoint() const { return m_lookTargetPoint; }
    int getLookTargetHandle() const { return m_lookTargetHandle; }

    // The interest update with its reference vector; false when skipped.
    bool updateInterest(bool boost);
    // Both threat arrays rebuilt from the sensing agent.
    void collectThreats();
    Candidate chooseDirection();

private:
    // The mode of the bot's vehicle kind; null without one.
    LookMode* lookMode() const;
    bool isSoldier() const;
    // The reference vector of the interest update (x, z).
    math::Vec2 referenceVector() const;
    bool allowedDirection(const math::Vec2& v) const;
    void chooseHoldTime(const Candidate& chosen);
    void applyDroppingRules(const Candidate& chosen, bool lostAhead);
    void makeStatement(LookMode& mode, const Candidate& chosen);
    void adopt(BAPStatement* statement);
    void clearThreatWeights();
    // Shared head of both updates; false when the update stops.
    bool beginUpdate(double now, double& elapsed);

    Bot& m_bot;
    std::vector<Threat> m_seenThreats;
    std::vector<Threat> m_heardThreats;
    int m_currentDirection = -1;
    float m_currentScore = 0.0f;
    math::Vec3 m_currentTarget;
    bool m_directionReached = false;
    float m_interest[kDirectionCount] = {};
    int m_focusHandle = 0;
    math::Vec3 m_focusPoint;
    float m_focusWeight = 0.0f;
    math::Vec2 m_moveDirection;
    math::Vec3 m_lookTargetPoint;
    int m_lookTargetHandle = -1;
    std::unique_ptr<SensingAgent> m_sensingAgent;
    StatementList m_lookStatements;
    double m_lastUpdate = 0.0;
    bool m_refresh = false;
    bool m_enemyNoticed = false;
    bool m_overridden = false;
    double m_overrideTime = 0.0;
    bool m_locked = false;
    bool m_lookingAhead = false;
    BAPStatement* m_statement = nullptr;
    bool m_statementFinished = true;
    bool m_directionStatement = true;
    float m_holdTime = 0.0f;
};

} // namespace ai
