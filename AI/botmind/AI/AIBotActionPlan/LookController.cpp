/*
 * Picks a view direction for a bot and keeps one look statement running towards it. update() grows
 * the interest of eight compass directions, rebuilds the threat lists from the sensing agent, lets
 * chooseDirection() add both up, and asks the look mode for a statement, which executeStatement()
 * then steps. The flag m_statementFinished links these parts: dropping or ending a statement sets
 * it, and only then does update() build a new one before the hold time is over. Focus and refresh
 * requests last for one full update, so they have to be set before it. The statement pointer is
 * owned by hand: the old statement must be deleted before adopt() takes another.
 */
#include "AI/AIBotActionPlan/LookController.h"

#include "AI/AIBotActionPlan/BAPAScanForEnemies.h"
#include "AI/AIBotActionPlan/BAPStatement.h"
#include "AI/AIBotActionPlan/LookMode.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotActionPlan/PlanStep.h"
#include "AI/AIBotActionPlan/PlayerInputAccess.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Main/AIRandomGenerator.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/Bot.h"
#include "AI/Main/ControlInformation.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PhysicalInformation.h"
#include "AI/Main/SensingAgent.h"
#include "AI/Main/UnitInformation.h"

#include <algorithm>
#include <cmath>

namespace ai {

namespace {

constexpr float kDiagonal = 0.70710677f;
constexpr float kDegreesToRadians = 0.017453292f;
// The cosine of about 10 degrees, the widest horizontal error at which a direction still counts as
// faced.
constexpr float kFacingCosine = 0.9848f;
// Compared with squared lengths, so a vector shorter than 0.1 counts as having no direction.
constexpr float kMinSquared = 0.01f;

// The order is fixed: directionCodesTo() returns these indices as literals, cardinals 0 to 3 and
// diagonals 4 to 7. The second component is z, not height.
const math::Vec2 kDirections[LookController::kDirectionCount] = {
    {0.0f, 1.0f},  {1.0f, 0.0f},   {0.0f, -1.0f},   {-1.0f, 0.0f},
    {kDiagonal, kDiagonal}, {kDiagonal, -kDiagonal}, {-kDiagonal, -kDiagonal}, {-kDiagonal, kDiagonal},
};

float uniform()
{
    // Without a generator the result is 0, so uniformIn() gives its lower bound and the random
    // choice in chooseDirection() gives code 0.
    AIRandomGenerator* random = aiRandom();
    return random ? random->nextFloat() : 0.0f;
}

float uniformIn(float a, float b)
{
    return a + (b - a) * uniform();
}

float lengthSquared(const math::Vec2& v)
{
    return v.x * v.x + v.y * v.y;
}

// The horizontal part of a vector, normalised; zero when it has none.
math::Vec2 horizontal(const math::Vec3& v)
{
    // The y of the result holds the z of the input, as in kDirections. The length test avoids a
    // division by zero for a vertical vector.
    const float length = std::sqrt(v.x * v.x + v.z * v.z);
    return length > 0.0f ? math::Vec2(v.x / length, v.z / length) : math::Vec2();
}

// Turns an (x, z) direction about the vertical by the angle (radians), a
// positive angle towards +x from +z.
math::Vec3 yawed(const math::Vec3& v, float angle)
{
    // With 90 degrees, (0, 0, 1) becomes (1, 0, 0): x is 0 * 0 + 1 * 1 and z is 1 * 0 - 0 * 1.
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {v.x * c + v.z * s, v.y, v.z * c - v.x * s};
}

bool hasType(const ObjectInformation& object, InformationType type)
{
    return (object.getTypes() & informationTypeBit(type)) != 0;
}

bool isAirborneKind(const ObjectInformation& object)
{
    return hasType(object, ITAir) || hasType(object, ITHelicopter);
}

bool isUnitInactive(const ObjectInformation& object)
{
    const UnitInformation* unit = object.getUnit();
    return unit && unit->isInactive();
}

bool isAlive(const ObjectInformation& object)
{
    // An object without a physical record has no health to lose and counts as alive.
    const PhysicalInformation* physical = object.getPhysical();
    return !physical || physical->getHealthShare() > 0.0f;
}

// The weight of what the agent's record says of a perceived object.
float seenWeight(int flags)
{
    // An object that is not visible can outweigh a visible one: noticed and fire-marked together
    // give 0.3 + 0.25 = 0.55, against 0.5 for one in plain sight. A visible flag combined with out
    // of sight gives 0.25 at best.
    const bool noticed = (flags & TFNoticed) != 0;
    const bool fireMark = (flags & TFFireMark) != 0;
    if ((flags & TFVisible) == 0)
        return (noticed ? 0.3f : 0.0f) + (fireMark ? 0.25f : 0.0f);
    if ((flags & TFOutOfSight) == 0)
        return 0.5f;
    if (fireMark || noticed)
        return 0.25f;
    return 0.0f;
}

} // namespace

LookController::LookController(Bot& bot) : m_bot(bot)
{
    // The bot's perception comes with its look controller.
    if (SensingWorld* world = librarySensingWorld())
        createSensingAgent(*world);
    // Runs after the agent is made, so that its records are cleared too.
    reset();
}

LookController::~LookController()
{
    // The bot may have been given another agent meanwhile; only the pointer to the agent that dies
    // here is taken back.
    if (m_bot.getSensingAgent() == m_sensingAgent.get())
        m_bot.setSensingAgent(nullptr);
}

void LookController::createSensingAgent(SensingWorld& world)
{
    // The assignment destroys the agent made before, so the bot's pointer has to be replaced
    // straight afterwards.
    m_sensingAgent = std::make_unique<SensingAgent>(m_bot, world);
    m_bot.setSensingAgent(m_sensingAgent.get());
}

void LookController::reset()
{
    m_refresh = m_enemyNoticed = m_overridden = m_locked = m_lookingAhead = false;
    if (AISettings* settings = AISettings::instance()) {
        // Numbers the look modes so that each statement's tag tells which mode built it;
        // LookMode::keepOrDrop() compares these tags. The modes belong to the shared settings, so
        // a reset of one bot renumbers them for all.
        int tag = 0;
        for (const auto& [vehicle, mode] : settings->getSensingAgentPatterns())
            if (mode)
                mode->setTag(tag++);
    }
    delete m_statement;
    m_statement = nullptr;
    // Lets the next update() build a statement at once, without waiting for the hold time.
    m_statementFinished = true;
    m_currentDirection = -1;
    m_currentScore = 0.0f;
    m_directionReached = false;
    m_directionStatement = true;
    m_moveDirection = math::Vec2();
    std::fill(std::begin(m_interest), std::end(m_interest), 0.0f);
    m_focusHandle = 0;
    m_focusWeight = 0.0f;
    m_lastUpdate = plan::now();
    m_overrideTime = 0.0;
    // Between 0.5 and 1 s. updateScanOnly() never chooses a hold time itself, so a bot that only
    // scans keeps this value.
    m_holdTime = 0.5f + uniformIn(0.0f, 0.5f);
    if (m_sensingAgent)
        m_sensingAgent->clear();
}

void LookController::setLocked(bool locked)
{
    // Either change ends a running override. While locked, setOverride() does nothing, so the
    // updates cannot be silenced.
    m_locked = locked;
    m_overridden = false;
}

void LookController::setOverride(bool overridden)
{
    if (m_locked)
        return;
    m_overridden = overridden;
    m_overrideTime = plan::now();
}

void LookController::dropStatement()
{
    delete m_statement;
    m_statement = nullptr;
    m_statementFinished = true;
}

void LookController::deleteStatementAndList()
{
    // Unlike dropStatement(), this leaves m_statementFinished alone: it is called while a look
    // mode prepares a replacement, and adopt() sets the flag when a new statement arrives.
    delete m_statement;
    m_statement = nullptr;
    m_lookStatements.deleteAll();
}

void LookController::clearFocus()
{
    // A weight of 0 cannot win in makeStatement(), because the score of a chosen direction is
    // above 0.
    m_focusHandle = 0;
    m_focusWeight = 0.0f;
}

void LookController::setFocus(float weight, const math::Vec3& point, bool refreshNow)
{
    m_focusPoint = point;
    // The bot's own handle marks a focus on a fixed point; makeStatement() tests for it to choose
    // between looking at a position and at an object.
    m_focusHandle = plan::ownHandle(m_bot);
    m_focusWeight = weight;
    // Written as given, so false also withdraws a refresh requested earlier.
    m_refresh = refreshNow;
}

void LookController::setMoveDirection(const math::Vec2& direction)
{
    m_moveDirection = direction;
    // Makes the override look long expired. The next beginUpdate() still drops the statement and
    // stops, but clears the flag, so the update after that runs normally.
    m_overrideTime = 0.0;
}

void LookController::setInterest(int code, float value)
{
    if (code >= 0 && code < kDirectionCount)
        m_interest[code] = value;
}

void LookController::executeStatement()
{
    if (!m_statement)
        return;
    bool ok = true;
    bool finished = false;
    stepStatement(m_statement, m_bot, ok, finished);
    // A failed step ends the statement just like a completed one. The object itself stays until an
    // update drops or reuses it.
    finished = finished || !ok;
    m_statementFinished = finished;
    if (finished)
        clearFocus();
}

math::Vec3 LookController::directionVector(int code)
{
    if (code < 0 || code >= kDirectionCount)
        return {};
    return {kDirections[code].x, 0.0f, kDirections[code].y};
}

bool LookController::directionCodesTo(const math::Vec3& point, int& cardinal, int& diagonal) const
{
    const math::Vec3 position = plan::ownObject(m_bot) ? plan::ownObject(m_bot)->getPosition() : math::Vec3();
    const float x = point.x - position.x;
    const float z = point.z - position.z;
    if (x == 0.0f && z == 0.0f)
        return false;
    // Turns the offset by 45 degrees, so the signs of b1 and b2 tell which 90 degree sector around
    // an axis holds the point. The offset (1, 3) gives b2 = 2.83 and b1 = -1.41, hence cardinal 0,
    // and both signs positive give diagonal 4.
    const float a = x * kDiagonal;
    const float b1 = a - z * kDiagonal;
    const float b2 = a + z * kDiagonal;
    if (b2 >= 0.0f)
        cardinal = b1 < 0.0f ? 0 : 1;
    else
        cardinal = b1 >= 0.0f ? 2 : 3;
    if (z >= 0.0f)
        diagonal = x >= 0.0f ? 4 : 7;
    else
        diagonal = x >= 0.0f ? 5 : 6;
    return true;
}

bool LookController::within(int code, const math::Vec2& v, float limitDegrees)
{
    if (code < 0 || code >= kDirectionCount || lengthSquared(v) < kMinSquared)
        return false;
    const float length = std::sqrt(lengthSquared(v));
    const float dot = (kDirections[code].x * v.x + kDirections[code].y * v.y) / length;
    // Rounding can push the cosine slightly past 1, where acos would return NaN and even an exact
    // match would fail the comparison.
    return std::acos(std::clamp(dot, -1.0f, 1.0f)) < limitDegrees * kDegreesToRadians;
}

bool LookController::facing(int code) const
{
    const ObjectInformation* own = plan::ownObject(m_bot);
    if (!own || code < 0 || code >= kDirectionCount)
        return false;
    const math::Vec2 f = horizontal(own->getForwardAxis());
    return f.x * kDirections[code].x + f.y * kDirections[code].y > kFacingCosine;
}

bool LookController::allowedDirection(const math::Vec2& v) const
{
    const ObjectInformation* own = plan::ownObject(m_bot);
    const ControlInformation* controls = own ? own->getControlInfo() : nullptr;
    if (!controls)
        return true;
    // Limits of the horizontal turn in radians. Both being 0 stands for no limit, not for a view
    // that cannot turn.
    const float minimum = controls->getMinRotation().x;
    const float maximum = controls->getMaxRotation().x;
    if (minimum == 0.0f && maximum == 0.0f)
        return true;
    // The limits count from the rest direction of the view, not from where the bot looks now, so
    // the offset is applied to the rest direction first.
    math::Vec3 rest = controls->getLookBaseTransform().getRow(2);
    const float offset = controls->getRotationOffset();
    if (offset > 0.0f)
        rest = yawed(rest, offset);
    const math::Vec2 f = horizontal(rest);
    float angle = std::acos(std::clamp(f.x * v.x + f.y * v.y, -1.0f, 1.0f));
    // Gives the angle its sign, positive towards +x from +z as in yawed(). With rest (0, 1), v =
    // (1, 0) gives +1.57 and (-1, 0) gives -1.57, so limits of -0.5 and 0.5 refuse both.
    if (f.y * v.x - f.x * v.y < 0.0f)
        angle = -angle;
    return angle >= minimum && angle <= maximum;
}

bool LookController::canLook(int code) const
{
    // Any other code, such as the -1 of an object statement, means the focus object. When that
    // does not resolve the answer is false, and applyDroppingRules() then drops the statement.
    if (code >= 0 && code < kDirectionCount)
        return allowedDirection(kDirections[code]);
    // The focus object, as a direction from the bot.
    const ObjectInformation* focus = plan::object(m_focusHandle);
    const ObjectInformation* own = plan::ownObject(m_bot);
    if (!focus)
        return false;
    const math::Vec3 position = own ? own->getPosition() : math::Vec3();
    return allowedDirection(horizontal(focus->getPosition() - position));
}

bool LookController::isSoldier() const
{
    const ObjectInformation* own = plan::ownObject(m_bot);
    return own && hasType(*own, ITSoldier);
}

math::Vec2 LookController::referenceVector() const
{
    // A soldier is judged by where it moves, anything else by where its body points. A standing
    // soldier therefore has a zero vector, which updateInterest() and chooseHoldTime() treat as a
    // case of its own.
    if (isSoldier())
        return m_moveDirection;
    const ObjectInformation* own = plan::ownObject(m_bot);
    return own ? horizontal(own->getForwardAxis()) : math::Vec2();
}

bool LookController::updateInterest(bool boost)
{
    const ObjectInformation* own = plan::ownObject(m_bot);
    if (!own)
        return false;
    const bool soldier = hasType(*own, ITSoldier);
    const math::Vec2 v = referenceVector();
    if (soldier && lengthSquared(v) < kMinSquared)
        return false;
    // A mobile vehicle gets no interest behind it: heading (0, 1), it has codes 2, 5 and 6 set to
    // 0 at each call.
    const bool behindBlocked = !soldier && own->getMobile() && own->isVehicle();
    const math::Vec2 behind(-v.x, -v.y);
    for (int code = 0; code < kDirectionCount; ++code) {
        if (behindBlocked && within(code, behind, 90.0f))
            m_interest[code] = 0.0f;
        else if (within(code, v, 20.0f))
            m_interest[code] += boost ? 0.25f : 0.05f;
        else
            m_interest[code] += 0.0125f;
    }
    return true;
}

void LookController::markLookedDirections()
{
    const ObjectInformation* own = plan::ownObject(m_bot);
    if (!own)
        return;
    math::Vec3 eye = own->getPosition();
    math::Vec3 forward = own->getForwardAxis();
    if (IAIPlayer* player = m_bot.getPlayer()) {
        const math::Mat4& camera = player->getCameraTransform();
        eye = camera.getTranslation();
        forward = camera.getRow(2);
    }
    int codes[2];
    // The camera selects the two candidate codes, but facing() tests the body's forward axis, so
    // both must agree before a direction loses its interest. The two codes are 45 degrees apart,
    // so at most one passes.
    if (!directionCodesTo(eye + forward, codes[0], codes[1]))
        return;
    for (int code : codes) {
        if (!facing(code))
            continue;
        m_interest[code] = 0.0f;
        if (m_statement && m_directionStatement && m_currentDirection == code)
            m_directionReached = true;
    }
}

void LookController::collectThreats()
{
    m_seenThreats.clear();
    m_heardThreats.clear();
    if (!m_sensingAgent)
        return;
    for (const auto& [handle, record] : m_sensingAgent->getRecords()) {
        // Records can outlive their objects; those that no longer resolve, and dead ones, carry no
        // weight.
        const ObjectInformation* object = plan::object(handle);
        if (!object || !isAlive(*object))
            continue;
        m_seenThreats.push_back({seenWeight(record.flags), object->getPosition()});
    }
    const int side = plan::sideOf(m_bot);
    const double now = plan::now();
    for (const auto& [event, source] : m_sensingAgent->getThreatEvents()) {
        const ObjectInformation* object = plan::object(source);
        if (!object)
            continue;
        float weight = 0.5f;
        if (object->getSide() != side) {
            // Only the first hostile sound forces a refresh. The flag stays set until an update
            // runs without one; otherwise steady noise would drop the look statement at every
            // update.
            if (!m_enemyNoticed) {
                m_refresh = true;
                m_enemyNoticed = true;
            }
            // A hostile sound weighs 0.7 for its first 5 s and then 0.5, the same as one from the
            // bot's own side. A missing event counts as fresh.
            weight = event && now - event->time >= 5.0 ? 0.5f : 0.7f;
        }
        m_heardThreats.push_back({weight, object->getPosition()});
    }
}

void LookController::clearThreatWeights()
{
    // Only the weights go; the positions stay readable through the getters until collectThreats()
    // rebuilds the lists.
    for (Threat& threat : m_seenThreats)
        threat.weight = 0.0f;
    for (Threat& threat : m_heardThreats)
        threat.weight = 0.0f;
}

LookController::Candidate LookController::chooseDirection()
{
    Candidate candidates[kDirectionCount];
    math::Vec3 sums[kDirectionCount];
    int counts[kDirectionCount] = {};
    for (const std::vector<Threat>* threats : {&m_seenThreats, &m_heardThreats}) {
        for (const Threat& threat : *threats) {
            int codes[2];
            if (!directionCodesTo(threat.position, codes[0], codes[1]))
                continue;
            for (int code : codes) {
                // A threat counts in full for both its cardinal and its diagonal. One of weight
                // 0.5 at offset (1, 3) adds 0.5 to codes 0 and 4, and their interest decides
                // between them.
                candidates[code].score += threat.weight;
                sums[code] = sums[code] + threat.position;
                ++counts[code];
            }
        }
    }
    Candidate best;
    float bestScore = 0.0f;
    for (int code = 0; code < kDirectionCount; ++code) {
        Candidate& c = candidates[code];
        c.code = code;
        c.score += m_interest[code];
        // The mean position of the threats in this direction. Without threats the target stays
        // zero, which makeStatement() takes as no target.
        if (counts[code] > 0)
            c.target = sums[code] * (1.0f / static_cast<float>(counts[code]));
        // The strict comparison lets the lower code win a tie and never picks a direction with
        // score 0.
        if (c.score > bestScore && canLook(code)) {
            bestScore = c.score;
            best = c;
        }
    }
    if (best.code >= 0)
        return best;
    // Rounds to a code from 0 to 7, with 0 and 7 half as likely as the others. After six retries
    // the last code is used even if the bot cannot look there, so the loop always ends.
    int code = static_cast<int>(std::floor(7.0f * uniform() + 0.5f));
    for (int retry = 0; retry < 6 && !canLook(code); ++retry)
        code = static_cast<int>(std::floor(7.0f * uniform() + 0.5f));
    best.code = code;
    // Low but above 0, so almost any focus beats a random look while the bot stands still.
    best.score = 0.1f;
    best.target = math::Vec3();
    return best;
}

void LookController::chooseHoldTime(const Candidate& chosen)
{
    const ObjectInformation* own = plan::ownObject(m_bot);
    // Without a unit record the hold time chosen before stays in force.
    if (!own || !own->getUnit())
        return;
    const bool soldier = hasType(*own, ITSoldier);
    if (isUnitInactive(*own) || isAirborneKind(*own)) {
        m_holdTime = 1.0f + uniformIn(0.0f, 0.5f);
        return;
    }
    const math::Vec2 v = referenceVector();
    if (lengthSquared(v) < kMinSquared) {
        m_holdTime = uniformIn(1.5f, 2.0f);
        return;
    }
    const PlayerInputRecord* input = m_bot.getPlayerInput();
    // Only values of at least 0.01 count, so reversing or turning with a negative yaw falls
    // through to the longer times at the end.
    const bool movingByInput = (input && isInputMarked(*input, game::PIThrottle) &&
                                input->values[game::PIThrottle] >= 0.01f) ||
                               (input && isInputMarked(*input, game::PIYaw) && input->values[game::PIYaw] >= 0.01f);
    if (movingByInput) {
        // While moving, a glance aside is kept short, 1.5 to 2 s for a soldier, and a look ahead
        // long, 7 to 10 s.
        if (!within(chosen.code, v, 20.0f))
            m_holdTime = soldier ? uniformIn(1.5f, 2.0f) : uniformIn(5.0f, 7.0f);
        else
            m_holdTime = uniformIn(7.0f, 10.0f);
        return;
    }
    m_holdTime = soldier ? uniformIn(3.0f, 4.0f) : uniformIn(7.0f, 10.0f);
}

void LookController::applyDroppingRules(const Candidate& chosen, bool lostAhead)
{
    const ObjectInformation* own = plan::ownObject(m_bot);
    if (!own)
        return;
    if (isUnitInactive(*own) || isAirborneKind(*own)) {
        dropStatement();
        return;
    }
    // Dropping sets m_statementFinished, which update() tests right after this call to build the
    // replacement.
    bool drop = !canLook(m_currentDirection) || lostAhead;
    if (m_directionStatement && chosen.code != m_currentDirection) {
        drop = true;
        m_directionReached = false;
    }
    // A focus statement gives way once the agent itself has a record of the focus object. This
    // reads the focus handle, so clearFocus() must come later in the update.
    if (!m_directionStatement && m_bot.getSensingRecord(m_focusHandle))
        drop = true;
    const PlayerInputRecord* input = m_bot.getPlayerInput();
    if (own->getSoldierPose() == 3 && input && isInputMarked(*input, game::PIThrottle) &&
        input->values[game::PIThrottle] < 0.0f)
        drop = true;
    if (drop)
        dropStatement();
}

void LookController::adopt(BAPStatement* statement)
{
    // A look mode may hand back the running statement; its finished state must then stay as it is.
    // Otherwise the old pointer is simply overwritten, because the mode or the caller has already
    // deleted what it pointed to.
    if (statement == m_statement)
        return;
    m_statement = statement;
    if (statement)
        statement->setOwner(this);
    m_statementFinished = statement == nullptr;
}

void LookController::makeStatement(LookMode& mode, const Candidate& chosen)
{
    ObjectInformation* own = plan::ownObject(m_bot);
    if (!own)
        return;
    // The mode owns the statement while it decides whether to keep or delete it.
    if (m_statement)
        m_statement->setOwner(&mode);
    BAPStatement* made = nullptr;
    const math::Vec3 forward = own->getForwardAxis();
    if (isUnitInactive(*own) || isAirborneKind(*own)) {
        math::Vec3 d = forward;
        if (const ControlInformation* controls = own->getControlInfo()) {
            // These bots follow the direction of their view controls instead of a scored
            // direction; aircraft also get a fixed downward slope.
            d = controls->getViewTransform().getRow(2);
            const float offset = controls->getRotationOffset();
            if (offset > 0.0f)
                d = yawed(d, offset);
        }
        if (hasType(*own, ITHelicopter))
            d.y = -0.4f;
        else if (hasType(*own, ITAir))
            d.y = -0.7f;
        made = mode.lookAtPosition(*this, m_bot, d * 5.0f);
        m_lookingAhead = false;
    } else if (lengthSquared(m_moveDirection) >= kMinSquared || m_focusWeight <= chosen.score) {
        // Reached while the bot moves, whatever the focus weighs, or when the focus does not
        // outweigh the choice. A focus of 0.5 beats a random look of 0.1 only at a standstill.
        math::Vec3 target = directionVector(chosen.code);
        // A height of exactly 0 stands for no threat target: the bot looks along the compass
        // direction and keeps its present pitch. Otherwise the target becomes the offset from the
        // bot to the mean threat position.
        if (chosen.target.y == 0.0f)
            target.y = forward.y;
        else
            target = chosen.target - own->getPosition();
        m_currentDirection = chosen.code;
        m_currentScore = chosen.score;
        m_currentTarget = chosen.target;
        made = mode.lookAtPosition(*this, m_bot, target);
        m_directionStatement = true;
        // Remembers that the look follows the movement, so update() can notice when a soldier
        // turns away from it.
        m_lookingAhead = within(chosen.code, m_moveDirection, 20.0f);
    } else {
        if (m_focusHandle == plan::ownHandle(m_bot)) {
            // The point is passed on as it was set, without subtracting the bot's position.
            made = mode.lookAtPosition(*this, m_bot, m_focusPoint);
        } else {
            made = mode.lookAtObject(*this, m_bot, m_focusHandle);
            m_currentDirection = -1;
            m_currentScore = 0.0f;
        }
        m_directionStatement = false;
        m_lookingAhead = false;
    }
    // adopt() returns early for an unchanged statement, so the owner has to be handed back here.
    if (made == m_statement && made)
        made->setOwner(this);
    adopt(made);
}

LookMode* LookController::lookMode() const
{
    const ObjectInformation* own = plan::ownObject(m_bot);
    const UnitInformation* unit = own ? own->getUnit() : nullptr;
    AISettings* settings = AISettings::instance();
    if (!unit || !settings)
        return nullptr;
    return settings->getSensingAgentPattern(unit->getEquipmentType());
}

bool LookController::beginUpdate(double now, double& elapsed)
{
    if (m_overridden) {
        dropStatement();
        if (now - m_overrideTime > kOverrideTimeout)
            m_overridden = false;
        return false;
    }
    // If the clock was set back, elapsed would be negative and the hold would last until the old
    // time came round again.
    if (now < m_lastUpdate)
        m_lastUpdate = now;
    elapsed = now - m_lastUpdate;
    return true;
}

void LookController::update()
{
    ObjectInformation* own = plan::ownObject(m_bot);
    if (!own)
        return;
    LookMode* mode = lookMode();
    if (!mode) {
        dropStatement();
        return;
    }
    const double now = plan::now();
    double elapsed = 0.0;
    if (!beginUpdate(now, elapsed))
        return;
    // True when a soldier was looking where it walked and its movement has since left that
    // direction by 20 degrees or more. It cuts the hold short and boosts the interest ahead.
    const bool lostAhead =
        isSoldier() && m_lookingAhead && !within(m_currentDirection, m_moveDirection, 20.0f);
    if (lostAhead)
        m_lookingAhead = false;
    if (elapsed < m_holdTime && !m_refresh && !m_statementFinished && !lostAhead)
        return;

    const int pose = own->getSoldierPose();
    // A refresh lifts the block of pose 3 but not that of pose 4. A blocked bot just looks along
    // its movement, and since m_lastUpdate is not moved, the elapsed time keeps running.
    const bool blocked = pose == 4 || (pose == 3 && !m_refresh);
    if (!m_bot.isFireAllowed() || blocked) {
        const math::Vec3 along(5.0f * m_moveDirection.x, 5.0f * own->getForwardAxis().y, 5.0f * m_moveDirection.y);
        adopt(mode->lookAtPosition(*this, m_bot, along));
        return;
    }

    // A refresh comes from an event and not from time passed, so interest does not grow in it.
    if (!m_refresh)
        updateInterest(lostAhead);
    collectThreats();
    const Candidate chosen = chooseDirection();
    chooseHoldTime(chosen);
    // Tested again because collectThreats() may have just set it on hearing an enemy.
    if (m_refresh)
        dropStatement();
    else
        m_enemyNoticed = false;
    m_lastUpdate = now;
    m_refresh = false;
    applyDroppingRules(chosen, lostAhead);
    if (m_statementFinished)
        makeStatement(*mode, chosen);
    // A focus counts for one update only; a statement that wants it longer must set it again.
    clearFocus();
    clearThreatWeights();
}

void LookController::updateScanOnly()
{
    if (!plan::ownObject(m_bot))
        return;
    const double now = plan::now();
    double elapsed = 0.0;
    if (!beginUpdate(now, elapsed))
        return;
    // Tests the pointer and not the finished flag, so a scan that ended early is replaced only
    // after the hold time or on a refresh.
    if (elapsed < m_holdTime && !m_refresh && m_statement)
        return;
    if (m_refresh)
        dropStatement();
    else
        m_enemyNoticed = false;
    m_lastUpdate = now;
    m_refresh = false;
    // A bot that only scans sweeps its view with a statement of its own
    // (the one before, when it ended, goes).
    if (m_statementFinished) {
        // adopt() does not delete what it replaces, so without this the ended scan would leak.
        dropStatement();
        adopt(new BAPAScanForEnemies(m_bot));
    }
    clearFocus();
    clearThreatWeights();
}

} // namespace ai
