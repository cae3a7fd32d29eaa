// The bot manager's plan dump: a comment block per living bot (name, kit,
// position, plan text) followed by its plan, written to BotPlans.cpp in the
// server's Logs folder through a temporary file that replaces the old dump
// only once written whole.

#include "AI/AIBotActionPlan/BAPStatement.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/BotWorld.h"
#include "Core/DebugMessage.h"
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

// Writes the text to path.new, then moves it over path (the old dump steps
// aside first and comes back when the move fails).
bool replacePlanDump(const std::string& path, const std::string& text)
{
    io::IFileManager* files = io::g_fileManager;
    if (!files)
        return false;
    const std::string fresh = path + ".new";
    const std::string old = path + ".old";
    files->deleteFile(fresh);
    if (!files->writeFile(fresh, text.data(), static_cast<std::uint32_t>(text.size()), true)) {
        files->deleteFile(fresh);
        return false;
    }
    files->deleteFile(old);
    const bool movedAside = files->exists(path) && files->moveFile(path, old);
    if (!files->moveFile(fresh, path)) {
        if (movedAside)
            files->moveFile(old, path);
        files->deleteFile(fresh);
        return false;
    }
    if (movedAside)
        files->deleteFile(old);
    return true;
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
        QV_LOG << "AI: the bot plans could not be written to " << path;
        return false;
    }
    return true;
}

} // namespace ai
