// One network step of the state classes of game objects: every control
// point, item and destroyable object captures its state, then its update is written for each
// of 64 clients into packet-sized streams, as the ghost managers do.
// Beside it, in the same run, the bit stream's raw rate for the same
// fields written straight from plain records, so the cost of the classes
// above the stream shows.
//
// The populations are one table (kStepBenchKinds); further kinds join it
// as rows.

#include "Game/Objects/Game/IControlPoint.h"
#include "Game/Objects/Networkables/ControlPointNetworkable.h"
#include "Game/Objects/Networkables/DestroyableObjectNetworkable.h"
#include "Game/Objects/Networkables/ItemObjectNetworkable.h"
#include "IO/Network/BitStream.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/ISoldier.h"
#include "Scene/Object/Object.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <iterator>
#include <vector>

namespace {

// Measures what it costs to capture the state of many game objects once per step and write it for
// each client, and compares that with writing similar fields straight into a bit stream. A table
// of populations supplies functions that make an object with its networkable and change it each
// tick. The main benchmark steps and captures every object, keeps the dirty masks, then writes
// from those masks once per client. Both benchmarks pack through the same helper, which opens a
// new packet when an update does not fit, and count bits and updates alike, so their rates can be
// set side by side.
constexpr std::uint32_t kStepBenchPacketBytes = 1473;
constexpr int kStepBenchClients = 64;
// Per population: three rows give 1500 objects, and with 64 clients 96,000 updates per step.
constexpr int kStepBenchObjects = 500;

// A control point with fixed answers, except for the team set when it is made and the progress
// that the step function changes.
class StepBenchPoint final : public world::Object, public game::IControlPoint {
public:
    StepBenchPoint() : world::Object(nullptr) {}
    void* queryInterface(int id) override
    {
        // The cast matters: the caller gets an untyped pointer, and the interface is a second base
        // that need not share the object's address. Other ids go to the base class.
        return id == game::kIdControlPoint ? static_cast<game::IControlPoint*>(this)
                                           : world::Object::queryInterface(id);
    }
    int getControlPointId() override { return 1; }
    int getControlPointGroup() override { return 0; }
    void resetCaptureState() override {}
    int getTeam() override { return team; }
    float getProgress() override { return progress; }
    float getTakeOverChangePerSecond() override { return rate; }
    bool getAllowCaptureByTeam(int t) override { return t == 1; }
    int getFlag() override { return team; }
    int team = 1;
    float progress = 0.0f;
    float rate = 0.02f;
};

class StepBenchItem final : public world::Object, public world::IItem {
public:
    StepBenchItem() : world::Object(nullptr) {}
    void* queryInterface(int id) override
    {
        return id == world::kIdItem ? static_cast<world::IItem*>(this) : world::Object::queryInterface(id);
    }
    int getItemIndex() override { return 0; }
    int getItemTeam() override { return 2; }
    bool isKit() override { return false; }
    int getHolderIndex() override { return holder; }
    // Either -1 or an index from 0 to 63, as the step function sets it.
    int holder = -1;
};

// The armor of a destroyable object under fire.
class StepBenchArmor final : public world::IArmorComponent {
public:
    // References are not counted, because the armor is a member of its destroyable object and
    // lives exactly as long as that object.
    int addRef() override { return 1; }
    int getRefCount() override { return 1; }
    int release() override { return 1; }
    void* queryInterface(int id) override { return id == world::kExtArmor ? this : nullptr; }
    int getEmpLevel() override { return 0; }
    bool takesEmpDamage() override { return false; }
    int getEmpDamageNumStep() override { return 0; }
    float getHitPoints() override { return hitPoints; }
    float getMaxHitPoints() override { return 500.0f; }
    float getWreckHitPoints() override { return 50.0f; }
    void setHitPoints(float value) override { hitPoints = value; }
    math::Vec3 getLastHitDirection() override { return direction; }
    float getOneTickValue() override { return tick; }
    float hitPoints = 500.0f;
    math::Vec3 direction;
    float tick = 1.0f;
};

class StepBenchDestroyable final : public world::Object {
public:
    // The armor member is already constructed when this body runs, so its address can be handed
    // out.
    StepBenchDestroyable() : world::Object(nullptr) { setExtension(world::kExtArmor, &armor); }
    // Takes the pointer out before the armor member is destroyed; otherwise the base destructor
    // would run with an extension that no longer exists.
    ~StepBenchDestroyable() override { setExtension(world::kExtArmor, nullptr); }
    StepBenchArmor armor;
};

// One population: makes an object with its networkable, and changes the
// object as one simulation step would.
struct StepBenchKind {
    const char* name;
    // Returns the object and hands its networkable back through the reference. The caller holds a
    // reference to each and must release both.
    world::IObject* (*make)(int index, game::Networkable*& networkable);
    // Gets an object made by the same row, because the functions cast it to that row's class
    // without a check.
    void (*step)(world::IObject* object, int index, int tick);
};

world::IObject* stepBenchMakePoint(int index, game::Networkable*& networkable)
{
    auto* point = new StepBenchPoint();
    // Teams alternate: even indexes get 1, odd ones 2.
    point->team = 1 + index % 2;
    auto* n = new game::ControlPointNetworkable();
    n->attach(point);
    networkable = n;
    return point;
}

// Progress climbs from 0 to 0.98 in steps of 0.02 and falls back to 0 every 50 ticks, so it
// differs from one tick to the next.
void stepBenchStepPoint(world::IObject* object, int, int tick)
{
    // Every point is being captured: its progress moves each step.
    static_cast<StepBenchPoint*>(object)->progress = static_cast<float>(tick % 50) * 0.02f;
}

world::IObject* stepBenchMakeItem(int index, game::Networkable*& networkable)
{
    auto* item = new StepBenchItem();
    item->setAbsolutePosition(math::Vec3(static_cast<float>(index), 0.0f, 0.0f));
    auto* n = new game::ItemObjectNetworkable();
    n->attach(item);
    networkable = n;
    return item;
}

void stepBenchStepItem(world::IObject* object, int index, int tick)
{
    // Every item is carried along: it moves each step, and changes hands now
    // and then.
    auto* item = static_cast<StepBenchItem*>(object);
    item->setAbsolutePosition(math::Vec3(static_cast<float>(index), 0.0f, static_cast<float>(tick) * 0.1f));
    // Changes every 30 ticks: at tick 10 there is no holder, at tick 45 item 70 has holder 6, at
    // tick 60 it is -1 again.
    item->holder = (tick / 30) % 2 ? index % 64 : -1;
}

world::IObject* stepBenchMakeDestroyable(int, game::Networkable*& networkable)
{
    auto* object = new StepBenchDestroyable();
    auto* n = new game::DestroyableObjectNetworkable();
    n->attach(object);
    networkable = n;
    return object;
}

void stepBenchStepDestroyable(world::IObject* object, int index, int tick)
{
    // Every object is under fire: it loses hit points each step, from a
    // direction that turns.
    StepBenchArmor& armor = static_cast<StepBenchDestroyable*>(object)->armor;
    // Stays between 101 and 500, so the object is never destroyed. The index shifts the cycle, so
    // objects do not jump back to full on the same tick: at tick 1 object 0 has 499 and object 399
    // has 500.
    armor.hitPoints = 500.0f - static_cast<float>((tick + index) % 400);
    // The x part cycles through -1, 0 and 1; the vector is not normalised.
    armor.direction = math::Vec3(static_cast<float>(tick % 3) - 1.0f, 0.0f, 1.0f);
    armor.tick = static_cast<float>(tick % 100);
}

const StepBenchKind kStepBenchKinds[] = {
    {"control point", &stepBenchMakePoint, &stepBenchStepPoint},
    {"item", &stepBenchMakeItem, &stepBenchStepItem},
    {"destroyable", &stepBenchMakeDestroyable, &stepBenchStepDestroyable},
};

struct StepBenchWorld {
    // Four parallel vectors: entry i of each describes the same object. kinds holds its row in the
    // table and indexes its number within that row.
    std::vector<world::IObject*> objects;
    std::vector<game::Networkable*> networkables;
    std::vector<int> kinds;
    std::vector<int> indexes;

    StepBenchWorld()
    {
        int kind = 0;
        for (const StepBenchKind& k : kStepBenchKinds) {
            for (int i = 0; i < kStepBenchObjects; ++i) {
                game::Networkable* n = nullptr;
                objects.push_back(k.make(i, n));
                networkables.push_back(n);
                kinds.push_back(kind);
                indexes.push_back(i);
            }
            ++kind;
        }
    }
    // The networkables are released before the objects they are attached to.
    ~StepBenchWorld()
    {
        for (game::Networkable* n : networkables)
            n->release();
        for (world::IObject* o : objects)
            o->release();
    }
};

// Writes one object's update for a client into the packet, starting a new
// packet when it does not fit (the ghost managers' rollback).
template <class Write>
void stepBenchPut(net::BitStream& s, std::vector<std::uint8_t>& buffer, std::int64_t& bits, std::int64_t& packets,
                  Write write)
{
    // Marks the position to return to, so that a partly written update can be taken out again.
    s.saveState();
    if (!write()) {
        s.rollback();
        s.clearError();
        // Counted after the rollback, so the closed packet contributes only its complete updates.
        bits += s.getLength();
        ++packets;
        // The buffer is reused at once, since a finished packet is only counted and not sent.
        s.init(buffer.data(), kStepBenchPacketBytes);
        // The second result is not looked at: the helper relies on one update fitting into an
        // empty packet. The callable may run twice, so it must write the same thing both times.
        write();
    }
    s.clearSavedState();
}

void BM_NetworkablesCaptureAndWrite(benchmark::State& state)
{
    StepBenchWorld world;
    std::vector<std::uint32_t> dirty(world.networkables.size());
    std::vector<std::uint8_t> buffer(kStepBenchPacketBytes);
    net::BitStream s(buffer.data(), kStepBenchPacketBytes);
    std::int64_t bits = 0;
    std::int64_t packets = 0;
    int tick = 0;
    for (auto _ : state) {
        ++tick;
        for (std::size_t i = 0; i < world.objects.size(); ++i) {
            // The object changes before its capture, so the captured state is that of this tick.
            kStepBenchKinds[world.kinds[i]].step(world.objects[i], world.indexes[i], tick);
            // Cleared for each capture so that no bit from the previous step can remain in the
            // mask.
            dirty[i] = 0;
            world.networkables[i]->captureState(dirty[i]);
        }
        for (int client = 0; client < kStepBenchClients; ++client) {
            s.init(buffer.data(), kStepBenchPacketBytes);
            for (std::size_t i = 0; i < world.networkables.size(); ++i) {
                game::Networkable* n = world.networkables[i];
                // The captured changes are narrowed to the state mask for 2, the same value that
                // is then passed to writeUpdate. The capture is done once and its result serves 64
                // writes.
                const std::uint32_t mask = dirty[i] & n->getStateMask(2);
                stepBenchPut(s, buffer, bits, packets, [&] { return n->writeUpdate(s, nullptr, mask, 2); });
            }
            // The packet still open after the last object is counted here; the helper counts only
            // those it closes.
            bits += s.getLength();
            ++packets;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    // Counts each object for each client, whether or not its mask had bits set.
    const auto updates = state.iterations() * static_cast<std::int64_t>(world.networkables.size()) * kStepBenchClients;
    state.SetItemsProcessed(updates);
    state.SetBytesProcessed(bits / 8);
    state.counters["bits/update"] = benchmark::Counter(static_cast<double>(bits) / static_cast<double>(updates));
    state.counters["packets/step"] =
        benchmark::Counter(static_cast<double>(packets) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_NetworkablesCaptureAndWrite)->Unit(benchmark::kMillisecond);

// The same fields as the networkables write them, straight from plain
// records: a control point's mask and progress pair, an item's mask and
// position, a destroyable object's mask, hit points and last hit.
struct StepBenchRaw {
    // Same numbering as the rows of the table; the writer below picks the fields by it.
    int kind;
    float progress;
    float rate;
    math::Vec3 position;
};

void BM_BitStreamRawGhostWrite(benchmark::State& state)
{
    std::vector<StepBenchRaw> records;
    // Runs over the table's size, so a new row also adds records here. They would be written in
    // the destroyable shape until the writer gets a branch for them.
    for (int kind = 0; kind < static_cast<int>(std::size(kStepBenchKinds)); ++kind)
        for (int i = 0; i < kStepBenchObjects; ++i)
            records.push_back({kind, 0.5f, 0.02f, math::Vec3(static_cast<float>(i), 0, 0)});
    std::vector<std::uint8_t> buffer(kStepBenchPacketBytes);
    net::BitStream s(buffer.data(), kStepBenchPacketBytes);
    std::int64_t bits = 0;
    std::int64_t packets = 0;
    for (auto _ : state) {
        for (int client = 0; client < kStepBenchClients; ++client) {
            s.init(buffer.data(), kStepBenchPacketBytes);
            for (const StepBenchRaw& r : records) {
                stepBenchPut(s, buffer, bits, packets, [&] {
                    if (r.kind == 0) {
                        const std::uint32_t mask = 4;
                        s.writeBits(&mask, 6);
                        // Maps -1..1 to 0.1..0.9: progress 0.5 becomes 0.7, and the rate 0.02
                        // below becomes 0.508. With the 6-bit mask the record takes 6 + 16 + 16 =
                        // 38 bits.
                        s.writeUnitFloat((r.progress * 0.8f + 1.0f) * 0.5f, 16);
                        s.writeUnitFloat((r.rate * 0.8f + 1.0f) * 0.5f, 16);
                    } else if (r.kind == 1) {
                        const std::uint32_t mask = 1;
                        s.writeBits(&mask, 5);
                        s.writePosition(r.position, 0.0005f);
                    } else {
                        const std::uint32_t mask = 3;
                        s.writeBits(&mask, 3);
                        // A fixed 300 within the range 0 to 550; the range, not the value, decides
                        // how many bits are needed.
                        s.writeRangedInt(300, 0, 550);
                        s.writePosition(math::Vec3(0.0f, 0.0f, 1.0f), 0.01f);
                        s.writeUnitFloat(0.5f, 10);
                    }
                    // One check after the last field covers the whole record: an error raised by
                    // an earlier write makes the helper roll back and try again in a new packet.
                    return !s.hasError();
                });
            }
            bits += s.getLength();
            ++packets;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    const auto updates = state.iterations() * static_cast<std::int64_t>(records.size()) * kStepBenchClients;
    state.SetItemsProcessed(updates);
    state.SetBytesProcessed(bits / 8);
    // Comparing this with the same counter of the other benchmark shows whether the two write
    // similar amounts, which the comparison of their rates depends on.
    state.counters["bits/update"] = benchmark::Counter(static_cast<double>(bits) / static_cast<double>(updates));
}
BENCHMARK(BM_BitStreamRawGhostWrite)->Unit(benchmark::kMillisecond);

} // namespace
