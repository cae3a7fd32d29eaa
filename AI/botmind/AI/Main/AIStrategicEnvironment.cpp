#include "AI/Main/AIStrategicEnvironment.h"

namespace ai {

AIStrategicEnvironment* AIStrategicEnvironment::s_instance = nullptr;

AIStrategicEnvironment::AIStrategicEnvironment()
{
    if (!s_instance)
        s_instance = this;
}

AIStrategicEnvironment::~AIStrategicEnvironment()
{
    if (s_instance == this)
        s_instance = nullptr;
}

float AIStrategicEnvironment::objectValue(const AIStrategicObject* object, int pair) const
{
    // The strategic object manager keeps no records while it is absent.
    (void)object;
    return kDefaults[pair];
}

float AIStrategicEnvironment::botValue(Bot* bot, int pair) const
{
    // Without a strategic AI for the bot's side no object is assigned.
    (void)bot;
    return objectValue(nullptr, pair);
}

} // namespace ai
