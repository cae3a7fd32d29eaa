/*
 * Each service is one file-local pointer, null until its setter runs, so callers must test the
 * getter's result before use and the registrant must pass null before its object dies.
 */
#include "Scene/Object/WorldQueryServices.h"

namespace world {

namespace {
IWorldCollision* g_worldCollision = nullptr;
IWorldTitans* g_worldTitans = nullptr;
IWorldAI* g_worldAI = nullptr;
} // namespace

void setWorldCollision(IWorldCollision* collision)
{
    g_worldCollision = collision;
}

IWorldCollision* getWorldCollision()
{
    return g_worldCollision;
}

void setWorldTitans(IWorldTitans* titans)
{
    g_worldTitans = titans;
}

IWorldTitans* getWorldTitans()
{
    return g_worldTitans;
}

void setWorldAI(IWorldAI* ai)
{
    g_worldAI = ai;
}

IWorldAI* getWorldAI()
{
    return g_worldAI;
}

} // namespace world
