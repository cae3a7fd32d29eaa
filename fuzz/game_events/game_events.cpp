// Feeds arbitrary bits to the game event reader with every event kind
// registered, then carries out what was read on the game server (for a
// chosen sender: a player, a connection without one, no connection, or the
// server itself) or on a client, against stand-ins of everything the
// events reach.
//
// Input: one byte choosing the end and the sender, then the event bits as
// an event stream holds them (type id, fields; one event after another,
// until the bits end or an event cannot be read).
//
// What must hold: an event read can be written again, and reads back to the
// same bits; a client's request acts only for its own player (and its
// team); the engine events a client gets posted on the server are the
// allowed ones, with the sender's id and a short payload; a connection
// without a player changes nothing but its own connection type; no position that is not finite reaches
// the client's objects; a radar level of 5 or less marks nothing; the first
// event read, sent again and again in groups of its own through an event
// stream (so that the group numbers come round with the same content under
// them), never fails the stream and arrives every time.

#include "GameEventTestSupport.h"

#include "Game/Common/EventStreamManager.h"
#include "Game/Common/IStreamManager.h"
#include "Game/Common/NetworkEvent.h"
#include "Game/Common/NetworkEventRegistry.h"
#include "Game/Common/RadioRadarEvents.h"
#include "IO/Network/BitStream.h"
#include "support/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using gameevents::calls;

// Players 3 (leading squad 2 of team 1) and 4 (same squad), 5 (team 2);
// connection 6 without a player; no connection for 7.
struct GameEventsFuzzWorld {
    GameEventsFuzzWorld()
    {
        env.players.add(3, 1, 2).squadLeader = true;
        env.players.add(4, 1, 2).radarFlag = true;
        env.players.add(5, 2, 0).commander = true;
        env.players.add(9, 1, 2).ai = true;
        for (int id : {3, 4, 5, 9})
            env.directory.add(id);
        env.directory.add(6, false);
        env.client.connection = &clientConnection;
        env.directory.client = &clientConnection;
    }
    gameevents::Environment env;
    game::Connection clientConnection;
};

std::vector<std::uint8_t> gameEventsFuzzBytes(game::NetworkEvent& e, bool& ok)
{
    net::BitStream s(256);
    ok = e.write(s);
    return {s.getData(), s.getData() + (s.getLength() + 7) / 8};
}

// Read, write, read, write: the two writings agree.
void gameEventsFuzzCheckRewrite(game::NetworkEvent& e)
{
    bool ok = false;
    std::vector<std::uint8_t> first = gameEventsFuzzBytes(e, ok);
    if (!ok)
        fuzz::fail("an event that was read cannot be written");
    net::BitStream s(first.data(), static_cast<std::uint32_t>(first.size()));
    s.setLength(static_cast<std::uint32_t>(first.size()) * 8);
    game::NetworkEvent* again = gameevents::readBack(s);
    if (!again)
        fuzz::fail("an event written again cannot be read");
    const std::vector<std::uint8_t> second = gameEventsFuzzBytes(*again, ok);
    again->release();
    if (!ok || second != first)
        fuzz::fail("an event written again reads back differently");
}

bool gameEventsFuzzStarts(const std::string& text, const std::string& head)
{
    return text.rfind(head, 0) == 0;
}

// The words of a call after its name.
std::vector<std::string> gameEventsFuzzWords(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

void gameEventsFuzzCheckServer(int sender, GameEventsFuzzWorld& world)
{
    if (sender == 255)
        return;
    const bool hasPlayer = sender == 3 || sender == 4 || sender == 5;
    if (!hasPlayer) {
        // Only the connection's own type may change.
        for (const std::string& c : calls())
            if (!gameEventsFuzzStarts(c, "setConnectionType " + std::to_string(sender) + " ") &&
                c != "applyBandwidthChoke")
                fuzz::fail("a connection without a player changed something");
        if (!world.env.catcher.seen.empty())
            fuzz::fail("a connection without a player posted an engine event");
        return;
    }
    const std::string p = std::to_string(sender);
    const std::string team = sender == 5 ? "2" : "1";
    for (const std::string& seen : world.env.catcher.seen) {
        const std::vector<std::string> w = gameEventsFuzzWords(seen);
        static const std::vector<std::string> allowed = {"6/2", "6/4", "6/5", "6/6", "6/7", "6/12"};
        bool ok = false;
        for (const std::string& a : allowed)
            ok = ok || w[0] == a;
        // The server's own copy of the mute notice it sends the asking
        // player (posted at once, with no sender).
        if (w[0] == "2/64" && w.size() > 2 && w[2] == "-1")
            continue;
        if (!ok || w.size() < 4 || w[2] != p || w.size() > 4 + 4)
            fuzz::fail("a client posted an engine event it may not post");
    }
    for (const std::string& c : calls()) {
        const std::vector<std::string> w = gameEventsFuzzWords(c);
        const std::string& name = w[0];
        bool ok = true;
        if (name == "changePlayerName" || name == "setKitVariantFlag" || name == "leaveOverheadView" ||
            name == "enterOverheadView" || name == "setOverheadViewFlag" || name == "applyForCommander")
            ok = w[1] == p;
        else if (name == "renewPlayerKit" || name == "setConnectionType")
            ok = w[2] == p || (name == "setConnectionType" && w[1] == p);
        else if (name == "selectPlayerKit")
            ok = w[1] == p;
        else if (name == "joinSquad" || name == "setSquadLeader")
            ok = w[1] == team && w[3] == p;
        else if (name == "leaveSquad" || name == "acceptCommand" || name == "offerCommand" || name == "resignCommander")
            ok = w[1] == team;
        else if (name == "setPlayerValue" || name == "toggleFreeCamera" || name == "checkClientContent" ||
                 name == "queueUnlockQuery" || name == "useFieldUnlock" || name == "sendEventToPlayerAnyState")
            ok = w[1] == p;
        else if (name == "queueRadioMessage")
            ok = w[1] == p && w[3] == p && w[4] == team && std::stoi(w[6]) <= 19;
        if (!ok)
            fuzz::fail(("a client's request acted for someone else: " + c).c_str());
    }
}

// Honest repeats: the event sent 80 times, one group a packet, every
// packet delivered.
void gameEventsFuzzCheckRepeats(game::NetworkEvent& event)
{
    auto* sender = new game::EventStreamManager();
    auto* receiver = new game::EventStreamManager();
    constexpr int kRepeats = 80;
    int received = 0;
    for (int i = 0; i < kRepeats; ++i) {
        sender->queueEvent(&event);
        net::BitStream out(4096);
        game::SentPacketRecord record;
        sender->writePacket(&out, &record, 0);
        const std::vector<std::uint8_t> bytes(out.getData(), out.getData() + (out.getLength() + 7) / 8);
        net::BitStream in(const_cast<std::uint8_t*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()));
        in.setLength(out.getLength());
        in.setMode(net::BitStream::kModeRead);
        if (!receiver->readPacket(&in))
            fuzz::fail(("honest repeated groups failed the event stream: " + receiver->getFailure()).c_str());
        sender->packetDelivered(&record, true);
        while (game::NetworkEvent* e = receiver->popReceivedEvent()) {
            ++received;
            e->release();
        }
    }
    if (received != kRepeats - sender->getOversizeDropped())
        fuzz::fail("honest repeated groups lost events");
    sender->release();
    receiver->release();
}

void gameEventsFuzzCheckClient(game::NetworkEvent& event, GameEventsFuzzWorld& world)
{
    for (const std::string& c : calls()) {
        const bool placed = gameEventsFuzzStarts(c, "createObject") || gameEventsFuzzStarts(c, "createKit") ||
                            gameEventsFuzzStarts(c, "dropKit");
        if (placed && (c.find("nan") != std::string::npos || c.find("inf") != std::string::npos))
            fuzz::fail("a position that is not finite reached the client");
    }
    if (event.getTypeId() == game::SquadRadarEvent::kTypeId &&
        static_cast<game::SquadRadarEvent&>(event).record().radarLevel <= game::SquadRadarEvent::kMinMarkingLevel &&
        !world.env.catcher.seen.empty())
        fuzz::fail("a radar level of 5 or less marked players");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static GameEventsFuzzWorld world;
    if (size == 0)
        return 0;
    static const int senders[8] = {3, 4, 5, 6, 7, 255, 3, 4};
    const bool client = data[0] & 1;
    const int sender = senders[(data[0] >> 1) & 7];
    net::BitStream stream(const_cast<std::uint8_t*>(data + 1), static_cast<std::uint32_t>(size - 1));
    stream.setLength(static_cast<std::uint32_t>(size - 1) * 8);
    stream.setMode(net::BitStream::kModeRead);
    const game::NetworkEventRegistry& registry = game::NetworkEventRegistry::instance();
    const auto idBits = static_cast<std::uint32_t>(registry.getTypeIdBits());
    bool repeated = false;
    while (stream.getReadPosition() + idBits <= stream.getLength()) {
        const int id = static_cast<int>(stream.readUInt(idBits));
        const game::NetworkEventFactory* factory = registry.findFactory(id);
        if (!factory)
            break;
        game::NetworkEvent* event = factory->create();
        if (!event->read(stream)) {
            if (stream.hasError())
                fuzz::fail("a failed read left the stream's error set");
            event->release();
            break;
        }
        gameEventsFuzzCheckRewrite(*event);
        if (!repeated) {
            gameEventsFuzzCheckRepeats(*event);
            repeated = true;
        }
        calls().clear();
        world.env.catcher.seen.clear();
        if (client) {
            event->execute();
            gameEventsFuzzCheckClient(*event, world);
        } else {
            event->executeFrom(sender);
            gameEventsFuzzCheckServer(sender, world);
        }
        int connection = sender;
        event->onDelivered(connection);
        event->release();
    }
    for (auto& s : world.env.server.sent)
        s.second->release();
    world.env.server.sent.clear();
    world.env.events->update(1.0f);
    world.env.events->clearQueue();
    world.env.log.clear();
    return 0;
}
