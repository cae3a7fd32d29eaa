// The strategic AI's hooks over AIMain's strategic AI of a side.

#include "SAIHooks.h"

#include "AI/AIStrategicEntity/SAI.h"
#include "AI/Main/AIMain.h"

namespace ai::test {

namespace {

ai::SAI* sideSAI(int side)
{
    ai::AIMain* main = ai::AIMain::instance();
    return main ? main->getSAI(side) : nullptr;
}

} // namespace

bool saiSetDisabled(int side, bool disabled)
{
    ai::SAI* sai = sideSAI(side);
    if (!sai)
        return false;
    sai->setDisabled(disabled);
    return true;
}

int saiHomeArea(int playerId, int side)
{
    ai::SAI* sai = sideSAI(side);
    return sai ? sai->getHomeArea(playerId) : -100;
}

} // namespace ai::test
