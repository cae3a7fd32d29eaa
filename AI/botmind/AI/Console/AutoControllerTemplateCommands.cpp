/*
 * Exposes the settings of one automatic-controller template at a time. No setting takes a template
 * name, so a script first creates or selects a template through the manager, and each later read
 * or write goes to whichever is active at that moment.
 */
#include "AI/Console/AutoControllerTemplateCommands.h"

#include "AI/Main/AutoControllerTemplateManager.h"
#include "IO/Console/ConsoleBinding.h"

namespace ai {

namespace {

// Null without a manager or without an active template; either way the settings are not usable.
AutoControllerTemplate* activeTemplate()
{
    AutoControllerTemplateManager* manager = AutoControllerTemplateManager::getInstance();
    return manager ? manager->getActiveTemplate() : nullptr;
}

} // namespace

void buildAutoControllerTemplateCommands(io::ConsoleMethodList& list)
{
    using M = AutoControllerTemplateManager;
    using T = AutoControllerTemplate;
    io::ConsoleCommandBuilder builder(list);
    builder.object("AutoControllerTemplate", 2, 0);
    const auto manager = builder.on(&M::getInstance);
    manager.method("create", &M::create);
    // Reading gives the active template's name, and writing selects a template by name.
    manager.property("active", &M::getActiveName, &M::setActive);

    const auto active = builder.on(&activeTemplate);
    // These bind straight to data members, with no accessor between: a value is stored without a
    // range check here, and nothing tells other code that it changed.
    active.field("operatesAlone", &T::m_operatesAlone);
    active.field("sendFireWarning", &T::m_sendFireWarning);
    active.field("scanningSpeed", &T::m_scanningSpeed);
    active.field("accuracy", &T::m_accuracy);
    active.field("fov", &T::m_fov);
    active.field("viewDistance", &T::m_viewDistance);
    active.field("useSiren", &T::m_useSiren);
    active.field("reactionTime", &T::m_reactionTime);
    active.field("targetLostTimeout", &T::m_targetLostTimeout);
    active.field("neverAttackDeployer", &T::m_neverAttackDeployer);
    active.field("reportEnemiesToTeam", &T::m_reportEnemiesToTeam);
    active.field("allowTakeOver", &T::m_allowTakeOver);
    active.field("maxTrackingInput", &T::m_maxTrackingInput);
    active.field("checkLineOfFire", &T::m_checkLineOfFire);
    active.field("discoverCloakedEnemiesDistance", &T::m_discoverCloakedEnemiesDistance);
    active.field("flipOutAtHealth", &T::m_flipOutAtHealth);
    active.field("scanningInputScale", &T::m_scanningInputScale);
    active.field("reloadOnTeamChange", &T::m_reloadOnTeamChange);
    active.field("onlyAttackNetworkQuarryboundObjects", &T::m_onlyAttackNetworkQuarryboundObjects);
    active.field("simpleFirePlan", &T::m_simpleFirePlan);
}

} // namespace ai
