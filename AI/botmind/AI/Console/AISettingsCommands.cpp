/*
 * Registers the "aiSettings" commands that read and write the AISettings singleton, then passes
 * the list to the behaviour commands so that both halves form one group. Two local helpers put the
 * same existence check on every command added here, which is why the handlers can use settings()
 * without a test. Two writes do more than forward a value: an accepted view distance also goes to
 * the bots' players, and switching automatic spawning on fills up the bots at once.
 */
#include "AI/Console/AISettingsCommands.h"

#include "AI/Console/AIConsoleTypes.h"
#include "AI/Console/AISettingsBehaviourCommands.h"
#include "AI/Main/AIMain.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/Bot.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Main/BotManager.h"
#include "IO/Console/ConsoleBinding.h"

#include <string>

namespace ai {

namespace {

bool settingsExist()
{
    return AISettings::instance() != nullptr;
}

// Dereferences without a test, so it belongs only in handlers registered with settingsExist.
AISettings& settings()
{
    return *AISettings::instance();
}

} // namespace

// Walks the bot manager's slots and hands the distance to each player it can reach. With no
// manager it does nothing, and a bot enabled later is not covered by this call.
void passViewDistanceToActiveBots(float distance)
{
    BotManager* manager = BotManager::instance();
    if (!manager)
        return;
    for (int i = 0; i < manager->getBotCount(); ++i) {
        Bot* bot = manager->getBotChecked(i);
        // The order of the tests matters: a null bot has to be ruled out before isEnabled is
        // asked, and an enabled bot may still have no player. Of three slots, one empty and one
        // disabled, only the third can get the distance.
        if (bot && bot->isEnabled() && bot->getPlayer())
            bot->getPlayer()->setViewDistance(distance);
    }
}

void buildAISettingsCommands(io::ConsoleMethodList& list)
{
    io::ConsoleCommandBuilder builder(list);
    builder.object("aiSettings", 2, 0);
    // Every command below needs the settings.
    const auto method = [&builder](const char* name, auto function) {
        // Attaching the condition here means a command added through the helper cannot miss it;
        // the handlers below depend on that.
        builder.method(name, function).activeWhen(&settingsExist);
    };
    // Getter and setter are separate template parameters because two lambdas never share a type.
    const auto property = [&builder](const char* name, auto getter, auto setter) {
        builder.property(name, getter, setter).activeWhen(&settingsExist);
    };

    // Bot population and skill.
    method("setMaxNBots", [](int count) { settings().setMaxNBots(count); });
    method("setMaxNAutoControllers", [](int count) { settings().setMaxNAutoControllers(count); });
    method("maxBotsIncludeHumans", [](bool include) { settings().maxBotsIncludeHumans(include); });
    method("setBotSkill", [](float skill) { settings().setBotSkill(skill); });
    // This property and the setBotSkill and getBotSkill methods reach the same setting, so a
    // change to one form belongs in the others too.
    property("botSkill", [] { return settings().getBotSkill(); }, [](float skill) { settings().setBotSkill(skill); });
    method("getBotSkill", [] { return settings().getBotSkill(); });
    method("setRespawnAllowed", [](bool allowed) { settings().setRespawnAllowed(allowed); });
    method("isRespawnAllowed", [] { return settings().isRespawnAllowed(); });
    method("addBotName",
           [](const std::string& first, const std::string& second) { settings().addBotName(first, second); });
    method("setManDownEquipment", [](const std::string& name) { settings().setManDownEquipment(name); });
    property(
        "overrideMenuSettings", [] { return settings().getOverrideMenuSettings(); },
        [](bool on) { settings().overrideMenuSettings(on); });
    property(
        "autoSpawnBots", [] { return settings().getAutoSpawnBots(); },
        [](bool on) {
            // The setting is stored before the fill-up, so fillUpBots runs with the new value in
            // place. Writing false only stores it; no bot is removed here. With no AIMain the
            // fill-up is skipped and the setting still holds.
            settings().autoSpawnBots(on);
            // Switching it on tops the bots up at once.
            if (on)
                if (AIMain* main = AIMain::instance())
                    main->fillUpBots();
        });

    // Perception and behaviour slots.
    method("setIgnoreCommanderDistance", [](float distance) { settings().setIgnoreCommanderDistance(distance); });
    // The players hear of the new distance only when the settings answer true; on false they keep
    // the one they had.
    method("setViewDistance", [](float distance) {
        if (settings().setViewDistance(distance))
            passViewDistanceToActiveBots(distance);
    });
    method("getViewDistance", [] { return settings().getViewDistance(); });
    // Goes to the settings only; unlike setViewDistance, nothing is passed on to the bots'
    // players.
    method("setStatsViewDistance", [](float distance) { settings().setStatsViewDistance(distance); });
    method("getStatsViewDistance", [] { return settings().getStatsViewDistance(); });
    property(
        "discoverCloakedEnemiesDistance", [] { return settings().getDiscoverCloakedEnemiesDistance(); },
        [](float distance) { settings().setDiscoverCloakedEnemiesDistance(distance); });
    method("setMaxNumberOfBehaviours", [](int count) { settings().setMaxNumberOfBehaviours(count); });

    // World and strategy.
    method("setInformationGridDimension", [](int dimension) { settings().setInformationGridDimension(dimension); });
    method("getInformationGridDimension", [] { return settings().getInformationGridDimension(); });
    method("setNSides", [](int sides) { settings().setNSides(sides); });
    method("getNSides", [] { return settings().getNSides(); });
    // The value is an interval in seconds, whatever the name suggests: 2 asks for an update every
    // two seconds, not two a second.
    method("setSAIUpdateFrequency", [](float seconds) { settings().setSAIUpdateFrequency(seconds); });
    method("getSAIUpdateFrequency", [] { return settings().getSAIUpdateFrequency(); });

    // Vehicles and vehicle groups.
    method("setVehicle", [](const std::string& name) { settings().setVehicle(name); });
    method("getVehicle", [](int index) { return settings().getVehicle(index); });
    method("setVehicleClusterMapping", [](const std::string& vehicle, const std::string& mapped) {
        settings().setVehicleClusterMapping(vehicle, mapped);
    });
    method("getVehicleClusterMapping",
           [](const std::string& vehicle) { return settings().getVehicleClusterMapping(vehicle); });
    // The material arrives as an 8-bit code inside its console wrapper; value takes it out for the
    // settings.
    method("setVehicleMaterialCost", [](const std::string& vehicle, ConsoleMaterialId material, float cost) {
        settings().setVehicleMaterialCost(vehicle, material.value, cost);
    });
    method("createVehicleGroup", [](const std::string& name) { settings().createVehicleGroup(name); });
    // The vehicle comes first and the group second. Both are plain texts, so the compiler would
    // not notice a swap.
    method("addVehicleToVehicleGroup", [](const std::string& vehicle, const std::string& group) {
        settings().addVehicleToVehicleGroup(vehicle, group);
    });
    method("getNumberOfVehicleGroups", [] { return settings().getNumberOfVehicleGroups(); });
    // Takes a vehicle number, whereas getVehicleGroupName below takes a group number; the two are
    // not interchangeable.
    method("getVehicleGroup", [](int vehicle) { return settings().getVehicleGroup(vehicle); });
    method("getVehicleGroupName", [](int group) { return settings().getVehicleGroupName(group); });

    // Behaviours, modifier sets, interpreters and look/aim modes.
    buildAISettingsBehaviourCommands(list);
}

} // namespace ai
