/*
 * Keeps the ragdoll definition and the set of live ragdolls. Script commands name bones; the
 * constraint commands turn these into particle indices and, where a length is needed, measure it
 * on the definition skeleton before storing the result. Ragdolls are created against the shared
 * definition, registered here and ordered, given a detail level and advanced by each update. Since
 * constraints store indices looked up at the time of the command, a bone needs its particle before
 * a constraint can name it.
 */
#include "Animation/BoneAnimation/RagDollManager.h"

#include "Animation/BoneAnimation/AnimationScripts.h"
#include "Animation/BoneAnimation/RagDoll.h"
#include "Animation/BoneAnimation/RagDollSettings.h"
#include "Animation/BoneAnimation/Skeleton.h"
#include "Core/DebugMessage.h"
#include "Core/Math/Matrix.h"
#include "Platform/Clock.h"
#include "Scene/Object/IObject.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace anim {

// Set and cleared only by create() and destroy() here; the console commands reach the manager
// through it.
RagDollManager* g_ragDollManager = nullptr;

namespace {

bool isTableBone(int bone)
{
    return bone >= 0 && bone < RagDollDefinition::kMaxBones;
}

// Same pair of particles, in either order.
template <class Pair>
bool samePair(const Pair& c, int a, int b)
{
    // Order does not matter: a stored (3, 5) matches a query for (5, 3).
    return (c.a == a && c.b == b) || (c.a == b && c.b == a);
}

} // namespace

// A second call keeps the existing manager together with its definition, so a fresh definition
// needs destroy() first.
void RagDollManager::create()
{
    if (!g_ragDollManager)
        g_ragDollManager = new RagDollManager();
}

void RagDollManager::destroy()
{
    RagDollManager* manager = g_ragDollManager;
    // Cleared before the delete, so code that runs during the destructor finds no manager instead
    // of one half destroyed.
    g_ragDollManager = nullptr;
    delete manager;
}

RagDollManager::RagDollManager() : m_definition(std::make_shared<RagDollDefinition>())
{
    // The tweak variables exist from the first manager on.
    RagDollSettings::checked();
}

RagDollManager::~RagDollManager()
{
    QV_ASSERT(m_ragDollInstances.empty()) << "all ragdolls not released";
    if (!m_ragDollInstances.empty())
        QV_LOG << "RagDoll: " << m_ragDollInstances.size()
               << " ragdoll(s) still alive when the ragdoll definition was released; they keep the old definition";
    // Cuts the back pointer of each survivor, which would otherwise dangle once this manager is
    // gone. The survivors are not deleted, because their creators own them.
    for (RagDoll* ragdoll : m_ragDollInstances)
        ragdoll->m_manager = nullptr;
    m_ragDollInstances.clear();
    m_lastCreated = nullptr;
}

void RagDollManager::forget(RagDoll* ragdoll)
{
    m_ragDollInstances.erase(ragdoll);
    // There is no fallback to an older ragdoll: if A and then B were created and B is destroyed,
    // the pointer is null although A still lives, until another ragdoll is created.
    if (m_lastCreated == ragdoll)
        m_lastCreated = nullptr;
}

RagDoll* RagDollManager::createRagDoll(const math::Mat4& worldTransform, const math::Vec3& velocity,
                                       Skeleton* skeleton, world::IObject* owner)
{
    // The speed limit is applied before the ragdoll is built, so its starting state comes from the
    // clamped velocity.
    const math::Vec3 inherited = RagDoll::clampInheritedVelocity(velocity);
    world::ObjectHandlePtr handle;
    // The owner is kept as a handle, not as a pointer; without an owner the handle stays empty.
    if (owner)
        handle = world::ObjectHandlePtr(owner->getHandle());
    auto* ragdoll = new RagDoll(*this, skeleton, std::move(handle));
    // Each creation switches the active flag off again, whatever a script set before.
    m_active = false;
    ragdoll->initFromSkeleton(worldTransform, inherited);
    // Reported once per manager, however many ragdolls are made. The ragdoll is still created and
    // registered; update() merely skips its simulation.
    if (m_definition->midParticle() < 0 && !m_reportedNoMiddle) {
        m_reportedNoMiddle = true;
        QV_LOG << "RagDoll: the ragdoll definition gives bone " << RagDollDefinition::kMiddleBone
               << " (the middle particle) no particle; its ragdolls stay where they fell";
    }
    // Registered only after initialisation, so the set that update() walks holds no ragdoll
    // without starting positions.
    m_ragDollInstances.insert(ragdoll);
    m_lastCreated = ragdoll;
    return ragdoll;
}

// Works in two passes: the first gives every ragdoll a sort key, the second walks them in that
// order, choosing a detail level just before each one is advanced. The order matters because both
// the awake count and the time budget are used up along the way, so the ragdolls at the end bear
// the reductions.
void RagDollManager::update(bool hasView, const math::Vec3& viewPosition, const math::Vec3& viewDirection, float dt)
{
    m_order.clear();
    float key = 0.0f;
    for (RagDoll* ragdoll : m_ragDollInstances) {
        if (hasView) {
            const math::Vec3 offset = ragdoll->getLastMidPosition() - viewPosition;
            key = offset.length();
            math::Vec3 direction = offset;
            direction.normalize();
            // A negative dot product means the ragdoll lies behind the viewer. One 4 units behind
            // gets key 12 and so runs after one 10 units in front.
            if (math::Vec3::dot(direction, viewDirection) < 0.0f)
                key *= 3.0f;
            // A ragdoll that has left the numbers goes last.
            if (!std::isfinite(key))
                key = std::numeric_limits<float>::max();
        } else {
            // Without a view the keys just count 1, 2, 3, which leaves the order of the set
            // unchanged.
            key += 1.0f;
        }
        m_order.emplace_back(key, ragdoll);
    }
    // The comparison needs ordered keys, and a NaN would break that; the replacement by the
    // largest float above rules it out.
    std::stable_sort(m_order.begin(), m_order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    const float budgetMs = *RagDollSettings::checked().clientMaxUpdateTime;
    const std::int64_t start = platform::tickCounter();
    // Converts counter ticks to milliseconds, the unit of the budget: at 10,000,000 ticks per
    // second, 25,000 ticks are 2.5 ms.
    const double ticksPerMs = static_cast<double>(platform::ticksPerSecond()) / 1000.0;
    int awake = 0;
    // The entries are raw pointers and forget() does not touch m_order, so no ragdoll may be
    // destroyed while this loop runs.
    for (const auto& entry : m_order) {
        RagDoll* ragdoll = entry.second;
        int lod = 0;
        if (hasView) {
            // The count covers awake ragdolls earlier in the order, so the first three keep level
            // 0 and the fourth gets level 1. A sleeping one does not raise the count, but is
            // itself reduced once three awake ones came before it.
            if (awake >= 3)
                lod = 1;
            const double elapsedMs = static_cast<double>(platform::tickCounter() - start) / ticksPerMs;
            // Level 2 overrides level 1. The time is measured afresh for each ragdoll, so the
            // switch can happen partway through the list; ragdolls that are not linked keep their
            // level even over budget.
            if (elapsedMs > static_cast<double>(budgetMs) && ragdoll->isLinked())
                lod = 2;
            if (ragdoll->isAwake())
                ++awake;
        }
        ragdoll->setLod(lod);
        // A definition without the middle particle gives ragdolls nothing to
        // simulate (reported at creation).
        if (ragdoll->definition().midParticle() < 0)
            continue;
        ragdoll->update(dt);
        // Only the run without a view writes the skeleton here, straight after the particles
        // moved.
        if (!hasView)
            ragdoll->updateSkeleton();
    }
    m_order.clear();
}

float RagDollManager::boneDistance(int boneA, int boneB) const
{
    return m_definition->boneDistance(boneA, boneB);
}

// --- definition commands ----------------------------------------------------------

int RagDollManager::particleFor(const char* command, int bone) const
{
    // Both outcomes give -1, but only a bone outside the table is logged; a valid bone without a
    // particle makes the calling command stop silently.
    if (!isTableBone(bone)) {
        QV_LOG << "RagDoll." << command << ": bone " << bone << " is outside 0.."
               << RagDollDefinition::kMaxBones - 1 << "; the command is ignored";
        return -1;
    }
    return m_definition->particleOfBone(bone);
}

bool RagDollManager::haveSkeleton(const char* command) const
{
    if (m_definition->skeleton)
        return true;
    QV_LOG << "RagDoll." << command << ": no ragdoll skeleton is loaded (RagDoll.skeleton first); the command is ignored";
    return false;
}

bool RagDollManager::loadSkeleton(const std::string& fileName)
{
    // The first skeleton wins for the life of the definition. Rest lengths already measured on it
    // therefore stay consistent with those measured later.
    if (m_definition->skeleton)
        return false;
    bool ok = false;
    // Loaded into a local first, so a failed load leaves the definition without a skeleton and a
    // later command can try again.
    auto skeleton = std::make_unique<Skeleton>(fileName, ok);
    if (!ok)
        return false;
    m_definition->skeleton = std::move(skeleton);
    return true;
}

bool RagDollManager::addParticle(int bone, float mass)
{
    std::string error;
    if (m_definition->addParticle(bone, mass, error))
        return true;
    QV_ASSERT(bone < RagDollDefinition::kMaxBones) << "boneIndex < 128";
    QV_LOG << "RagDoll.addParticle: " << error << "; the particle is not added";
    return false;
}

void RagDollManager::addBone(int x, int y)
{
    // Stored as given, without translation into particle indices.
    m_definition->bonePairs.push_back({x, y});
}

void RagDollManager::lockBones(int first, int last)
{
    // Tested before the range check, so a reversed range is ignored without a log line even if its
    // bones are out of range.
    if (first > last)
        return;
    // All or nothing: a range of 120 to 130 locks none of its bones, not even 120 to 127.
    if (!isTableBone(first) || !isTableBone(last)) {
        QV_LOG << "RagDoll.lockBone: bones " << first << " to " << last << " are not all within 0.."
               << RagDollDefinition::kMaxBones - 1 << "; nothing is locked";
        return;
    }
    for (int bone = first; bone <= last; ++bone)
        m_definition->lockedBones.set(static_cast<std::size_t>(bone));
}

void RagDollManager::addBoneLink(int bone, int from, int to)
{
    m_definition->boneLinks.push_back({bone, from, to});
}

void RagDollManager::setLinkMode(int bone, int value)
{
    if (!isTableBone(bone)) {
        QV_LOG << "RagDoll.linkMode: bone " << bone << " is outside 0.." << RagDollDefinition::kMaxBones - 1
               << "; the command is ignored";
        return;
    }
    m_definition->linkModes[static_cast<std::size_t>(bone)] = value;
}

void RagDollManager::addConstraint(int boneA, int boneB)
{
    if (!haveSkeleton("addConstraint"))
        return;
    // Both bones are looked up before either result is tested, so two bad bones give two log
    // lines.
    const int a = particleFor("addConstraint", boneA);
    const int b = particleFor("addConstraint", boneB);
    if (a < 0 || b < 0)
        return;
    const float rest = boneDistance(boneA, boneB);
    for (RagDollDistanceConstraint& c : m_definition->distanceConstraints) {
        if (samePair(c, a, b)) {
            // Updating in place keeps one constraint per pair, and the entry keeps its position in
            // the list.
            c.rest = rest;
            return;
        }
    }
    m_definition->distanceConstraints.push_back({a, b, rest});
}

void RagDollManager::removeConstraint(int boneA, int boneB)
{
    const int a = particleFor("removeConstraint", boneA);
    const int b = particleFor("removeConstraint", boneB);
    if (a < 0 || b < 0)
        return;
    auto& list = m_definition->distanceConstraints;
    // Erasing the first match is enough, since addConstraint does not add a pair twice. A pair
    // that is not in the list is left without a message.
    auto found = std::find_if(list.begin(), list.end(), [&](const auto& c) { return samePair(c, a, b); });
    if (found != list.end())
        list.erase(found);
}

void RagDollManager::addAngularConstraint(int boneA, int boneB, int boneC, float angle)
{
    if (!haveSkeleton("addAngularConstraint"))
        return;
    const int a = particleFor("addAngularConstraint", boneA);
    const int b = particleFor("addAngularConstraint", boneB);
    const int c = particleFor("addAngularConstraint", boneC);
    if (a < 0 || b < 0 || c < 0)
        return;
    const float restAB = boneDistance(boneA, boneB);
    const float restBC = boneDistance(boneB, boneC);
    const float limit = angularConstraintLimit(restAB, restBC, angle);
    for (RagDollAngularConstraint& k : m_definition->angularConstraints) {
        // Here the order counts: a, b, c and c, b, a are separate constraints, unlike the pairs of
        // addConstraint. The rest lengths need no update, because the same particles mean the same
        // bones on the same skeleton.
        if (k.a == a && k.b == b && k.c == c) {
            k.limit = limit;
            return;
        }
    }
    m_definition->angularConstraints.push_back({a, b, c, restAB, restBC, limit});
}

void RagDollManager::addDihedralAngleConstraint(int boneA, int boneB, int boneC, int boneD, float angle)
{
    if (!haveSkeleton("addDihedralAngleConstraint"))
        return;
    const int a = particleFor("addDihedralAngleConstraint", boneA);
    const int b = particleFor("addDihedralAngleConstraint", boneB);
    const int c = particleFor("addDihedralAngleConstraint", boneC);
    const int d = particleFor("addDihedralAngleConstraint", boneD);
    if (a < 0 || b < 0 || c < 0 || d < 0)
        return;
    const float restAB = boneDistance(boneA, boneB);
    const float restBC = boneDistance(boneB, boneC);
    const float restCD = boneDistance(boneC, boneD);
    // The limit uses only the two outer segments; the middle length restBC is stored beside it but
    // does not enter the calculation.
    const float limit = dihedralConstraintLimit(restAB, restCD, angle);
    for (RagDollDihedralConstraint& k : m_definition->dihedralConstraints) {
        if (k.a == a && k.b == b && k.c == c && k.d == d) {
            k.limit = limit;
            return;
        }
    }
    m_definition->dihedralConstraints.push_back({a, b, c, d, restAB, restBC, restCD, limit});
}

void RagDollManager::addDistanceLessThanConstraint(int boneA, int boneB, float value)
{
    const int a = particleFor("addDistanceLessThanConstraint", boneA);
    const int b = particleFor("addDistanceLessThanConstraint", boneB);
    // The caller supplies the length, so no skeleton is needed. Repeating the command appends
    // another entry instead of replacing the first.
    if (a >= 0 && b >= 0)
        m_definition->minDistanceConstraints.push_back({a, b, value});
}

void RagDollManager::addCapsuleCollision(int boneA, int boneB)
{
    const int a = particleFor("addCapsuleCollision", boneA);
    const int b = particleFor("addCapsuleCollision", boneB);
    // Needs only the particles, not the skeleton; a repeated pair is added again.
    if (a >= 0 && b >= 0)
        m_definition->capsules.push_back({a, b});
}

void RagDollManager::addJointConstraint(int boneA, int boneB)
{
    const int a = particleFor("addJointConstraint", boneA);
    const int b = particleFor("addJointConstraint", boneB);
    if (a >= 0 && b >= 0)
        m_definition->joints.push_back({a, b});
}

void RagDollManager::setParticleCollisionCriteria(float minStrength, float minInterval)
{
    m_definition->minImpactStrength = minStrength;
    m_definition->minImpactInterval = minInterval;
}

bool RagDollManager::saveConstraints() const
{
    std::ostringstream out;
    prepareScriptStream(out);
    const std::vector<RagDollParticle>& particles = m_definition->particles;
    // Stored particle indices are turned back into bone numbers, since addConstraint expects
    // bones. Rest lengths are left out because the command measures them itself.
    for (const RagDollDistanceConstraint& c : m_definition->distanceConstraints)
        out << "ragDoll.addConstraint " << particles[static_cast<std::size_t>(c.a)].bone << " "
            << particles[static_cast<std::size_t>(c.b)].bone << "\n";
    // The text is completed in memory and handed over in a single call, whose result becomes this
    // method's result.
    return writeScriptFile(kConstraintScript, out.str(), false, "RagDoll.save");
}

void RagDollManager::addForce(int bone, const math::Vec3& force)
{
    // With no last created ragdoll the force is dropped silently.
    if (m_lastCreated)
        m_lastCreated->addForce(bone, force, false);
}

} // namespace anim
