/*
 * Builds the four AI object variants on two bases: the team objects hold a knowledge handle per
 * team in m_knowledge, the common objects one handle in m_sharedKnowledge. Initialization stops
 * for an inactive object; otherwise the base prepares it, and a primary also collects its
 * children. A team change entering at either end spreads through the group, and each setTeam has a
 * test that ends the mutual calls between primary and child. On destruction a primary lets go of
 * its children and a secondary leaves its primary before the base clean-up runs. isGroupManned
 * walks the same primary and child links.
 */
#include "AI/AIInterface/QVKnowledge/AIObjectVariants.h"

#include "AI/AIInterface/AIEnumerations.h"
#include "AI/AIInterface/AITemplate.h"
#include "AI/Interface/IAIInformationEnvironmentModifiers.h"
#include "AI/Interface/IAIUnit.h"

namespace ai {

// --- AIPrimaryTeamObject -------------------------------------------------------------

AIPrimaryTeamObject::AIPrimaryTeamObject(AITemplate* aiTemplate, int team, world::IObject* object)
    : AITeamKnowledgeObject(aiTemplate, team, object, true)
{
}

void AIPrimaryTeamObject::initialize()
{
    if (isInactive())
        return;
    // Children that are already attached are kept; the scan runs for an empty list. It comes
    // before the knowledge is created, because createInitialKnowledge gives the children their
    // records too.
    if (m_children.empty())
        scanForChildren();
    prepare();
    createOrHoldKnowledge();
}

// An object of team 1 or 2 gets a record for that team, as do its children. A team 0 object that
// is no soldier gets one for team 1 and one for team 2 and counts as announced; a team 0 soldier
// gets none here.
void AIPrimaryTeamObject::createInitialKnowledge()
{
    if (m_team != 0) {
        createKnowledge(m_team, true);
        for (IAIObject* child : m_children)
            child->createKnowledge(m_team, true);
    } else if (!hasInformationType(ITSoldier)) {
        createKnowledge(1, true);
        createKnowledge(2, true);
        m_announced = true;
        for (IAIObject* child : m_children) {
            child->createKnowledge(1, true);
            child->createKnowledge(2, true);
        }
    }
    if (isParachute())
        withdrawAllKnowledge();
}

void AIPrimaryTeamObject::setTeam(int team)
{
    // An unchanged team reaches no child: a secondary of the same team
    // hands the change to its primary, which would hand it back.
    if (team == m_team || team < 0 || team > 2)
        return;
    changeTeam(team);
    // The loop runs over a copy, so a child that leaves m_children while it changes team cannot
    // invalidate the iteration.
    std::vector<IAIObject*> children = m_children;
    for (IAIObject* child : children)
        child->setTeam(team);
}

void AIPrimaryTeamObject::destroyKnowledge()
{
    detachChildren();
    IAIInformationEnvironmentModifiers* m = modifiers();
    for (int team = 0; team <= sideCount(); ++team) {
        int& handle = m_knowledge[static_cast<std::size_t>(team)];
        if (handle == kNoKnowledge)
            continue;
        // Another team's record is forgotten whenever it exists, the own team's just when it was
        // announced. The modifiers are told before destroyRecord, while the handle still names a
        // record.
        if (m && (team != m_team || m_announced))
            m->forgetObjectIf(team, hasUnit(), handle);
        destroyRecord(handle);
        handle = kNoKnowledge;
    }
    AITeamKnowledgeObject::destroyKnowledge();
}

// --- AISecondaryTeamObject -------------------------------------------------------------

AISecondaryTeamObject::AISecondaryTeamObject(AITemplate* aiTemplate, int team, world::IObject* object)
    : AITeamKnowledgeObject(aiTemplate, team, object, false)
{
}

void AISecondaryTeamObject::initialize()
{
    if (!isInactive())
        prepare();
}

void AISecondaryTeamObject::setTeam(int team)
{
    // While both share a team the primary leads: with both on 1, setTeam(2) goes to the primary,
    // which changes first and then calls back here. The teams now differ, so this object changes
    // itself and the calls end.
    if (!m_primary || m_primary->getTeam() != m_team)
        changeTeam(team);
    else
        m_primary->setTeam(team);
}

void AISecondaryTeamObject::destroyKnowledge()
{
    if (m_primary)
        m_primary->removeChild(this);
    AITeamKnowledgeObject::destroyKnowledge();
}

// --- AIPrimaryCommonObject -------------------------------------------------------------

AIPrimaryCommonObject::AIPrimaryCommonObject(AITemplate* aiTemplate, int team, world::IObject* object)
    : AICommonKnowledgeObject(aiTemplate, team, object, true)
{
}

void AIPrimaryCommonObject::initialize()
{
    if (isInactive())
        return;
    initializeCommon();
    if (m_children.empty())
        scanForChildren();
}

void AIPrimaryCommonObject::setTeam(int team)
{
    if (team == m_team || team < 0 || team > 2)
        return;
    m_team = team;
    std::vector<IAIObject*> children = m_children;
    for (IAIObject* child : children)
        child->setTeam(team);
}

void AIPrimaryCommonObject::destroyKnowledge()
{
    detachChildren();
    // The shared handle is still needed here, so the announcement is taken back before the base
    // clean-up.
    if (m_sharedKnowledge != kNoKnowledge && m_announced)
        if (IAIInformationEnvironmentModifiers* m = modifiers())
            m->forgetObject(0, hasUnit(), m_sharedKnowledge);
    AICommonKnowledgeObject::destroyKnowledge();
}

// --- AISecondaryCommonObject -------------------------------------------------------------

AISecondaryCommonObject::AISecondaryCommonObject(AITemplate* aiTemplate, int team, world::IObject* object)
    : AICommonKnowledgeObject(aiTemplate, team, object, false)
{
}

void AISecondaryCommonObject::initialize()
{
    if (!isInactive())
        initializeCommon();
}

void AISecondaryCommonObject::setTeam(int team)
{
    if (team == m_team || team < 0 || team > 2)
        return;
    // The new team is stored before the primary is called. When the primary passes the change back
    // to its children, this object finds its team unchanged and returns, which ends the recursion.
    m_team = team;
    if (m_primary)
        m_primary->setTeam(team);
}

void AISecondaryCommonObject::destroyKnowledge()
{
    if (m_primary)
        m_primary->removeChild(this);
    AICommonKnowledgeObject::destroyKnowledge();
}

// --- group -------------------------------------------------------------------------------

namespace {

bool manned(IAIObject* object)
{
    IAIUnit* unit = object ? object->getUnit() : nullptr;
    return unit && unit->isOccupied();
}

} // namespace

// The search starts from the primary, whichever member is passed. A group whose primary has no
// unit counts as unmanned, even if a child is occupied. Passing a member as except tells whether
// anyone else mans the group.
bool isGroupManned(IAIObject* object, IAIObject* except)
{
    IAIObject* primary = object ? object->getPrimaryObject() : nullptr;
    if (!primary || !primary->getUnit())
        return false;
    if (primary != except && manned(primary))
        return true;
    int cursor = 0;
    for (IAIObject* child = primary->firstChild2(cursor); child; child = primary->nextChild2(cursor))
        if (child != except && manned(child))
            return true;
    return false;
}

} // namespace ai
