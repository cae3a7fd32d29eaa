/*
 * Keeps one library-wide pointer to the installed services and falls back to a do-nothing object
 * while it is null.
 */
#include "AI/Main/BotPeerServices.h"

namespace ai {

namespace {

BotPeerServices g_absentPeers;
BotPeerServices* g_peers = nullptr;

} // namespace

BotPeerServices& botPeers()
{
    return g_peers ? *g_peers : g_absentPeers;
}

void setBotPeers(BotPeerServices* services)
{
    g_peers = services;
}

BotPeerServices* installedBotPeers()
{
    return g_peers;
}

} // namespace ai
