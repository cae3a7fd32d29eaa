// The game events on the wire, family by family: events written and read
// per second (reading creates each event through the registry, as a
// connection does) and the bits each takes, beside the bit stream's raw
// rate of 32-bit writes in the same run. A family is one entry of the table
// below.

#include "Game/Common/CommanderEvents.h"
#include "Game/Common/ConnectionTypeEvent.h"
#include "Game/Common/NetworkEventRegistry.h"
#include "Game/Common/ObjectEvents.h"
#include "Game/Common/PlayerEvents.h"
#include "Game/Common/PlayerReportEvents.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/Common/RadioMessage.h"
#include "Game/Common/RadioRadarEvents.h"
#include "Game/Common/RequestEvents.h"
#include "Game/Common/RoundEvents.h"
#include "Game/Common/SquadEvents.h"
#include "Game/Common/VoipEvents.h"
#include "IO/Network/BitStream.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace game;

// make builds new events on each call, and the caller must release every one of them. name becomes
// the benchmark's label.
struct EventFamily {
    const char* name;
    std::function<std::vector<NetworkEvent*>()> make;
};

// Built once, on the first call. The position in the table is the benchmark argument: "remote" is
// 0 and "request" is 9. A family added here is measured only if both DenseRange calls are
// extended, and one inserted in the middle renumbers those after it.
const std::vector<EventFamily>& eventFamilies()
{
    // Static, so the lambdas can use the arrays without capturing them and the pointers stay valid
    // after this function returns.
    static const int masks[4] = {-1, 2, 3, 4};
    static const std::uint8_t payload[4] = {1, 2, 3, 4};
    static const std::vector<EventFamily> families = {
        {"remote", [] {
             return std::vector<NetworkEvent*>{new PostRemoteEvent(6, 7, false, payload, 4, 0.0f),
                                               new ConnectionTypeEvent(4)};
         }},
        {"player", [] {
             return std::vector<NetworkEvent*>{new DestroyPlayerEvent(3), new ChangePlayerNameEvent(3, "A player name"),
                                               new EnterVehicleEvent(3, 500, true), new ExitVehicleEvent(3, false)};
         }},
        {"object", [] {
             // CreateObjectEvent appears twice because it is built from two shapes of arguments,
             // one with two vectors and one with plain numbers.
             return std::vector<NetworkEvent*>{
                 new CreateObjectEvent(77, 500, 1, math::Vec3(1, 2, 3), math::Vec3(0, 1, 0)),
                 new CreateObjectEvent(77, 600, 4, 2), new DestroyObjectEvent(500, true),
                 new CreateKitEvent(31, 700, 2, masks, math::Vec3(4, 5, 6)),
                 new HandleDropEvent(3, 700, 500, math::Vec3(1, 1, 1)), new UpdateKitEvent(2),
                 new SelectKitEvent(2, masks, true)};
         }},
        {"squad", [] {
             return std::vector<NetworkEvent*>{new JoinSquadEvent(1, 3, 4), new LeaveSquadEvent(1, 3, 4, false),
                                               new SetSquadLeaderEvent(1, 3, 4), new CommanderEvent(3, 1, 4)};
         }},
        {"radio_radar", [] {
             RadioMessage m;
             m.messageId = 12;
             m.channel = 3;
             m.kind = 3;
             return std::vector<NetworkEvent*>{new RadioMessageEvent(m),
                                               new SquadRadarEvent(SquadRadarRecord{1, 3, 20, {4, 5, 6, 7}}),
                                               new UAVWarningEvent(true)};
         }},
        {"rank_round", [] {
             world::PlayerUnlockTables tables;
             return std::vector<NetworkEvent*>{new RankEvent(1, 12, 3400, 7), new UnlockEvent(1, 7, tables),
                                               new KickBanEvent(7, true, 0), new BeginRoundEvent(3, 54000, false, -1)};
         }},
        {"kill_round_end", [] {
             KillRecord kill;
             kill.hasKiller = true;
             kill.killerIndex = 3;
             kill.victimIndex = 9;
             kill.hitPosition = math::Vec3(512.5f, 30.0f, -100.25f);
             return std::vector<NetworkEvent*>{new KilledByEvent(kill), new MedalEvent(2051, 3, 1, 200),
                                               new FieldUnlockEvent(1, 3, 2, 1, 2),
                                               new VoteEvent(3, 254, {2, 4, 1, 5, 2, 6}, 0x42700000),
                                               new EndOfRoundEvent(1, 2, 3), new JoinAsSpectatorEvent(3, true, false, 8)};
         }},
        {"commander", [] {
             return std::vector<NetworkEvent*>{
                 new SpottedEvent(300, 301, 1.0f, 2.0f, 1, 3, 25), new ArtilleryEvent(1, 1, 800.0f, 900.0f, 4, 0, 0),
                 new ArtilleryEvent(2, 1, 800.0f, 900.0f, 0, 77, 5), new TitanEvent(1, 2, 100.0f, 200.0f, 0),
                 new CommanderCamEvent(math::Vec3(1, 2, 3)), new SupplyDropEvent(1, 10.0f, 20.0f),
                 new UAVEvent(10.0f, 20.0f, 1, false),
                 new TargetDirectionEvent(12, 1, math::Vec3(1, 2, 3), math::Vec3(0, 0, 1)),
                 new CommanderToolsUpdateEvent(2, {1, 2, 3, 4, 5})};
         }},
        {"voice", [] {
             return std::vector<NetworkEvent*>{new VoipOnOffEvent(7, true), new VoipPlayerMuteEvent(true, 7, 4),
                                               new VoipSessionEvent(4321)};
         }},
        {"request", [] {
             return std::vector<NetworkEvent*>{new ToggleFreeCameraEvent(), new ContentCheckEvent(),
                                               new PythonCommandEvent(9, 4, false, false, 5, 0, 7, 0),
                                               new RequestEvent(1, 3, 1), new RefreshUnlocksEvent(77)};
         }},
    };
    return families;
}

// A round cycles through the family's events, so a size that does not divide 64 weights the first
// ones more. The seven "object" events give 9 full cycles and one more: the first is written 10
// times, the others 9. The bits per event are the average of that mix.
constexpr int kEventsPerRound = 64;

// The library may call this function several times while it settles the iteration count, so each
// call makes its own events and releases them at the end. The timed loop writes the same objects
// again and again and creates none.
void BM_GameEventsWrite(benchmark::State& state)
{
    registerNetworkEvents();
    const EventFamily& family = eventFamilies()[static_cast<std::size_t>(state.range(0))];
    std::vector<NetworkEvent*> events = family.make();
    net::BitStream s(16384);
    long long written = 0;
    long long bits = 0;
    for (auto _ : state) {
        // Rewinds the stream, so that the length added below covers this round alone and the one
        // buffer serves all rounds.
        s.reset();
        for (int i = 0; i < kEventsPerRound; ++i)
            if (events[static_cast<std::size_t>(i) % events.size()]->write(s))
                ++written;
        bits += s.getLength();
        benchmark::DoNotOptimize(s.getData());
    }
    state.SetLabel(family.name);
    state.SetItemsProcessed(written);
    // The divisor counts successful writes and can be zero if each one failed.
    state.counters["bits_per_event"] = written > 0 ? double(bits) / double(written) : 0.0;
    for (NetworkEvent* e : events)
        e->release();
}
BENCHMARK(BM_GameEventsWrite)->DenseRange(0, 9);

// Writes one round outside the timing and then parses those same bits in every iteration. The time
// per event therefore includes the factory look-up, the creation and the release as well as the
// read.
void BM_GameEventsRead(benchmark::State& state)
{
    registerNetworkEvents();
    const EventFamily& family = eventFamilies()[static_cast<std::size_t>(state.range(0))];
    std::vector<NetworkEvent*> events = family.make();
    net::BitStream out(16384);
    for (int i = 0; i < kEventsPerRound; ++i)
        events[static_cast<std::size_t>(i) % events.size()]->write(out);
    const std::uint32_t length = out.getLength();
    const NetworkEventRegistry& registry = NetworkEventRegistry::instance();
    // An event's class is known only once its id has been read, so the width of the id has to come
    // from the registry.
    const auto idBits = static_cast<std::uint32_t>(registry.getTypeIdBits());
    long long read = 0;
    for (auto _ : state) {
        // The byte count is rounded up, so 13 bits take 2 bytes. setLength then restores the exact
        // bit count, which keeps the loop from taking the padding for another event.
        net::BitStream in(out.getData(), (length + 7) / 8);
        in.setLength(length);
        in.setMode(net::BitStream::kModeRead);
        // Goes on only while a whole type id still fits. With ids of 7 bits and a length of 100, a
        // position of 93 still reads and 94 stops.
        while (in.getReadPosition() + idBits <= length) {
            // The id is consumed here, so the event's own read() starts at its first field,
            // although write() put the id in front.
            const NetworkEventFactory* factory = registry.findFactory(static_cast<int>(in.readUInt(idBits)));
            // The stream carries no event lengths that this loop could skip by, so after an
            // unknown id the start of the next event cannot be found.
            if (!factory)
                break;
            NetworkEvent* e = factory->create();
            const bool ok = e->read(in);
            // Released before the result is tested, so that an event whose read failed is freed
            // too.
            e->release();
            // After a failed read the position may lie in the middle of an event, and whatever
            // followed would be misread.
            if (!ok)
                break;
            ++read;
        }
    }
    state.SetLabel(family.name);
    state.SetItemsProcessed(read);
    // Taken from the written stream, type ids included, so it does not depend on how many events
    // were read back.
    state.counters["bits_per_event"] = double(length) / double(kEventsPerRound);
    for (NetworkEvent* e : events)
        e->release();
}
BENCHMARK(BM_GameEventsRead)->DenseRange(0, 9);

// The bit stream's own rate: 32-bit fields written, for comparison.
void BM_GameEventsRawBitStreamWrite(benchmark::State& state)
{
    net::BitStream s(16384);
    long long fields = 0;
    for (auto _ : state) {
        s.reset();
        // Each pass writes 1024 * 32 = 32768 bits. The loop counter itself is the data, so little
        // besides writeBits is timed.
        for (std::uint32_t i = 0; i < 1024; ++i)
            s.writeBits(&i, 32);
        fields += 1024;
        benchmark::DoNotOptimize(s.getData());
    }
    // Items are 32-bit fields, not events: an event of 64 bits compares with two of them.
    state.SetItemsProcessed(fields);
}
BENCHMARK(BM_GameEventsRawBitStreamWrite);

} // namespace
