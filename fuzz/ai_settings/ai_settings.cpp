// The AI settings and a handle table driven by input bytes, as the AI's
// console commands and the game drive them: any names, indexes and floats
// (not finite ones included). What a user would see must hold after every
// call: the tables within their caps, every name 1 to 63 bytes and found
// again under its index, the scalars within their ranges and finite, a
// refused call leaving the tables as they were, and every handle the model
// holds resolving to its object while released ones resolve to nothing.

#include "AI/Main/AIRandomGenerator.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/MaterialCostTable.h"
#include "AI/Main/ObjectHandleTable.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

// Turns the input into values for the calls below. Reads past the end give zeros instead of
// failing, so an operation cut short by the end of the input still gets all its arguments.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_position >= m_size; }
    std::uint8_t byte() { return m_position < m_size ? m_data[m_position++] : 0; }
    std::uint32_t u32()
    {
        // Lowest byte first: the bytes 1, 2, 0, 0 give 1 + 2 * 256 = 513, on any machine.
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<std::uint32_t>(byte()) << (8 * i);
        return value;
    }
    int integer() { return static_cast<int>(u32()); }
    // Mostly small numbers near the tables, now and then any value.
    int index() { return (byte() & 0x80) ? integer() : static_cast<int>(byte()) - 8; }
    float number()
    {
        const std::uint32_t bits = u32();
        // The bits are copied as they are, so NaN, infinities and denormals reach the setters;
        // 0x3F800000 gives 1.0.
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    std::string name()
    {
        // Lengths run from 0 to 71, so both empty names and names over the 63-byte limit occur.
        const int length = byte() % 72;
        std::string text;
        for (int i = 0; i < length; ++i)
            text.push_back(static_cast<char>(byte() % 6 == 0 ? 'a' + byte() % 3 : byte()));
        return text;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

// Aborts on failure so that the fuzzer records the input as a crash; the text on stderr tells
// which rule broke.
void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "ai_settings: %s\n", what);
        std::abort();
    }
}

// Table sizes taken before a step and compared after a refused one. Only the sizes are compared,
// not the entries.
struct Counts {
    int vehicles, groups, names;
    bool operator==(const Counts&) const = default;
};

Counts counts(ai::AISettings& s)
{
    return {s.getNumberOfVehicleTypes(), s.getNumberOfVehicleGroups(), static_cast<int>(s.getBotNames().size())};
}

// The rules that must hold whatever calls came before. It runs after each step, so a failure
// points at the last operation.
void checkSettings(ai::AISettings& s)
{
    check(s.getNumberOfVehicleTypes() <= ai::AISettings::kMaxVehicleTypes, "vehicle cap");
    check(s.getNumberOfVehicleGroups() <= ai::AISettings::kMaxVehicleGroups, "group cap");
    check(static_cast<int>(s.getBotNames().size()) <= ai::AISettings::kMaxBotNames, "bot name cap");
    // -1 is a legal value here, unlike for the auto controllers, whose lowest is 0.
    check(s.getMaxNBots() >= -1 && s.getMaxNBots() <= 254, "bots range");
    check(s.getMaxNAutoControllers() >= 0 && s.getMaxNAutoControllers() <= 254, "auto controllers range");
    check(s.getMaxNumberOfBehaviours() >= 0 && s.getMaxNumberOfBehaviours() <= 255, "behaviours range");
    // The free function must follow the value held by this settings object, also after a reset.
    check(s.getMaxNumberOfBehaviours() == ai::behaviourCount(), "behaviour count agrees");
    check(s.getNSides() >= 0 && s.getNSides() <= 2, "sides range");
    check(s.getInformationGridDimension() >= 1 && s.getInformationGridDimension() <= 256, "grid range");
    check(std::isfinite(s.getViewDistance()) && std::isfinite(s.getStatsViewDistance()) &&
              std::isfinite(s.getIgnoreCommanderDistance()) && std::isfinite(s.getSAIUpdateFrequency()) &&
              std::isfinite(s.getDiscoverCloakedEnemiesDistance()) && std::isfinite(s.getBotSkill()),
          "finite scalars");
    check(static_cast<int>(s.getClusterMappings().size()) == s.getNumberOfVehicleTypes(), "one mapping a vehicle");
    for (int i = 0; i < s.getNumberOfVehicleTypes(); ++i) {
        const std::string name = s.getVehicle(i);
        check(!name.empty() && name.size() <= 63, "vehicle name length");
        // This also rules out duplicates: if vehicles 2 and 5 shared a name, the lookup could
        // return only one index and the other would fail.
        check(s.getVehicleTypeIndex(name) == i, "vehicle found under its index");
        const int mapping = s.getClusterMappingIndex(i);
        // -1 is accepted as a mapping to no vehicle; anything else must be an index into the
        // current vehicle table.
        check(mapping >= -1 && mapping < s.getNumberOfVehicleTypes(), "mapping names a vehicle");
        const int group = s.getVehicleGroup(i);
        // Group 0 passes even while no group exists; a higher number needs a group. With two
        // groups, 0 and 1 pass and 2 fails.
        check(group >= 0 && (group < s.getNumberOfVehicleGroups() || group == 0), "group of a vehicle");
        for (int m = 0; m < ai::MaterialCostTable::kMaterialCount; ++m)
            check(std::isfinite(s.getMaterialCostOfType(i, m)), "finite cost");
    }
    for (int i = 0; i < s.getNumberOfVehicleGroups(); ++i) {
        const std::string name = s.getVehicleGroupName(i);
        check(!name.empty() && name.size() <= 63 && s.getVehicleGroupIndex(name) == i, "group name");
    }
    for (const auto& entry : s.getBotNames())
        check(entry.second.size() <= 63 && entry.first >= 0.0f && entry.first <= 1.0f, "bot name entry");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Reader in(data, size);
    ai::AIRandomGenerator random;
    // Setting the lowest bit keeps the seed from being 0.
    random.setSeed(in.u32() | 1u);
    random.seedFromTimer();
    ai::AISettings settings;
    auto table = std::make_unique<ai::ObjectHandleTable>();
    // The model of the handle table: each live handle with the address it must resolve to. It has
    // to change in step with the table, or the later lookups report a mismatch.
    std::map<std::uint32_t, std::uintptr_t> live;
    int steps = 0;
    while (!in.empty() && ++steps < 4000) {
        const Counts before = counts(settings);
        const int op = in.byte() % 34;
        // Only the first three operations set this, from a negative index or a false result; the
        // other setters may ignore or clamp a value without being held to the size comparison.
        bool refused = false;
        switch (op) {
        case 0: refused = settings.setVehicle(in.name()) < 0; break;
        case 1: refused = settings.createVehicleGroup(in.name()) < 0; break;
        case 2: refused = !settings.addBotName(in.name(), in.name()); break;
        case 3: settings.addVehicleToVehicleGroup(in.name(), in.name()); break;
        case 4: settings.setVehicleClusterMapping(settings.getVehicle(in.index()), in.name()); break;
        case 5: settings.setVehicleClusterMapping(settings.getVehicle(in.index()), settings.getVehicle(in.index())); break;
        case 6: settings.setVehicleMaterialCost(settings.getVehicle(in.index()), in.index(), in.number()); break;
        case 7: settings.setMaxNBots(in.index()); break;
        case 8: settings.setMaxNAutoControllers(in.index()); break;
        case 9: settings.setMaxNumberOfBehaviours(in.index()); break;
        case 10: settings.setNSides(in.index()); break;
        case 11: settings.setInformationGridDimension(in.index()); break;
        case 12: settings.setViewDistance(in.number()); break;
        case 13: settings.setStatsViewDistance(in.number()); break;
        case 14: settings.setIgnoreCommanderDistance(in.number()); break;
        case 15: settings.setSAIUpdateFrequency(in.number()); break;
        case 16: settings.setDiscoverCloakedEnemiesDistance(in.number()); break;
        case 17: settings.setBotSkill(in.number()); break;
        case 18: settings.setBehaviourEntry(in.index(), in.index(), nullptr); break;
        case 19: settings.setDefaultBehaviour(in.index(), in.index()); break;
        case 20: settings.setBehaviourInteger(in.index(), in.index(), in.integer()); break;
        case 21: settings.isInterpreterFree(in.index(), in.index()); break;
        case 22: settings.setVehicleGroupByIndex(in.index(), in.name()); break;
        case 23: settings.setSideValue(in.integer(), in.index()); break;
        case 24: settings.setManDownEquipment(in.name()); break;
        case 25: settings.getNextBotName(); break;
        case 26: settings.addInterpreterEntry(in.name()); break;
        // Clears the settings midway, so later calls run on a reset object; the handle table and
        // its model carry on unchanged.
        case 27: settings.reset(); break;
        case 28: {
            // Reads of any index answer their "nothing" values.
            const int i = in.index();
            settings.getVehicle(i);
            settings.getVehicleGroupName(i);
            settings.getFloat(i);
            settings.getBehaviourEntry(i, in.index());
            settings.getCurrentBehaviourEntry(i);
            settings.getMaterialCostOfType(i, in.index());
            settings.getStandardPersonality(i);
            settings.getSideValue(i);
            break;
        }
        case 29: {
            // A made-up address, different for each step (step 5 gives 0x1005), so a mix-up of two
            // handles shows. It is only compared here, not read through.
            const std::uintptr_t object = 0x1000 + steps;
            const std::uint32_t handle = table->allocate(reinterpret_cast<void*>(object));
            // Handle 0 means no allocation, which is accepted only when the model already fills
            // every slot.
            check(handle != 0 || live.size() == ai::ObjectHandleTable::kSlotCount, "allocation while room");
            if (handle != 0) {
                check(!live.count(handle), "a fresh handle");
                live[handle] = object;
            }
            break;
        }
        case 30:
        case 31: {
            std::uint32_t handle = in.u32();
            // Random numbers seldom hit a live handle, so operation 31 picks one from the model:
            // with three live handles, byte 7 takes the second, as 7 % 3 = 1. With none live it
            // falls back to the random number.
            if (op == 31 && !live.empty()) {
                auto it = live.begin();
                std::advance(it, in.byte() % live.size());
                handle = it->first;
            }
            table->release(handle);
            // Does nothing for a handle that was not live; releasing such a handle must leave the
            // others intact, which the later lookups verify.
            live.erase(handle);
            check(table->get(handle) == nullptr, "a released handle resolves to nothing");
            break;
        }
        case 32: {
            const std::uint32_t handle = in.u32();
            const auto found = live.find(handle);
            void* object = table->get(handle);
            check(found == live.end() ? object == nullptr
                                      : object == reinterpret_cast<void*>(found->second),
                  "a handle resolves as the model says");
            break;
        }
        default: {
            const std::uint32_t a = in.u32();
            const std::uint32_t b = in.u32();
            if (table->swap(a, b)) {
                // This must come before the model's swap, because indexing the map with an absent
                // handle would insert it with address 0. After a refused swap the model stays as
                // it was, so later lookups expect both handles unchanged.
                check(live.count(a) && live.count(b), "swap of live handles only");
                std::swap(live[a], live[b]);
            }
            break;
        }
        }
        if (refused)
            check(counts(settings) == before, "a refusal leaves the tables as they were");
        checkSettings(settings);
    }
    // The steps look only at the handle they touch; this last pass finds live handles damaged by
    // work on others.
    for (const auto& [handle, object] : live)
        check(table->get(handle) == reinterpret_cast<void*>(object), "every live handle resolves");
    return 0;
}
