// The bot manager's plan dump: a comment block per living bot (name, kit,
// position, plan text) followed by its plan, written to BotPlans.cpp in the
// server's Logs folder.

#include "AI/AIBotActionPlan/BAPStatement.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/BotWorld.h"
#include "Core/DebugMessage.h"
#include "Core/DllModule/EngineServices.h"
#include "Core/SettingsRepository.h"
#include "IO/File/IFileSystem.h"

#include <sstream>

namespace ai {

namespace {

constexpr char kPlanDumpLine[] = "/*******************************************************/";

std::string planDumpPath()
{
    core::SettingsRepository* settings = core::g_settingsRepository;
    const std::string overlay = settings ? settings->getString("GSOverlayPath", std::string()) : std::string();
    return overlay + "Logs/BotPlans.cpp";
}

// The file system writes the text to a temporary file beside the dump and
// renames it over the old dump only once written whole.
// The program's file manager as the library fetched it (the engine's own
// where the library's code is linked into the program).
io::IFileManager* planDumpFiles()
{
    if (auto* files = static_cast<io::IFileManager*>(engineServices().services[ESFileManager]))
        return files;
    return io::g_fileManager;
}

bool replacePlanDump(const std::string& path, const std::string& text)
{
    io::IFileManager* files = planDumpFiles();
    return files && files->writeFile(path, text.data(), static_cast<std::uint32_t>(text.size()), true);
}

} // namespace

bool BotManager::writeBotPlans()
{
    std::ostringstream text;
    BotWorld& world = botWorld();
    for (const BotScheduleRecord* record : m_records) {
        Bot* bot = record->bot;
        IAIPlayer* player = bot ? bot->getPlayer() : nullptr;
        if (!player || !player->isAlive() || !world.hasRecord(bot->getVehicleHandle()))
            continue;
        const math::Vec3 at = world.getPosition(bot->getVehicleHandle());
        std::string planText;
        if (BAPStatement* plan = bot->getCurrentPlan())
            plan->printDebug(false, planText);
        text << kPlanDumpLine << '\n';
        text << "/* Name:      " << player->getName() << '\n';
        text << "/* Equipment: " << player->getKitName() << "    Pos: " << at.x << '/' << at.y << '/' << at.z
             << "  */\n";
        text << "/* Plan:      " << planText << '\n';
        text << kPlanDumpLine << '\n';
        if (BAPStatement* plan = bot->getCurrentPlan()) {
            increaseIndent();
            printStatement(text, *plan);
            decreaseIndent();
        }
    }
    const std::string path = planDumpPath();
    if (!replacePlanDump(path, text.str())) {
        std::string shown;
        if (io::IFileManager* files = planDumpFiles())
            files->getWritePath(path, shown);
        QV_LOG << "AI: the bot plans could not be written to " << (shown.empty() ? path : shown);
        return false;
    }
    return true;
}

} // namespace ai
