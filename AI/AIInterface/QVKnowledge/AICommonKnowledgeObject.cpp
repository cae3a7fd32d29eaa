/*
 * Keeps one knowledge record for an object that all teams share, so the team passed to a release
 * or an announcement is ignored. The record is built on the first request and reused until it is
 * released. Only the primary variant reports it to the information environment, under team 0, and
 * m_announced remembers whether it is there, which decides if moves and withdrawals are passed on.
 */
#include "AI/AIInterface/AITemplate.h"
#include "AI/AIInterface/QVKnowledge/AIObject.h"
#include "AI/Interface/IAIInformationCourier.h"
#include "AI/Interface/IAIInformationEnvironmentModifiers.h"
#include "AI/Interface/IAIMobile.h"
#include "Scene/Object/IPlayerControlObject.h"

namespace ai {

AICommonKnowledgeObject::AICommonKnowledgeObject(AITemplate* aiTemplate, int team, world::IObject* object,
                                                 bool primary)
    : AIObject(aiTemplate, team, object, primary)
{
}

float AICommonKnowledgeObject::getControlValue()
{
    world::IPlayerControlObject* control = nullptr;
    world::findPlayerControlAncestor(m_object, &control);
    // An object with no player control ancestor is worth 0.
    return control ? static_cast<float>(control->getControlValue()) : 0.0f;
}

void AICommonKnowledgeObject::addComponent(IAIObjectComponent* component)
{
    AIObject::addComponent(component);
    // The next request builds a record with the new component.
    releaseAllKnowledge();
}

int AICommonKnowledgeObject::createKnowledgeAt(double time, int team, bool announce)
{
    // An existing record is returned as it is; the time, team and announce arguments then have no
    // effect.
    if (isKnown(m_sharedKnowledge))
        return m_sharedKnowledge;
    if (hasMobile())
        if (IAIInformationCourier* c = courier())
            c->placeObjectOnPaths(this);
    m_sharedKnowledge = buildRecord(true, time, team, announce);
    return m_sharedKnowledge;
}

int AICommonKnowledgeObject::getKnowledge(int team, bool announce)
{
    if (isKnown(m_sharedKnowledge))
        return m_sharedKnowledge;
    return createKnowledge(team, announce);
}

void AICommonKnowledgeObject::releaseKnowledge(int)
{
    releaseAllKnowledge();
}

void AICommonKnowledgeObject::releaseAllKnowledge()
{
    if (m_sharedKnowledge == kNoKnowledge)
        return;
    // The environment is told before the record is destroyed, while the id still names a record.
    if (m_announced && m_primaryVariant)
        if (IAIInformationEnvironmentModifiers* m = modifiers())
            m->forgetObject(0, hasUnit(), m_sharedKnowledge);
    destroyRecord(m_sharedKnowledge);
    m_sharedKnowledge = kNoKnowledge;
}

void AICommonKnowledgeObject::announceKnowledge(int)
{
    if (!m_primaryVariant || m_sharedKnowledge == kNoKnowledge || m_announced)
        return;
    if (IAIInformationEnvironmentModifiers* m = modifiers())
        m->addObject(0, hasUnit(), m_sharedKnowledge);
    m_announced = true;
}

void AICommonKnowledgeObject::withdrawAllKnowledge()
{
    if (!m_primaryVariant || m_sharedKnowledge == kNoKnowledge || !m_announced)
        return;
    if (IAIInformationEnvironmentModifiers* m = modifiers())
        m->forgetObject(0, hasUnit(), m_sharedKnowledge);
    // The record itself stays, so a later announcement can add the same id again.
    m_announced = false;
}

void AICommonKnowledgeObject::announceAllKnowledge()
{
    announceKnowledge(0);
}

void AICommonKnowledgeObject::updatePosition(float)
{
    if (!m_primaryVariant || !m_announced || m_sharedKnowledge == kNoKnowledge)
        return;
    const math::Vec3 position = getPosition();
    // The limit is a squared distance, so about 0.32 units of movement count. The last position
    // changes only when the limit is passed, so small steps add up: steps of 0.15 in a line give
    // 0.0225, 0.09 and then 0.2025, and the third one reports the move.
    if (math::Vec3::vectorTo(m_lastPosition, position).lengthSquared() <= 0.1f)
        return;
    m_lastPosition = position;
    if (IAIInformationEnvironmentModifiers* m = modifiers())
        m->moveObjectIfMoved(0, hasUnit(), m_sharedKnowledge);
    if (IAIMobile* mobile = getMobile())
        mobile->placeOnNavigationData();
}

void AICommonKnowledgeObject::initializeCommon()
{
    prepare();
    createOrHoldKnowledge();
}

void AICommonKnowledgeObject::createInitialKnowledge()
{
    // A parachute gets its record too, but is withdrawn at once and stays unannounced until
    // announceKnowledge is called.
    createKnowledge(0, true);
    if (isParachute())
        withdrawAllKnowledge();
}

void AICommonKnowledgeObject::destroyKnowledge()
{
    // Unlike releaseAllKnowledge, this makes no forgetObject call of its own.
    destroyRecord(m_sharedKnowledge);
    m_sharedKnowledge = kNoKnowledge;
}

} // namespace ai
