/*
 * Keeps a single listener pointer for the process; each notify function tests it for null on every
 * call, so a listener can be set or removed between notices.
 */
#include "AI/AIStrategicEntity/StrategicNotices.h"

namespace ai::strategic {

namespace {
IStrategicNotices* g_listener = nullptr;
}

void setNoticeListener(IStrategicNotices* listener)
{
    g_listener = listener;
}

IStrategicNotices* noticeListener()
{
    return g_listener;
}

void notifyAreasChanging()
{
    if (g_listener)
        g_listener->areasChanging();
}

void notifyAreasChanged()
{
    if (g_listener)
        g_listener->areasChanged();
}

void notifyZonesChanged()
{
    if (g_listener)
        g_listener->zonesChanged();
}

} // namespace ai::strategic
