// Event delivery to the clients (six ways, with the pregame drop) and chat
// text: the text record, its delivery by the channel rules, and the defaults
// of the main interface.
#include "Game/Common/EventStreamManager.h"
#include "Game/Common/NetworkEvent.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/RadioRadarEvents.h"
#include "Game/Common/ServerConnection.h"
#include "Game/Common/StringBlockStream.h"
#include "Game/GameServer/GameServer.h"
#include "Game/GameServer/ServerPlayer.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IPlayer.h"

namespace game {

namespace {

// DestroyObjectEvent, EnterVehicleEvent and ExitVehicleEvent wait for the
// round while the game is in pregame.
bool gameServerIsPregameDropped(int typeId)
{
    return typeId == 7 || typeId == 9 || typeId == 10;
}

} // namespace

bool GameServer::sendsAllowed(NetworkEvent* event) const
{
    return event && !(getGameStatus() == 3 && gameServerIsPregameDropped(event->getTypeId()));
}

template <class Test>
void GameServer::sendToConnections(NetworkEvent* event, Test test)
{
    if (!sendsAllowed(event))
        return;
    event->addRef();
    for (auto& entry : m_connections) {
        if (test(entry.second))
            entry.second->getEventStream()->queueEvent(event);
    }
    event->release();
}

void GameServer::sendToPlayer(int playerIndex, NetworkEvent* event, int minimumState)
{
    ServerConnection* connection = getServerConnection(playerIndex);
    if (!connection || connection->state < minimumState || !sendsAllowed(event))
        return;
    connection->getEventStream()->queueEvent(event);
}

void GameServer::sendEventToReadyClients(NetworkEvent* event)
{
    sendToConnections(event, [](ServerConnection* c) { return c->state >= 3; });
}

void GameServer::sendEventToReadyPlayer(int playerIndex, NetworkEvent* event)
{
    sendToPlayer(playerIndex, event, 3);
}

void GameServer::sendEventToAllConnections(NetworkEvent* event)
{
    sendToConnections(event, [](ServerConnection*) { return true; });
}

void GameServer::sendEventToPlayerAnyState(NetworkEvent* event, int playerIndex)
{
    sendToPlayer(playerIndex, event, 0);
}

void GameServer::sendEventToAll(NetworkEvent* event)
{
    sendToConnections(event, [](ServerConnection* c) { return c->state > 0; });
}

void GameServer::sendEventToConnectedPlayer(NetworkEvent* event, int playerIndex)
{
    sendToPlayer(playerIndex, event, 1);
}

world::IObject* GameServer::findObject(int networkId)
{
    if (networkId <= 0 || networkId > 0xffff || !g_networkManager)
        return nullptr;
    return g_networkManager->findObject(static_cast<std::uint16_t>(networkId));
}

void GameServer::toggleFreeCamera(world::IPlayer* player)
{
    IServerPlayer* serverPlayer = player ? playerAt(player->getIndex()) : nullptr;
    if (!serverPlayer)
        return;
    world::IObject* camera = serverPlayer->getFreeCamera();
    world::IObject* controlled = player->getVehicle();
    if (camera && controlled && camera != controlled)
        camera->setAbsoluteTransformation(controlled->getAbsoluteTransformation());
    serverPlayer->flipFreeCameraView();
}

void GameServer::queueRadioMessage(const RadioMessage& message)
{
    if (message.channel == TCServerMessage || message.channel == TCServerTeamMessage || message.channel < 0 ||
        message.channel > TCInvalid)
        return;
    int waiting = 0;
    for (const RadioMessage& queued : m_waitingRadio)
        waiting += queued.playerIndex == message.playerIndex;
    if (waiting >= 2)
        return;
    m_waitingRadio.push_back(message);
}

void GameServer::postWaitingRadioMessages()
{
    if (getGameStatus() != 1) {
        m_waitingRadio.clear();
        return;
    }
    for (int i = 0; i < kRadioPerFrame && !m_waitingRadio.empty(); ++i) {
        const RadioMessage message = m_waitingRadio.front();
        m_waitingRadio.pop_front();
        deliverRadio(message);
    }
}

std::vector<int> GameServer::deliverRadio(const RadioMessage& message)
{
    int sender = message.sender == 255 ? message.playerIndex : message.sender;
    if (message.channel == TCServerMessage || message.channel == TCServerTeamMessage)
        sender = -1;
    const int value = message.channel == TCServerTeamMessage ? message.team : message.value;
    const std::vector<int> reached = receiversOf(sender, message.channel, value);
    for (int index : reached) {
        auto* event = new RadioMessageEvent(message);
        sendEventToReadyPlayer(index, event);
        event->release();
    }
    return reached;
}

bool GameServer::sendTextMessage(const std::string& text, int channel, int type, int receiver, int flag)
{
    // The server speaks as nobody (-1); the record is handled at once.
    deliverText(-1, channel, receiver, flag, type, text);
    return true;
}

void GameServer::sendTextMessageTo(const std::string& text, int receiver)
{
    sendTextMessage(text, m_textChannel, m_textType, receiver, m_textFlag);
}

void GameServer::sendDefaultTextMessage(const std::string& text)
{
    sendTextMessageTo(text, 0);
}

void GameServer::sayAll(const std::string& text)
{
    sendTextMessage(text, TCServerMessage, 1, 0, m_textFlag);
}

void GameServer::sayTeam(int team, const std::string& text)
{
    m_textFlag = team;
    sendTextMessage(text, TCServerTeamMessage, 1, 0, team);
}

void GameServer::onClientText(int playerIndex, int channel, int receiver, int flag, int type, const std::string& text)
{
    // A client never speaks as the server nor on a channel without a rule.
    if (channel == TCServerMessage || channel == TCServerTeamMessage || channel < 0 || channel > TCInvalid)
        return;
    if (!playerAt(playerIndex))
        return;
    deliverText(playerIndex, channel, receiver, flag, type, text);
}

std::vector<int> GameServer::receiversOf(int sender, int channel, int value, std::vector<int>* airAlerts)
{
    std::vector<int> reached;
    IServerPlayer* from = sender >= 0 ? playerAt(sender) : nullptr;
    for (auto& entry : m_connections) {
        if (entry.second->state <= 0)
            continue;
        IServerPlayer* receiver = playerAt(entry.first);
        if (!receiver)
            continue;
        const ChannelVerdict verdict = channelReaches(channel, from, receiver, value, m_distances);
        if (!verdict.reaches)
            continue;
        reached.push_back(entry.first);
        if (verdict.airAlert && airAlerts)
            airAlerts->push_back(entry.first);
    }
    return reached;
}

std::vector<int> GameServer::deliverText(int sender, int channel, int receiver, int flag, int type,
                                         const std::string& text)
{
    std::vector<int> reached;
    if (channel == TCServerMessage || channel == TCServerTeamMessage)
        sender = -1;
    if (channel == TCPlayer) {
        // A text to one player goes to that player's connection only.
        ServerConnection* connection = getServerConnection(receiver);
        if (connection && connection->state > 0)
            reached.push_back(receiver);
    } else {
        const int value = channel == TCServerTeamMessage ? flag : receiver;
        reached = receiversOf(sender, channel, value);
    }
    for (int index : reached) {
        ServerConnection* connection = getServerConnection(index);
        if (StringBlockStream* strings = connection ? connection->getStringBlockStream() : nullptr)
            strings->queueString(channel, receiver, sender, text, type, flag);
        if (m_textSink)
            m_textSink(index, text, channel, type);
    }
    return reached;
}

} // namespace game
