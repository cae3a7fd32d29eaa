// The game's AI event listener against any event: the input's bytes choose
// the channel (the five it hears, 2 among them), the event id (past 23 as
// well) and every field of the record (AI objects among a few scripted ones
// and null, any team, index and kind), with the test AI library's recording
// courier and knowledge side behind it. Each record is a heap block of
// exactly its size, so a read beyond it is a finding. What must hold after
// each event: a channel-2 event, an AI-channel id past 23 and a missing
// record reach nothing; no event reaches the courier more than twice; no
// object is ever given the team -1; and the loading flag is what the core
// events left.

#include "AI/AIInterface/AIGame.h"
#include "AI/AIInterface/AIGameEventListener.h"
#include "AI/AIInterface/AIInterfaceCache.h"
#include "AI/AIInterface/GameAIManager.h"
#include "AI/AIInterface/QVKnowledge/AIPlayerFactory.h"
#include "AI/Interface/AIEventRecords.h"
#include "AI/Interface/IAI.h"
#include "Core/ClassManager.h"
#include "Core/DebugMessage.h"
#include "Core/EventManager.h"
#include "EventTestObjects.h"
#include "Game/Common/AISystem.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/GameLogic/Player.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "NeutralPlayer.h"
#include "NeutralPlayerManager.h"
#include "RecordingKnowledgeLibrary.h"
#include "RecordingLibraryInterfaces.h"
#include "StandInRunningAI.h"
#include "support/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The two answers are plain fields, so the code below can change what a player says without
// building it again: EventWorld sets bot once, while each event step rewrites autoController of
// player 0.
class FuzzPlayer final : public worldtest::NeutralPlayer {
public:
    using NeutralPlayer::NeutralPlayer;
    bool isAiPlayer() override { return bot; }
    bool isAutoController() override { return autoController; }
    bool bot = false;
    bool autoController = false;
};

// All state that outlasts one input: the managers, four players with an AI player created for
// each, and three scripted objects. Nothing is rebuilt between inputs, so an event sent by one
// input can change what the next one starts from.
struct EventWorld {
    EventWorld()
    {
        // The class manager comes first because the settings and the knowledge library take it as
        // a constructor argument.
        core::g_classManager = new core::ClassManager();
        core::g_eventManager = new core::EventManager();
        world::g_playerManager = &players;
        game::g_serverSettings = &settings;
        ai::test::RecordingAISettings* aiSettings = new ai::test::RecordingAISettings(core::g_classManager, 16);
        (void)aiSettings;
        library = new ai::test::RecordingKnowledgeLibrary(core::g_classManager);
        library->keepCalls = false;
        core::g_classManager->registerSimpleSingleton("AI", static_cast<ai::IAI*>(&ai));
        manager = new ai::GameAIManager();
        manager->createGameInterfaces();
        // The second argument runs 0, 3, 6, 9 and the third 1, 2, 1, 2. The spare player's 40 lies
        // outside the first series.
        for (int i = 0; i < 4; ++i) {
            auto player = std::make_unique<FuzzPlayer>("p" + std::to_string(i), i * 3, 1 + (i & 1));
            // Set before createAIPlayer, so the factory already sees the right answer: players 0
            // and 1 are not bots, 2 and 3 are.
            player->bot = i >= 2;
            // The player manager gets a plain pointer and gamePlayers owns the player. Moving the
            // unique_ptr leaves the player at the same address, so the pointer stays good.
            players.players.push_back(player.get());
            manager->getPlayerFactory()->createAIPlayer(player.get());
            gamePlayers.push_back(std::move(player));
        }
        for (int i = 0; i < 3; ++i)
            objects.push_back(std::make_unique<ai::test::EventTestObject>("o" + std::to_string(i), changes));
        // The three objects differ on purpose: the first is left as built, the second has no unit,
        // and the third has no physical part and names the first as its primary.
        objects[1]->withUnit = false;
        objects[2]->withPhysical = false;
        objects[2]->primary = objects[0].get();
    }

    ai::test::StandInRunningAI ai;
    worldtest::NeutralPlayerManager players;
    game::ServerSettings settings;
    ai::test::RecordingKnowledgeLibrary* library = nullptr;
    ai::GameAIManager* manager = nullptr;
    std::vector<std::unique_ptr<FuzzPlayer>> gamePlayers;
    std::vector<std::string> changes;
    std::vector<std::unique_ptr<ai::test::EventTestObject>> objects;
    // Made and destroyed by the input's events 12 and 13.
    FuzzPlayer spare{"spare", 40, 2};
    float ratioBefore = 100.0f;
};

// Built on the first call and not deleted, so the global pointers it installed into its own
// members stay valid until the process ends.
EventWorld& eventWorld()
{
    static EventWorld* world = new EventWorld();
    return *world;
}

// Swallows log messages. It is installed before the world is built, so messages from that build
// are dropped as well.
void dropLog(int, const std::string&, const std::string&, int, const std::string&, const std::string&,
             const std::string&, void*)
{
}

// The message goes out first because abort does not return; the fuzzer then reports the current
// input as a crash.
[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "ai_event_records: %s\n", what);
    std::abort();
}

// A heap block of exactly the record's bytes.
template <class Record>
std::unique_ptr<std::uint8_t[]> block(const Record& record)
{
    // The memcpy means a record type must be plain bytes: the copy runs no constructor and freeing
    // the block runs no destructor of Record.
    auto bytes = std::make_unique<std::uint8_t[]>(sizeof(Record));
    std::memcpy(bytes.get(), &record, sizeof(Record));
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    core::setDebugCallback(core::DLLog, &dropLog, nullptr);
    eventWorld();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EventWorld& w = eventWorld();
    fuzz::InputReader in(data, size);
    // 0 to 2 pick one of the three objects and 3 gives null, so a record's object field can be
    // empty although the record itself exists.
    auto object = [&]() -> ai::IAIObject* {
        const int choice = in.range(0, 3);
        return choice == 3 ? nullptr : w.objects[static_cast<std::size_t>(choice)].get();
    };
    // The whole 32-bit range is reachable, negative numbers included: the bits 0xFFFFFFFF give -1.
    auto integer = [&]() { return static_cast<std::int32_t>(in.u32()); };
    // Read from the game and not assumed, because an earlier input may have left the flag either
    // way.
    bool flag = w.manager->getGame()->getFlag();
    int steps = 0;
    // The counter goes up before the comparison, so an input sends at most 199 events.
    while (!in.empty() && ++steps < 200) {
        static const int kChannels[] = {0, 1, 2, 3, 5};
        const int channel = kChannels[in.range(0, 4)];
        // The range reaches past both ends of the AI events, so -1 and ids from kAIEventCount up
        // are tried on each channel.
        const int id = in.range(-1, 30);
        for (auto& o : w.objects)
            o->unit.empty = in.flag();
        w.gamePlayers[0]->autoController = in.flag();
        FuzzPlayer* player = w.gamePlayers[static_cast<std::size_t>(in.range(0, 3))].get();

        // The record the game sends with the event, by channel and id.
        std::unique_ptr<std::uint8_t[]> record = block(integer());
        // This points into the block that record owns. Assigning a new block to record frees the
        // old one, so event has to be set again after each such assignment.
        void* event = record.get();
        if (channel == 3) {
            // Braced initialisers evaluate from left to right, so the input's bytes fill the
            // fields in their declared order and an input replays the same. An id without a case
            // keeps the block of one integer made above.
            switch (id) {
            case ai::AIEPlayerKilled: record = block(ai::AIPlayerKilledRecord{integer(), integer(), object()}); break;
            case ai::AIEPlayerTookControl:
                record = block(ai::AIPlayerTookControlRecord{object(), object(), integer(), integer(), in.byte()});
                break;
            case ai::AIEPlayerLeftObject:
                record = block(
                    ai::AIPlayerLeftObjectRecord{object(), object(), integer(), integer(), in.byte(), in.byte()});
                break;
            case ai::AIEPlayerExitedVehicle:
                record = block(ai::AIPlayerExitedVehicleRecord{integer(), object()});
                break;
            case ai::AIEManDown:
            case ai::AIERevived: record = block(ai::AISoldierStateRecord{object(), integer()}); break;
            case ai::AIESquadLeaderOrder:
            case ai::AIECommanderOrder: record = block(ai::AIOrderRecord{integer(), integer()}); break;
            case ai::AIERadioMessage: record = block(ai::AIRadioMessageRecord{integer(), integer(), integer()}); break;
            case ai::AIETeamKill: record = block(ai::AITeamKillRecord{integer(), integer()}); break;
            case ai::AIESquadRecordStored:
                record = block(ai::AISquadRecordStoredRecord{
                    integer(), integer(), integer(), math::Vec3(in.rawFloat(), in.rawFloat(), in.rawFloat())});
                break;
            case ai::AIESquadRequest: record = block(ai::AISquadRequestRecord{integer(), integer(), {}}); break;
            case ai::AIEDestroyableDestroyed:
                record = block(ai::AIDestroyableDestroyedRecord{integer(), object()});
                break;
            case ai::AIEDetonation: record = block(ai::AIDetonationRecord{in.u32()}); break;
            case ai::AIEObjectSpotted: record = block(ai::AIObjectSpottedRecord{object(), in.byte()}); break;
            case ai::AIEBotHit: record = block(ai::AIBotHitRecord{integer()}); break;
            default: break;
            }
            // Needed because the switch may have replaced the block that event pointed to.
            event = record.get();
            // With these ids the event pointer is the AI object itself and not a record that holds
            // it; it may be null here already.
            if (id == ai::AIEKitSetUp || id == ai::AIEObjectDestroyed || id == ai::AIEDestroyableChanged ||
                id == ai::AIEProjectileLaunched || id == ai::AIEKnowledgeWithdrawn)
                event = object();
            // The spare player gets its AI player once and loses it.
            if (id == ai::AIEPlayerCreated) {
                // Leaves the step before anything is sent or checked, so the spare is not created
                // a second time while it has an AI player.
                if (w.manager->getPlayerFactory()->getAIPlayer(w.spare.getIndex()))
                    continue;
                event = &w.spare;
            }
            // The spare can be named here even while it has no AI player, so destroying an unknown
            // player is tried too.
            if (id == ai::AIEPlayerDestroyed)
                event = in.flag() ? static_cast<world::IPlayer*>(&w.spare) : player;
        } else if (channel == 0 && id == game::ECGameLogicGLChangedTeam) {
            game::PlayerTeamChange change;
            change.playerIndex = integer();
            change.team = integer();
            record = block(change);
            event = record.get();
        } else if (channel == 1 && (id == 2 || id == 4 || id == 6)) {
            event = player;
        } else if (channel == 1 && id == 10) {
            // A block of a single byte: a listener that read an int from it would run past its
            // end.
            record = std::make_unique<std::uint8_t[]>(1);
            record[0] = in.byte();
            event = record.get();
        }
        // Comes last so that it overrides whatever pointer was chosen above, whatever the channel
        // and id.
        if (in.flag())
            event = nullptr;

        // Emptied before each send, so the count below belongs to this event alone.
        w.library->courierCalls.clear();
        // What the objects were told is not checked here; kept, it would
        // grow with every event of a long run.
        w.changes.clear();
        // A known team before the send means that a -1 found afterwards was set by this event.
        for (auto& o : w.objects)
            o->team = 1;
        // The checks below read the results at once, so they count on the event being delivered
        // within this call.
        core::g_eventManager->sendEvent(channel, id, event);
        const std::size_t calls = w.library->courierCalls.size();
        if (calls > 2)
            fail("one event reached the courier more than twice");
        // A null event is meaningless on channels 0, 1 and 3, except for the game logic reset,
        // which is allowed to come without a record. Null on channel 1 with id 10 therefore must
        // not reach the courier, while null on channel 0 with ECGameLogicGLReset may. Channel 5 is
        // left out of the null rule.
        const bool meaningless = channel == 2 || (channel == 3 && (id < 0 || id >= ai::kAIEventCount)) ||
                                 (!event && channel != 5 && !(channel == 0 && id == game::ECGameLogicGLReset));
        if (meaningless && calls != 0)
            fail("an event that means nothing reached the courier");
        for (auto& o : w.objects)
            if (o->team == -1)
                fail("an object was given the team -1");
        // The expected flag follows only these two core events and ignores the event pointer, so a
        // null one counts as well.
        if (channel == 5 && id == core::ECCoreCEPreLoad)
            flag = true;
        if (channel == 5 && id == core::ECCoreCEResourcesLoaded)
            flag = false;
        // Compared after each event sent, so a change made by an unrelated event is caught at the
        // step that caused it.
        if (w.manager->getGame()->getFlag() != flag)
            fail("the loading flag is not what the core events left");
        if (!std::isfinite(w.settings.getTeamRatioPercent()) && std::isfinite(w.ratioBefore))
            fail("the team ratio became a number that is not finite");
    }
    return 0;
}
