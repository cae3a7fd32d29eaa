/*
 * Keeps one knowledge record handle per team, 0 to 2, for an object, and rebuilds the records when
 * the object changes team. A record is built on demand, announced to the environment modifiers by
 * the primary variant, and withdrawn from them before it is destroyed. The announced flag speaks
 * for the record of the object's own team and gates the position updates.
 */
#include "AI/AIInterface/AIEnumerations.h"
#include "AI/AIInterface/QVKnowledge/AIObject.h"
#include "AI/Interface/IAIInformationCourier.h"
#include "AI/Interface/IAIInformationEnvironmentModifiers.h"
#include "AI/Interface/IAIMobile.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectFlags.h"

namespace ai {

namespace {

bool isTeam(int team)
{
    return team >= 0 && team <= 2;
}

} // namespace

AITeamKnowledgeObject::AITeamKnowledgeObject(AITemplate* aiTemplate, int team, world::IObject* object, bool primary)
    : AIObject(aiTemplate, team, object, primary)
{
}

void* AITeamKnowledgeObject::queryInterface(int id)
{
    // The result travels as a void pointer, so the cast must pick the exact base first; with
    // several bases their addresses can differ.
    if (id == world::kIdObjectExtension)
        return static_cast<world::IObjectExtension*>(this);
    return AIObject::queryInterface(id);
}

// Asks the object itself and does not search its parents; without a player control the value is 0.
float AITeamKnowledgeObject::getControlValue()
{
    auto* control = m_object ? static_cast<world::IPlayerControlObject*>(
                                   m_object->queryInterface(world::kIdPlayerControlObject))
                             : nullptr;
    return control ? static_cast<float>(control->getControlValue()) : 0.0f;
}

int AITeamKnowledgeObject::createKnowledgeAt(double time, int team, bool announce)
{
    if (!isTeam(team))
        return kNoKnowledge;
    const auto slot = static_cast<std::size_t>(team);
    // A record that is still known is handed back unchanged, so the time and announce arguments
    // then have no effect. A stale handle is replaced.
    if (isKnown(m_knowledge[slot]))
        return m_knowledge[slot];
    // With m_team 2, the record of team 2 is built as own and that of team 1 is not; with m_team
    // 0, both are own.
    const bool own = team == m_team || m_team == 0;
    const int handle = buildRecord(own, time, team, announce);
    m_knowledge[slot] = handle;
    if (hasMobile())
        if (IAIInformationCourier* c = courier())
            c->placeObjectOnPaths(this);
    return handle;
}

// Can create a record as a side effect. getKnowledgeHandle just reads the slot, and may therefore
// return a handle that is no longer known.
int AITeamKnowledgeObject::getKnowledge(int team, bool announce)
{
    if (!isTeam(team))
        return kNoKnowledge;
    const int handle = m_knowledge[static_cast<std::size_t>(team)];
    if (isKnown(handle))
        return handle;
    return createKnowledge(team, announce);
}

int AITeamKnowledgeObject::getKnowledgeHandle(int team)
{
    return isTeam(team) ? m_knowledge[static_cast<std::size_t>(team)] : kNoKnowledge;
}

void AITeamKnowledgeObject::releaseKnowledge(int team)
{
    if (!isTeam(team))
        return;
    int& handle = m_knowledge[static_cast<std::size_t>(team)];
    if (handle != kNoKnowledge) {
        // The withdrawal needs the handle, so it comes before the record is destroyed and the slot
        // emptied.
        if (m_primaryVariant)
            if (IAIInformationEnvironmentModifiers* m = modifiers()) {
                if (team == m_team)
                    m->forgetObject(team, hasUnit(), handle);
                else
                    m->forgetObjectIf(team, hasUnit(), handle);
            }
        destroyRecord(handle);
        handle = kNoKnowledge;
    }
    // The flag falls even if the slot was already empty.
    if (team == m_team)
        m_announced = false;
}

void AITeamKnowledgeObject::releaseAllKnowledge()
{
    for (int team = 0; team <= sideCount(); ++team)
        releaseKnowledge(team);
}

void AITeamKnowledgeObject::announceKnowledge(int team)
{
    if (!m_primaryVariant || !isTeam(team))
        return;
    const int handle = m_knowledge[static_cast<std::size_t>(team)];
    if (handle == kNoKnowledge)
        return;
    if (IAIInformationEnvironmentModifiers* m = modifiers())
        m->addObject(team, hasUnit(), handle);
    if (team == m_team)
        m_announced = true;
}

// Leaves the records and handles in place, so announceAllKnowledge can put the object back later.
// The own team's record is withdrawn only if it was announced; the flag is cleared even when there
// are no modifiers.
void AITeamKnowledgeObject::withdrawAllKnowledge()
{
    if (!m_primaryVariant)
        return;
    IAIInformationEnvironmentModifiers* m = modifiers();
    for (int team = 0; team <= sideCount(); ++team) {
        const int handle = m_knowledge[static_cast<std::size_t>(team)];
        if (handle == kNoKnowledge)
            continue;
        if (team == m_team) {
            if (m_announced) {
                if (m)
                    m->forgetObject(team, hasUnit(), handle);
                m_announced = false;
            }
        } else if (m) {
            m->removeObject(team, hasUnit(), handle);
        }
    }
}

void AITeamKnowledgeObject::announceAllKnowledge()
{
    if (!m_primaryVariant)
        return;
    for (int team = 0; team <= sideCount(); ++team)
        if (m_knowledge[static_cast<std::size_t>(team)] != kNoKnowledge)
            announceKnowledge(team);
}

void AITeamKnowledgeObject::updatePosition(float)
{
    if (!m_primaryVariant || !m_announced)
        return;
    const math::Vec3 position = getPosition();
    // The limit is on the squared distance: a move of 0.3 gives 0.09 and is ignored, one of 0.4
    // gives 0.16 and counts. Since m_lastPosition changes only past this test, small steps add up
    // until they count.
    if (math::Vec3::vectorTo(m_lastPosition, position).lengthSquared() <= 0.1f)
        return;
    m_lastPosition = position;
    if (IAIMobile* mobile = getMobile())
        mobile->placeOnNavigationData();
    IAIInformationEnvironmentModifiers* m = modifiers();
    if (!m)
        return;
    for (int side = 1; side <= 2; ++side) {
        const int handle = m_knowledge[static_cast<std::size_t>(side)];
        // An object of team 0 moves in the records of both sides, any other only in that of its
        // own side.
        if ((m_team == 0 || side == m_team) && handle != kNoKnowledge)
            m->moveObjectIfMoved(side, hasUnit(), handle);
    }
}

void AITeamKnowledgeObject::setTeam(int team)
{
    changeTeam(team);
}

// Replaces the records whose own or foreign standing changes with the team. Old ones are released
// first, because createKnowledgeAt would hand back a record that is still known.
void AITeamKnowledgeObject::changeTeam(int team)
{
    // A team outside 0 to 2 never indexes the knowledge.
    if (!isTeam(team) || team == m_team)
        return;
    IAIInformationCourier* c = courier();
    if (c)
        c->cachePathState(this);
    const int opposing = other(team);
    if (m_team == 0) {
        // Released while m_team still holds the old team, since releaseKnowledge compares against
        // it. The new team's record may stay: under team 0 it was already built as own.
        releaseKnowledge(opposing);
        m_team = team;
        if (hasInformationType(ITSoldier)) {
            // The other side learns of a soldier only by sensing him.
            createKnowledge(team, true);
            m_announced = true;
        } else {
            createKnowledge(opposing, true);
        }
    } else if (team != 0) {
        // From side 1 to side 2 both records change standing, the own one becoming foreign and the
        // foreign one own, so both are rebuilt.
        releaseKnowledge(opposing);
        releaseKnowledge(team);
        m_team = team;
        createKnowledge(team, true);
        createKnowledge(opposing, true);
        m_announced = true;
    } else {
        // Must be read before m_team becomes 0. The former side's own record stays valid as own;
        // just the opposing one is rebuilt, now as own too.
        const int previousOpposing = other(m_team);
        releaseKnowledge(previousOpposing);
        m_team = 0;
        createKnowledge(previousOpposing, true);
        m_announced = true;
    }
    if (c)
        c->cachePathState(nullptr);
}

void AITeamKnowledgeObject::destroyKnowledge()
{
    // Records the library still knows go; nothing is withdrawn (the
    // primary variant withdraws first).
    for (int& handle : m_knowledge) {
        // Unlike releaseKnowledge, this passes on the handles of empty slots as well.
        destroyRecord(handle);
        handle = kNoKnowledge;
    }
}

} // namespace ai
