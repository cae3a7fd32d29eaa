// Event delivery to the clients (six ways, with the pregame drop) and chat
// text: the text record, its delivery by the channel rules, and the defaults
// of the main interface.
#include "Game/Common/CommanderEvents.h"
#include "Game/Common/AIEvents.h"
#include "Game/Common/AISystem.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"
#include "Game/Common/EventStreamManager.h"
#include "Game/Common/GameEventSupport.h"
#include "Game/Common/IPythonHost.h"
#include "Game/Common/Networkable.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/Common/NetworkEvent.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/RadioRadarEvents.h"
#include "Game/Common/ServerConnection.h"
#include "Game/Common/StringBlockStream.h"
#include "Core/System.h"
#include "Game/Common/PlayerReportEvents.h"
#include "Game/Common/RoundEvents.h"
#include "Game/GameLogic/IMessageManager.h"
#include "Game/GameServer/GameServer.h"
#include "Game/GameLogic/ServerPlayer.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "IO/Console/IConsole.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <vector>

namespace game {

namespace {

// DestroyObjectEvent, EnterVehicleEvent and ExitVehicleEvent wait for the
// round while the game is in pregame.
bool gameServerIsPregameDropped(int typeId)
{
    return typeId == 7 || typeId == 9 || typeId == 10;
}

} // namespace

// A null event is refused too, so the senders can be handed one without a check of their own. In
// status 3 an event of type 9 is refused while one of type 8 passes. A refused event is dropped,
// not kept for later.
bool GameServer::sendsAllowed(NetworkEvent* event) const
{
    return event && !(getGameStatus() == 3 && gameServerIsPregameDropped(event->getTypeId()));
}

// The test gets each connection and answers whether it takes the event. The pregame rule is asked
// once for the whole pass, before any connection is looked at.
template <class Test>
void GameServer::sendToConnections(NetworkEvent* event, Test test)
{
    if (!sendsAllowed(event))
        return;
    // This reference keeps the event alive for the whole loop, whatever the streams do with
    // theirs. It is paired with the release below; the caller still has to release its own.
    event->addRef();
    for (auto& entry : m_connections) {
        if (test(entry.second))
            entry.second->getEventStream()->queueEvent(event);
    }
    event->release();
}

// The minimum state is what tells the three single-player senders apart. A connection in state 2
// gets nothing when 3 is asked, but takes the event when 1 is asked. An index without a connection
// is ignored.
void GameServer::sendToPlayer(int playerIndex, NetworkEvent* event, int minimumState)
{
    ServerConnection* connection = getServerConnection(playerIndex);
    if (!connection || connection->state < minimumState || !sendsAllowed(event))
        return;
    connection->getEventStream()->queueEvent(event);
}

void GameServer::sendEventToReadyClients(NetworkEvent* event)
{
    // State 3 is the threshold for ready, the same one that announceCreatedObject uses when it
    // marks connections dirty. Both have to change together.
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
    // A minimum of 0 still refuses a negative state, unlike sendEventToAllConnections, which does
    // not look at the state. Note that the two arguments change places on the way to sendToPlayer.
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
    // The range has to be checked before the cast to 16 bits: 0x10001 would otherwise be cut to 1
    // and find a different object. Zero stands for an object without a network id.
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
    // The camera is brought to the controlled object so that the view starts there. When the
    // player already controls the camera itself there is nothing to move, and the view is flipped
    // in either case.
    if (camera && controlled && camera != controlled)
        camera->setAbsoluteTransformation(controlled->getAbsoluteTransformation());
    serverPlayer->flipFreeCameraView();
}

// An accepted message waits in m_waitingRadio until postWaitingRadioMessages delivers it. A
// refused one is dropped without an answer to the caller.
void GameServer::queueRadioMessage(const RadioMessage& message)
{
    // The two server channels are kept out because deliverRadioFrom strips the sender from them,
    // which would let a client's message pass as the server's own.
    if (message.channel == TCServerMessage || message.channel == TCServerTeamMessage || message.channel < 0 ||
        message.channel > TCInvalid)
        return;
    int waiting = 0;
    // The comparison adds 1 for each message of the same player, so a third one is dropped while
    // two are waiting. This comes before the spam check, so that a message dropped here leaves the
    // spam counters alone.
    for (const RadioMessage& queued : m_waitingRadio)
        waiting += queued.playerIndex == message.playerIndex;
    if (waiting >= 2)
        return;
    // A client's radio counts against its player's spam limits.
    IServerPlayer* player = playerAt(message.playerIndex);
    if (player && !radioSpamAllows(player, false))
        return;
    // The message counts when it is queued, not when it is delivered. It has therefore used up
    // part of the limit even if the queue is cleared before its turn.
    m_waitingRadio.push_back(message);
    if (player)
        countRadioMessage(player);
}

namespace {

double gameServerRadioTime()
{
    return core::g_system ? core::g_system->getTime() : 0.0;
}

} // namespace

int GameServer::radioMessageId(const std::string& name)
{
    IMessageManager* messages = getMessageManager();
    int message = -1;
    int voice = -1;
    int filter = -1;
    // The lookup fills three numbers, of which only the message is used here. Every failure,
    // including a missing manager or an empty name, ends as -1, which callers test with id < 0.
    if (!messages || name.empty() || !messages->lookup(name, "", "", message, voice, filter) || message < 0)
        return -1;
    // Only the low byte is kept, so a message number of 300 would go out as 44.
    return message & 0xff;
}

// Forced messages pass without touching the counters. For a blocked player the call is not a mere
// question: each refusal is recorded, so ask once per message.
bool GameServer::radioSpamAllows(IServerPlayer* player, bool forced)
{
    if (forced || !player->isRadioBlocked())
        return true;
    RadioSpamState& spam = player->getRadioSpamState();
    // The time belongs to the first refusal of a run. With the count at 0 it is taken and the
    // count becomes 1; the next refusal raises the count to 2 and leaves the time as it was.
    if (spam.spamFlagCount == 0)
        spam.spamFlagTime = gameServerRadioTime();
    ++spam.spamFlagCount;
    return false;
}

void GameServer::countRadioMessage(IServerPlayer* player)
{
    RadioSpamState& spam = player->getRadioSpamState();
    // A negative start means that no interval is running, so the first message counted opens one
    // at the current time.
    if (spam.intervalStart < 0.0)
        spam.intervalStart = gameServerRadioTime();
    ++spam.messageCount;
}

// True comes back on every path, also when the player or the message is unknown or the spam check
// refuses, so the result does not tell whether anybody heard it.
bool GameServer::sendRadioMessage(int channel, const std::string& name, int playerIndex, int value, bool forced)
{
    // 1, 2. Nobody to speak, or no such message: nothing.
    IServerPlayer* player = playerAt(playerIndex);
    if (!player)
        return true;
    const int id = radioMessageId(name);
    if (id < 0)
        return true;
    // 3.
    if (!radioSpamAllows(player, forced))
        return true;
    // 4.
    RadioMessage record;
    // deliverRadio reads 255 as "take the speaker from playerIndex". A bot with index 12 is stored
    // as 12 and a human with index 7 as 255 plus playerIndex 7, and both come out as the right
    // speaker.
    record.sender = player->isAI() ? playerIndex : 255;
    record.messageId = id;
    record.playerIndex = playerIndex & 0xff;
    record.team = player->getTeam() & 0xff;
    record.value = value & 0xff;
    record.channel = channel;
    record.kind = 3;
    deliverRadio(record);
    // 5.
    if (!forced)
        countRadioMessage(player);
    return true;
}

bool GameServer::postRadioMessage(int channel, const std::string& name, int team, int value)
{
    const int id = radioMessageId(name);
    if (id < 0)
        return true;
    RadioMessage record;
    // With 255 here and playerIndex 0, deliverRadio would take player 0 for the speaker. That is
    // why the record goes to deliverRadioFrom with an explicit -1.
    record.sender = 255;
    record.messageId = id;
    record.playerIndex = 0;
    record.team = team & 0xff;
    record.value = value & 0xff;
    record.channel = channel;
    record.kind = 0;
    // No player speaks: only the rules that need no sender reach anyone.
    deliverRadioFrom(record, -1);
    return true;
}

// The spotted event and the radio call are independent. A request outside the table still marks
// the controlled object, and a player without a networked object is still heard on the radio.
void GameServer::radioRequest(int playerIndex, int request)
{
    struct RequestRadio {
        int request;
        const char* name;
        int channel;
    };
    // The team hears what the player asks for, pointed at what he controls.
    world::IPlayerManager* players = world::g_playerManager;
    world::IPlayer* player = players && playerIndex >= 0 ? players->getPlayer(playerIndex) : nullptr;
    NetworkableBase* controlled = player ? networkableOf(player->getVehicle()) : nullptr;
    if (controlled && controlled->id != 0) {
        auto* spotted = new SpottedEvent(0, controlled->id, 0.0f, 0.0f, player->getTeam(), 0, request);
        spotted->executeFrom(kServerSender);
        spotted->release();
    }
    // Requests 54 and 55 share one message name and differ in the channel, which decides who hears
    // it. A request that is not listed is silent.
    static const RequestRadio kRequestRadio[] = {
        {51, "medic", TCLocalTeamMedic}, {52, "need_ammo", TCTeam},       {53, "need_repair", TCTeam},
        {54, "revive", TCLocalRevive},   {55, "revive", TCAutoLocalRevive},
    };
    for (const RequestRadio& entry : kRequestRadio) {
        if (entry.request == request) {
            sendRadioMessage(entry.channel, entry.name, playerIndex, 0, false);
            return;
        }
    }
}

void GameServer::targetWarning(world::IObject* object, const TargetWarningRecord& record)
{
    // The vehicle is the root when that is controllable, else the nearest
    // controllable object up from the one locked on.
    world::IPlayerControlObject* control = nullptr;
    world::findPlayerControlAncestor(object ? world::getRoot(object) : nullptr, &control);
    if (!control)
        world::findPlayerControlAncestor(object, &control);
    if (!control)
        return;
    // The occupant of the object itself and of each of its positions, each
    // once.
    std::vector<world::IPlayer*> occupants;
    // A position's nearest controllable ancestor can be the vehicle itself, which yields the same
    // occupant again. Without the search he would be warned once for every such position.
    auto note = [&occupants](world::IPlayer* occupant) {
        if (occupant && std::find(occupants.begin(), occupants.end(), occupant) == occupants.end())
            occupants.push_back(occupant);
    };
    note(control->getOccupingPlayer());
    for (world::IObject* position : control->getPositionObjects()) {
        world::IPlayerControlObject* seat = nullptr;
        world::findPlayerControlAncestor(position, &seat);
        if (seat)
            note(seat->getOccupingPlayer());
    }
    for (world::IPlayer* occupant : occupants) {
        IServerPlayer* face = playerAt(occupant->getIndex());
        // AI occupants would be told through the AI system, which this
        // server does not run; every other player here is remote.
        if (!face || face->isAI())
            continue;
        auto* post = new PostRemoteEvent(2, kTargetWarningEvent, false, record.data(),
                                         static_cast<int>(record.size()), 0.0f);
        sendEventToPlayerAnyState(post, occupant->getIndex());
        post->release();
    }
}

void GameServer::sendSmallEvent(const SquadRadarRecord& record)
{
    auto* event = new SquadRadarEvent(record);
    event->executeFrom(kServerSender);
    event->release();
}

void GameServer::sendMedalEvent(int playerIndex, int medal, int value, int extra)
{
    // The event takes the medal before the player index, the reverse of this method's order. Both
    // are plain ints, so the compiler would not notice a swap.
    auto* event = new MedalEvent(medal, playerIndex, value, extra);
    sendEventToReadyClients(event);
    event->release();
}

void GameServer::sendRankEvent(int playerIndex, int rank, int score)
{
    // Here the player index comes last in the event, while this method takes it first.
    auto* event = new RankEvent(1, rank, score, playerIndex);
    sendEventToReadyClients(event);
    event->release();
}

void GameServer::sendDataBlockToAll(int kind, const std::uint8_t* bytes, std::uint32_t length)
{
    for (auto& entry : m_connections) {
        // Data blocks do not pass through sendsAllowed, so the pregame drop does not touch them;
        // the state is the sole condition.
        if (entry.second->state > 0)
            sendBlock(entry.second, kind, bytes, length);
    }
}

void GameServer::deliverConsoleFeedback(const RemoteConsoleFeedback& feedback)
{
    // Index -1 stands for the server's own console, where the line break is added. A client
    // receives the bare text with its length, without line break or terminating zero.
    if (feedback.playerIndex == -1) {
        if (io::g_mainConsole)
            io::g_mainConsole->print(feedback.text + "\n");
        return;
    }
    ServerConnection* connection = getServerConnection(feedback.playerIndex);
    if (connection && connection->state > 0)
        sendBlock(connection, kDataBlockRemoteConsoleFeedback, reinterpret_cast<const std::uint8_t*>(feedback.text.data()),
                  static_cast<std::uint32_t>(feedback.text.size()));
}

void GameServer::handleRankChallenge(int playerIndex, int rank)
{
    ServerSettings* settings = g_serverSettings;
    // All four conditions have to hold. On a ranked server with a maximum rank of 1, rank 12 stays
    // and rank 13 is kicked; a maximum rank of 0 turns the check off.
    if (settings && settings->getRanked() && settings->getMaxRank() >= 1 && rank >= 13)
        kickPlayer(playerIndex, kKickReasonRankChallenge, std::string());
}

void GameServer::postWaitingRadioMessages()
{
    // Outside status 1 the waiting messages are thrown away rather than held, so nothing queued
    // earlier is heard once play starts.
    if (getGameStatus() != 1) {
        m_waitingRadio.clear();
        return;
    }
    // At most kRadioPerFrame messages leave per call, oldest first; the rest keep their place for
    // the next call.
    for (int i = 0; i < kRadioPerFrame && !m_waitingRadio.empty(); ++i) {
        // This has to be a copy, because a reference to the front would dangle after the pop.
        const RadioMessage message = m_waitingRadio.front();
        m_waitingRadio.pop_front();
        deliverRadio(message);
    }
}

std::vector<int> GameServer::deliverRadio(const RadioMessage& message)
{
    return deliverRadioFrom(message, message.sender == 255 ? message.playerIndex : message.sender);
}

// Picks the receivers by the channel rules, sends each one an event, and then asks the same rules
// for the bots. A sender of -1 means that nobody speaks, and the rules then get a null sender.
std::vector<int> GameServer::deliverRadioFrom(const RadioMessage& message, int sender)
{
    if (message.channel == TCServerMessage || message.channel == TCServerTeamMessage)
        sender = -1;
    const int value = message.channel == TCServerTeamMessage ? message.team : message.value;
    const std::vector<int> reached = receiversOf(sender, message.channel, value);
    for (int index : reached) {
        auto* event = new RadioMessageEvent(message);
        // receiversOf accepts any state above 0, while this send asks for 3. The returned list can
        // therefore name a player whose connection is not ready and was sent nothing.
        sendEventToReadyPlayer(index, event);
        event->release();
    }
    // The living bots the message reaches hear it through the AI.
    if (world::IPlayerManager* players = world::g_playerManager; players && isAIRunning()) {
        IServerPlayer* from = sender >= 0 ? playerAt(sender) : nullptr;
        // The loop runs over its own copy of the list, so a change to the players while the AI
        // events are handled cannot upset it.
        const std::vector<world::IPlayer*> everyone = players->getPlayers();
        for (world::IPlayer* bot : everyone) {
            if (!bot || !bot->isAiPlayer() || !bot->isAlive())
                continue;
            IServerPlayer* receiver = playerAt(bot->getIndex());
            if (!receiver || !channelReaches(message.channel, from, receiver, value, m_distances).reaches)
                continue;
            ai::AIRadioMessageRecord record{message.messageId, sender, bot->getIndex()};
            postAIEvent(ai::AIERadioMessage, &record);
        }
    }
    return reached;
}

// The order of the arguments differs from deliverText, which takes receiver and flag before type.
// They are all ints, so a mix-up would compile.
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
    // The 0 is a player index if the stored channel is TCPlayer; on the other channels it is the
    // value handed to the channel rules or, for the server's team channel, not used by them.
    sendTextMessageTo(text, 0);
}

void GameServer::sayAll(const std::string& text)
{
    sendTextMessage(text, TCServerMessage, 1, 0, m_textFlag);
}

void GameServer::sayTeam(int team, const std::string& text)
{
    // The team stays in m_textFlag after the call, so later texts through sendTextMessageTo and
    // sayAll carry it as their flag.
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

// The optional airAlerts list receives those of the reached players whose verdict also asks for an
// air alert, so it is a subset of the result. It is appended to, not cleared first.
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

// Receivers are chosen first, then each gets the text in its string stream, then the sink and
// finally the scripts are told. The scripts hear the text even when it reached nobody.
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
        // The rules take one number, and its source depends on the channel. sayTeam(2, text)
        // arrives with flag 2 and receiver 0, and the 2 is what the rules must see.
        const int value = channel == TCServerTeamMessage ? flag : receiver;
        reached = receiversOf(sender, channel, value);
    }
    for (int index : reached) {
        ServerConnection* connection = getServerConnection(index);
        // A connection without a string stream is passed over, but the sink below is still told
        // about that receiver.
        if (StringBlockStream* strings = connection ? connection->getStringBlockStream() : nullptr)
            strings->queueString(channel, receiver, sender, text, type, flag);
        if (m_textSink)
            m_textSink(index, text, channel, type);
    }
    // The scripts hear the text once it went out. A text that a ChatMessage
    // handler sends (an answer, a warning) is not passed to them again, so
    // no handler answers itself without end.
    if (g_pythonHost && !m_chatDispatching) {
        // The mark has to be set before the dispatch, since handlers run inside it. A text sent
        // from a handler still goes to its receivers and skips just this block.
        m_chatDispatching = true;
        g_pythonHost->dispatchEvent(kScriptEventChatMessage, {sender, ScriptValue::text(text),
                                                              ScriptValue::text(targetChannelScriptName(channel)), flag});
        m_chatDispatching = false;
    }
    return reached;
}

} // namespace game
