// Sequences of strategic map operations decoded from input bytes: areas
// made and removed (names of any bytes, coordinates of any bit pattern),
// categories, neighbours, flags, waypoints, order positions, landing zones,
// the navigation-ready refresh and route tables. What a user would see must
// hold after every step: a refused name leaves nothing behind, the tables
// stay aligned with the area list, links name existing areas, and the
// written waypoint lines split back into the command, the point, the class
// and the two area names.

#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/AIStrategicEntity/LandingZoneManager.h"
#include "AI/AIStrategicEntity/StrategicNames.h"
#include "AI/AIStrategicEntity/StrategicNavigation.h"
#include "AI/Main/AIRandomGenerator.h"
#include "ScriptedWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

using math::Vec2;
using math::Vec3;

// Decodes test values from the fuzz bytes front to back. Reading past the end gives 0 instead of
// failing, so a step that starts near the end still finishes, with names turning into "A" and
// numbers into -110.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool done() const { return m_position >= m_size; }
    std::uint8_t byte() { return m_position < m_size ? m_data[m_position++] : 0; }
    // A first byte below 220 gives a whole number from -28160 to 27904, the second byte setting
    // the scale: 120 then 4 gives (120 - 110) * (1 + 4) = 50. From 220 up, the next four bytes are
    // the float's own bits, so NaN, infinities and denormals reach the code under test.
    float number()
    {
        const std::uint8_t kind = byte();
        if (kind < 220)
            return (static_cast<float>(kind) - 110.0f) * (1.0f + byte());
        std::uint32_t bits = 0;
        // Built low byte first with shifts, so an input decodes to the same bits whatever the byte
        // order of the machine.
        for (int i = 0; i < 4; ++i)
            bits |= static_cast<std::uint32_t>(byte()) << (8 * i);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    Vec2 point2()
    {
        // Read into a local first because C++ leaves the order of evaluating arguments open; two
        // reads inside one call could swap x and y between compilers. The other decoders and the
        // steps below keep to the same pattern.
        const float x = number();
        return Vec2(x, number());
    }
    Vec3 point3()
    {
        const float x = number();
        const float y = number();
        return Vec3(x, y, number());
    }
    // Runs from -128 to 127 (byte 200 gives -56), so callers also get negative and far too large
    // indices.
    int index() { return static_cast<int>(static_cast<std::int8_t>(byte())); }
    // Mostly one of a few names, so operations meet; else raw bytes.
    std::string name()
    {
        static const char* const pool[] = {"A", "B", "C", "D", "E", "Front", "1", "v_x"};
        const std::uint8_t kind = byte();
        // 200 is a multiple of 8, so each pool name has the same 25 byte values behind it. The
        // remaining 56 values lead to a raw name of 0 to 69 bytes, which may be empty or hold
        // spaces, line ends and zero bytes.
        if (kind < 200)
            return pool[kind % 8];
        std::string text;
        const std::size_t length = byte() % 70;
        for (std::size_t i = 0; i < length; ++i)
            text.push_back(static_cast<char>(byte()));
        return text;
    }
    std::string className()
    {
        // "Boat" is a class that TwoMaps does not know, which exercises the unknown-class paths.
        static const char* const names[] = {"Infantry", "Tank", "Boat"};
        return names[byte() % 3];
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

// Aborting makes the fuzzer keep the failing input, and unlike assert it still works when NDEBUG
// is defined.
void requireAt(bool condition, int line)
{
    if (!condition) {
        std::fprintf(stderr, "strategic_areas: check at line %d failed\n", line);
        std::abort();
    }
}
// A macro so that __LINE__ is the line of the failing check, not one inside requireAt. It takes
// one argument, so a condition with a comma outside parentheses will not compile.
#define require(condition) requireAt((condition), __LINE__)

class TwoMaps final : public ai::IStrategicNavigation {
public:
    int getMapCount() override { return 2; }
    std::string getClassName(int map) override { return map == 0 ? "Infantry" : map == 1 ? "Tank" : ""; }
    int getClassIndex(const std::string& name) override { return name == "Infantry" ? 0 : name == "Tank" ? 1 : -1; }
    bool isMapInUse(int map) override { return map == 0 || map == 1; }
    int getShownClass() override { return 0; }
    bool resolvePosition(int, const Vec3& point, Vec3& resolved, int& polygon, int) override
    {
        resolved = point;
        // Only x decides: a NaN or infinite x finds no polygon, while y and z pass through
        // unchecked.
        polygon = std::isfinite(point.x) ? 1 : -1;
        return polygon != -1;
    }
    // Stricter than resolvePosition, so a point with x = 1500 resolves but is not valid. A NaN x
    // compares false and is refused too.
    bool isValidPosition(int, const Vec3& point, int) override { return std::fabs(point.x) < 1000.0f; }
};

std::vector<std::string> splitWords(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> out;
    std::string word;
    while (in >> word)
        out.push_back(word);
    return out;
}

// Checks that hold between any two operations, whichever operation ran last.
void checkTables(const ai::AIStrategicObjectManager& manager)
{
    const int count = manager.getObjectCount();
    // With the name lookup below, this shows that the map holds one entry per area and no leftover
    // of a removed one.
    require(static_cast<int>(manager.getAreaMap().size()) == count);
    for (int i = 0; i < count; ++i) {
        const ai::AIStrategicObject* area = manager.getArea(i);
        require(area && area->getIndex() == i);
        require(manager.findArea(area->getName()) == area);
        require(ai::strategic::isScriptName(area->getName()));
        for (const ai::AIStrategicObject* other : area->getNeighbours())
            require(other->getIndex() >= 0 && other->getIndex() < count && manager.getArea(other->getIndex()) == other);
        for (const ai::AIStrategicObject* other : area->getReverseNeighbours())
            require(manager.getArea(other->getIndex()) == other);
        // Route tables name only areas of the manager.
        for (int side = 1; side <= 2; ++side) {
            for (const auto& entry : area->getMergedList(side))
                require(manager.getArea(entry.area->getIndex()) == entry.area);
        }
    }
    for (int c = 0; c < manager.getCategoryCount(); ++c) {
        const auto& table = manager.getCategoryTable(c);
        // A category table has one slot per area, in area order; a slot is either null or the area
        // with that same index. Removing an area therefore has to shift every table along with the
        // list.
        require(static_cast<int>(table.size()) == count);
        for (int i = 0; i < count; ++i)
            require(!table[static_cast<std::size_t>(i)] || table[static_cast<std::size_t>(i)] == manager.getArea(i));
    }
    for (const auto& [key, link] : manager.getWaypointMap())
        require(key.first >= 0 && key.first < key.second && key.second < count);
}

void checkWrittenWaypoints(const ai::AIStrategicObjectManager& manager)
{
    std::ostringstream out;
    manager.writeWaypoints(out, "");
    std::istringstream lines(out.str());
    std::string line;
    std::size_t written = 0;
    while (std::getline(lines, line)) {
        const std::vector<std::string> words = splitWords(line);
        // A space inside a name or point would add a word and an empty name would drop one, so the
        // count catches both.
        require(words.size() == 5);
        require(words[0] == "aiStrategicArea.addWayPoint");
        // The second class is written as "Vehicle", although the navigation here calls its map
        // "Tank".
        require(words[2] == "Infantry" || words[2] == "Vehicle");
        const ai::AIStrategicObject* lower = manager.findArea(words[3]);
        const ai::AIStrategicObject* higher = manager.findArea(words[4]);
        require(lower && higher && lower->getIndex() < higher->getIndex());
        require(std::count(words[1].begin(), words[1].end(), '/') == 2);
        ++written;
    }
    std::size_t held = 0;
    for (const auto& [key, link] : manager.getWaypointMap())
        held += link.infantry.size() + link.vehicle.size();
    // Catches a waypoint that is skipped or written twice, which the checks on single lines cannot
    // see.
    require(written == held);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Built on the first input and never deleted, so it outlives every manager; state kept in it
    // carries over to later inputs unless it is set again, as the control point below is.
    static ai::test::ScriptedWorld* world = new ai::test::ScriptedWorld();
    static TwoMaps navigation;
    static ai::AIRandomGenerator random;
    (void)world;
    ai::strategic::setNavigation(&navigation);
    random.setSeed(7);
    random.seedFromTimer();
    ai::AIStrategicObject::setRandomGenerator(&random);
    world->game.controlPoints[1] = {Vec3(10, 0, 10), 5.0f, true, 1};

    Reader in(data, size);
    // Declared before the manager so that it is destroyed after it, since areas can have zones
    // attached.
    ai::LandingZoneManager zones;
    ai::AIStrategicObjectManager manager;
    // The step limit bounds the time one input can take, however long it is.
    for (int step = 0; step < 200 && !in.done(); ++step) {
        const std::uint8_t op = in.byte() % 18;
        switch (op) {
        case 0:
        case 1: {
            const std::string name = in.name();
            // Both values are taken before the call, because a successful create changes them.
            const int before = manager.getObjectCount();
            const bool known = manager.findArea(name) != nullptr;
            const Vec2 corner = in.point2();
            const Vec2 centre = in.point2();
            const float height = in.number();
            const float temperature = in.number();
            const std::string category = in.name();
            const bool made = manager.createArea(name, corner, centre, height, temperature, category);
            if (!ai::strategic::isScriptName(name) || known) {
                // A refused create also leaves no area active, even if one was active before.
                require(!made && manager.getObjectCount() == before && manager.getActiveArea() == nullptr);
                // For a duplicate name the earlier area rightly stays findable, so only unknown
                // names must be absent.
                require(known || manager.findArea(name) == nullptr);
            }
            if (made)
                require(manager.getActiveAreaName() == name);
            break;
        }
        case 2: {
            const std::string name = in.name();
            const unsigned id = in.byte();
            const float temperature = in.number();
            const std::string category = in.name();
            const bool made = manager.createAreaFromControlPoint(name, id, temperature, category);
            require(!made || ai::strategic::isScriptName(name));
            break;
        }
        case 3:
            manager.setActiveArea(in.name());
            break;
        case 4:
            manager.removeActiveArea();
            require(manager.getActiveArea() == nullptr);
            break;
        case 5:
            manager.createNewCategory(in.name());
            break;
        case 6:
            manager.addNeighbour(in.name());
            break;
        case 7:
        {
            const std::string a = in.name();
            manager.addTwoWayNeighbour(a, in.name());
        }
            break;
        case 8: {
            const int type = in.index();
            const int answer = manager.addObjectTypeFlag(type);
            // Without an active area the answer has to be -1; with one, any answer is accepted.
            require(manager.getActiveArea() || answer == -1);
            manager.flipObjectTypeFlag(in.index());
            break;
        }
        case 9:
        {
            const Vec3 point = in.point3();
            const std::string kind = in.className();
            const std::string a = in.name();
            manager.addWayPoint(point, kind, a, in.name());
        }
            break;
        case 10:
        {
            const Vec3 point = in.point3();
            const std::string kind = in.className();
            const std::string a = in.name();
            manager.removeWayPoint(point, kind, a, in.name());
        }
            break;
        case 11:
            // Must succeed even when there are no waypoints or the point is NaN.
            require(manager.removeClosestWayPoint(in.point3()));
            break;
        case 12:
        {
            const std::string kind = in.className();
            manager.setOrderPosition(kind, in.point3());
        }
            manager.getOrderPosition(in.className());
            break;
        case 13:
            manager.linkNeighboursAndRefresh();
            break;
        case 14:
            // The bytes are read only when an area is active, so how the rest of the input decodes
            // depends on the state reached so far.
            if (ai::AIStrategicObject* area = manager.getActiveArea()) {
                area->setLayer(in.index());
                area->addAllowedVehicleGroup(in.index());
                area->addExpelledUnit(in.index());
                area->setSide(in.index());
                area->attachLandingZone(in.name());
            }
            break;
        case 15: {
            const std::string name = in.name();
            const Vec2 a = in.point2();
            const Vec2 b = in.point2();
            const bool made = zones.createLandingZone(name, a, b, in.number(), ai::LZXMin) != nullptr;
            require(!made || ai::strategic::isScriptName(name));
            if (made)
                require(zones.getActiveZoneName() == name);
            break;
        }
        case 16:
            // The index goes up to 15 whatever the number of areas, so this relies on getArea
            // answering null past the end.
            if (ai::AIStrategicObject* area = manager.getArea(in.byte() % 16)) {
                const int side = 1 + in.byte() % 2;
                area->refreshRoutes(side);
                float last = -INFINITY;
                for (const auto& entry : area->getMergedList(side)) {
                    // Costs must not fall: 3, 3, 5 passes and 3, 2 fails. Written as a negated
                    // less-than so that a NaN cost, possible with raw float coordinates, does not
                    // trip the check.
                    require(!(entry.cost < last));
                    last = entry.cost;
                }
            }
            break;
        case 17:
        {
            const std::string kind = in.className();
            const std::string a = in.name();
            manager.clearWayPoints(kind, a, in.name());
            const Vec3 point = in.point3();
            // The answer is not checked; the call only has to survive any point.
            manager.getMostAttractiveObject(point, 1 + in.byte() % 2);
        }
            break;
        }
        checkTables(manager);
    }
    checkWrittenWaypoints(manager);
    // Both pointers are cleared while the managers still exist, so their destructors run without a
    // generator or navigation. The next input sets both again before it builds its managers.
    ai::AIStrategicObject::setRandomGenerator(nullptr);
    ai::strategic::setNavigation(nullptr);
    return 0;
}
