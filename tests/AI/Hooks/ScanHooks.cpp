// The scan-only hooks of the test library: the bot's flag and its look
// controller's statement, read as the bot's own update left them.

#include "ScanHooks.h"
#include "HookBots.h"

#include "AI/AIBotActionPlan/BAPAScanForEnemies.h"
#include "AI/AIBotActionPlan/LookController.h"
#include "AI/Main/Bot.h"

namespace ai::test {

bool botScanOnly(int playerId, bool scanOnly)
{
    ai::Bot* bot = botOf(playerId);
    if (!bot)
        return false;
    bot->setScanOnly(scanOnly);
    // The look statement the bot holds (an idle plan's turret look never
    // ends) gives way at the look controller's next update.
    if (ai::LookController* look = bot->getLookController())
        look->setRefresh(true);
    return true;
}

int botLookStatement(int playerId, float* sweepAngle, int* sweepDirection)
{
    ai::Bot* bot = botOf(playerId);
    if (!bot)
        return -2;
    ai::LookController* look = bot->getLookController();
    ai::BAPStatement* statement = look ? look->getStatement() : nullptr;
    if (!statement)
        return -1;
    if (const auto* sweep = dynamic_cast<const ai::BAPAScanForEnemies*>(statement)) {
        if (sweepAngle)
            *sweepAngle = sweep->getSweepAngle();
        if (sweepDirection)
            *sweepDirection = sweep->getSweepDirection();
    }
    return statement->getType();
}

} // namespace ai::test
