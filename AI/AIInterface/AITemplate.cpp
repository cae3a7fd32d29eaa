/*
 * Builds AI objects for world objects from a template's flags and plug-ins, and keeps the
 * template's type bits, plug-in slots and wreck template. createAIObject reads the flags and slots
 * as they stand at the call, so a plug-in added later gives no component to objects already made.
 * The loading flag comes from a function set from outside, and checkSoldier holds off while it is
 * true.
 */
#include "AI/AIInterface/AITemplate.h"

#include "AI/AIInterface/AIEnumerations.h"
#include "AI/AIInterface/AITemplatePlugIn.h"
#include "AI/AIInterface/QVKnowledge/AIObjectVariants.h"
#include "AI/Interface/IAIObjectComponent.h"
#include "Core/IRefCounted.h"

namespace ai {

namespace {

bool (*g_aiGameFlagSource)() = nullptr;

} // namespace

bool aiGameFlag()
{
    return g_aiGameFlagSource && g_aiGameFlagSource();
}

void setAIGameFlagSource(bool (*source)())
{
    g_aiGameFlagSource = source;
}

AITemplate::AITemplate(std::string name) : m_name(std::move(name)) {}

AITemplate::~AITemplate()
{
    // The wreck template (and its own Physical plug-in) first, then the
    // slots; the plug-ins of the slots belong to the plug-in manager.
    m_wreck.reset();
    m_ownPhysical.reset();
    m_plugIns.reset();
}

IAIObject* AITemplate::createAIObject(int team, world::IObject* object)
{
    AIObject* created = nullptr;
    // The casts give both results of the conditional operator one common type, which two different
    // derived pointers lack.
    if (secondary)
        created = commonKnowledge ? static_cast<AIObject*>(new AISecondaryCommonObject(this, team, object))
                                  : static_cast<AIObject*>(new AISecondaryTeamObject(this, team, object));
    else
        created = commonKnowledge ? static_cast<AIObject*>(new AIPrimaryCommonObject(this, team, object))
                                  : static_cast<AIObject*>(new AIPrimaryTeamObject(this, team, object));
    // Components are added in rising kind order. Empty slots and plug-ins that make no component
    // are skipped, so a template without plug-ins still gives an object.
    for (int kind = 0; kind < AITemplatePlugIn::kKindCount; ++kind)
        if (AITemplatePlugIn* plugIn = getPlugIn(kind))
            if (IAIObjectComponent* component = plugIn->createComponent(created))
                created->addComponent(component);
    return created;
}

void AITemplate::addPlugIn(AITemplatePlugIn* plugIn)
{
    if (!plugIn)
        return;
    // The range check guards both the index and the shift below; kKindCount must stay within the
    // five entries of Slots.
    const int kind = plugIn->getKind();
    if (kind < 0 || kind >= AITemplatePlugIn::kKindCount)
        return;
    if (!m_plugIns)
        m_plugIns = std::make_unique<Slots>(Slots{});
    (*m_plugIns)[static_cast<std::size_t>(kind)] = plugIn;
    // Kind 3, for example, sets the bit of value 8.
    plugInMask |= 1u << kind;
}

AITemplatePlugIn* AITemplate::getPlugIn(int kind) const
{
    if (!m_plugIns || kind < 0 || kind >= AITemplatePlugIn::kKindCount)
        return nullptr;
    return (*m_plugIns)[static_cast<std::size_t>(kind)];
}

bool AITemplate::hasArmamentPlugIn() const { return getPlugIn(AITemplatePlugIn::Armament) != nullptr; }
bool AITemplate::hasMobilePlugIn() const { return getPlugIn(AITemplatePlugIn::Mobile) != nullptr; }
bool AITemplate::hasPhysicalPlugIn() const { return getPlugIn(AITemplatePlugIn::Physical) != nullptr; }
bool AITemplate::hasUnitPlugIn() const { return getPlugIn(AITemplatePlugIn::Unit) != nullptr; }

void AITemplate::addType(int type)
{
    if (type >= 0 && type < 32)
        types |= 1u << type;
}

void AITemplate::checkSoldier(core::IRefCounted* object)
{
    // A call during loading leaves soldierChecked false, so a later call still does the check.
    if (soldierChecked || aiGameFlag())
        return;
    // A null object counts as no soldier: the bit is cleared and the check is used up.
    if (object && object->queryInterface(kIdSoldierInterface))
        types |= 1u << ITSoldier;
    else
        types &= ~(1u << ITSoldier);
    soldierChecked = true;
}

bool AITemplate::createWreckTemplate()
{
    if (!hasType(ITHasWreck))
        return false;
    auto wreck = std::make_unique<AITemplate>(m_name + "_wreck");
    wreck->types = 1u << ITObstacle;
    wreck->degeneration = 20.0f;
    wreck->allowedTimeDiff = 10.0f;
    wreck->basicTemp = 1.0f;
    wreck->commonKnowledge = true;
    auto physical = std::make_unique<PhysicalPlugIn>(wreck->getName());
    if (const auto* own = static_cast<const PhysicalPlugIn*>(getPlugIn(AITemplatePlugIn::Physical)))
        physical->strengthType = own->strengthType;
    // The slot holds a bare pointer, so the wreck template itself must own this plug-in.
    wreck->m_ownPhysical = std::move(physical);
    wreck->addPlugIn(wreck->m_ownPhysical.get());
    // An earlier wreck template is destroyed here, so pointers from getWreck do not outlive a
    // remake.
    m_wreck = std::move(wreck);
    return true;
}

} // namespace ai
