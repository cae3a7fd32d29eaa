// The object manager's statistics: objects per template class, the object
// cache, and the network ids of networked objects.

#include "Scene/Object/ICullerObject.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/ObjectCache.h"
#include "Scene/Object/ObjectManager.h"
#include "Scene/Object/WorldServices.h"

#include <cstdio>
#include <set>

namespace world {

namespace {

// The largest text the statistics answer with.
constexpr std::size_t kStatsTextLimit = 655360;

// snprintf returns the length the whole text would have had, so a result of 600 is cut to the 511
// characters that fit before the terminator. A negative result, an encoding error, gives an empty
// string. The arguments travel as C varargs: each must match its specifier, and a std::string has
// to be passed as c_str().
template <class... Args>
std::string format(const char* pattern, Args... args)
{
    char buffer[512];
    const int n = std::snprintf(buffer, sizeof buffer, pattern, args...);
    if (n < 0)
        return std::string();
    return std::string(buffer, static_cast<std::size_t>(n) < sizeof buffer ? static_cast<std::size_t>(n)
                                                                            : sizeof buffer - 1);
}

// One row of the mode 1 table. A class gets its zeroed counters when its first enabled object is
// met, so classes without one have no row.
struct ClassCounters {
    unsigned tot = 0, on = 0, root = 0, grid = 0, upd = 0, fupd = 0, net = 0, phy = 0, sleep = 0;
};

// The count given to append is the room left: with 655350 characters held, a piece of 20 adds its
// first 10. Later pieces are dropped whole, so callers can go on appending without checking the
// size.
void appendBounded(std::string& text, const std::string& piece)
{
    if (text.size() >= kStatsTextLimit)
        return;
    text.append(piece, 0, kStatsTextLimit - text.size());
}

} // namespace

void ObjectManager::setDrawStats(int mode)
{
    m_drawStats = mode;
}

int ObjectManager::getDrawStats()
{
    return m_drawStats;
}

// Modes 1 and 2 produce lines and any other mode an empty list. A null names leaves the name
// columns blank. Each line carries a position and its text, of which getStatsText uses the text
// alone.
std::vector<ObjectManager::StatsLine> ObjectManager::buildStats(int mode, IStatsNames* names)
{
    std::vector<StatsLine> lines;
    if (mode == 1) {
        lines.push_back({10, 20,
                         format("ObjManStats. %d Upd:%d FUpd:%d Ref:%d DynC:%d NoColC:%d NoColDynC:%d LatC:%d",
                                static_cast<int>(m_registeredObjects.size()), static_cast<int>(m_updateObjects.size()),
                                static_cast<int>(m_frameUpdateObjects.size()),
                                static_cast<int>(m_cullerUpdateQueue.size()), m_dynamicCuller->getNumberOfObjects(),
                                m_noCollisionCuller->getNumberOfObjects(),
                                m_noCollisionDynamicCuller->getNumberOfObjects(),
                                m_latencyCompensationCuller->getNumberOfObjects())});
        std::map<int, ClassCounters> counters;
        std::map<int, std::string> typeNames;
        int width = 0;
        IWorldPhysics* physics = getWorldPhysics();
        for (auto& entry : m_registeredObjects) {
            IObject* object = entry.second;
            const std::uint32_t flags = object->getFlags();
            // Disabled objects are part of the registered count on the first line but of no table
            // row, so the Tot column can add up to less than that count.
            if (flags & OFIsDisabled)
                continue;
            IObjectTemplate* t = object->getTemplate();
            // Objects without a template are counted together under class id 0.
            const int classId = t ? t->getClassId() : 0;
            ClassCounters& c = counters[classId];
            ++c.tot;
            ++c.on;
            c.root += object->getParent() ? 0 : 1;
            c.grid += object->getCullerObject() ? 1 : 0;
            c.upd += (flags & OFHasUpdate) ? 1 : 0;
            c.fupd += (flags & OFHasFrameUpdate) ? 1 : 0;
            c.net += object->getNetworkable() ? 1 : 0;
            if (void* node = object->getExtension(kExtPhysicsNode, kExtPhysicsNode)) {
                ++c.phy;
                // A node at rest sleeps.
                if (physics && physics->getNodeRestState(node) != 0)
                    ++c.sleep;
            }
            // The name is asked for once per class and kept, since the rows are written after the
            // walk, when the width of the longest name is known.
            auto name = typeNames.find(classId);
            if (name == typeNames.end())
                name = typeNames.emplace(classId, names ? names->getTemplateTypeName(classId) : std::string()).first;
            width = std::max(width, static_cast<int>(name->second.size()));
        }
        // A negative width for %*s pads on the right: a longest name of 20 characters gives a
        // first column of 22. The headings after it are spaced 5 characters apart to match the
        // %-5u fields of the rows.
        lines.push_back({10, 35,
                         format("%*sTot  On   Root Grid Upd  FUpd Net  Phy  Sleep", -(width + 2), "Template name")});
        int y = 45;
        for (auto& [classId, c] : counters) {
            lines.push_back({10, y,
                             format("%*s%-5u%-5u%-5u%-5u%-5u%-5u%-5u%-5u%-5u", -(width + 2),
                                    typeNames[classId].c_str(), c.tot, c.on, c.root, c.grid, c.upd, c.fupd, c.net,
                                    c.phy, c.sleep)});
            y -= 10;
        }
    } else if (mode == 2) {
        int x = 10;
        int y = 35;
        int row = 0;
        int summaryBase = 0;
        unsigned inCache = 0;
        for (auto& [templateId, bucket] : m_objectCache->getBuckets()) {
            const unsigned count = static_cast<unsigned>(bucket.size());
            inCache += count;
            std::string name = names ? names->getTemplateNameById(templateId) : std::string();
            // Names are cut to 15 characters to keep the entries short, as columns stand side by
            // side.
            if (name.size() > 15)
                name.resize(15);
            lines.push_back({x, y, format("%-5u %s", count, name.c_str())});
            const bool newColumn = row > 50;
            ++row;
            if (newColumn) {
                row = 1;
                summaryBase = y + 10;
                x += 200;
                y = 35;
            } else {
                y += 10;
            }
        }
        unsigned used = 0;
        for (auto& entry : m_registeredObjects) {
            IObject* object = entry.second;
            const std::uint32_t cacheId = object->getObjectCacheID();
            // Objects with cache id 0 and those now parked in the cache are not in use from it.
            if (cacheId == 0 || (object->getFlags() & OFIsLocatedInObjectCache))
                continue;
            IObject* parent = object->getParent();
            // A child with its parent's cache id belongs to the same cached tree and is not
            // counted again: a root and two children that all carry id 7 add 1 to Used.
            if (!parent || parent->getObjectCacheID() != cacheId)
                ++used;
        }
        lines.push_back({10, summaryBase + 10, format("Incache: %-10u Used:%-10u", inCache, used)});
    }
    return lines;
}

std::string ObjectManager::getStatsText(int mode, IStatsNames* names)
{
    std::string text;
    for (const StatsLine& line : buildStats(mode, names)) {
        appendBounded(text, line.text);
        appendBounded(text, "\n");
    }
    return text;
}

namespace {

// The object, then the trees of its later siblings, then its children.
void appendNetworkIds(IObject* object, IWorldGame* game, std::string& text)
{
    if (!object)
        return;
    // An object without a networkable adds no line, but the walk still goes on to its siblings and
    // children. Without a game the id is printed as 0.
    if (void* networkable = object->getNetworkable()) {
        IObjectTemplate* t = object->getTemplate();
        appendBounded(text, format("\n@@;%s; net id; %d", t ? t->getName().c_str() : "",
                                   game ? static_cast<int>(game->getNetworkId(networkable)) : 0));
    }
    appendNetworkIds(object->getNextSibling(), game, text);
    appendNetworkIds(object->getFirstChild(), game, text);
}

} // namespace

std::string ObjectManager::printNetStatsForAllTypeOfObjects()
{
    std::string text;
    std::set<std::string> seen;
    IWorldGame* game = getWorldGame();
    for (auto& entry : getRootGridObjects()) {
        IObject* object = entry.second;
        IObjectTemplate* t = object->getTemplate();
        const std::string name = t ? t->getName() : std::string();
        // The first root object met with a template name stands for that name, and later roots
        // with the same name are not started from. Roots without a template share the empty name,
        // so they count as one kind.
        if (!seen.insert(name).second)
            continue;
        appendNetworkIds(object, game, text);
    }
    return text;
}

} // namespace world
