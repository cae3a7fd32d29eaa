/*
 * Keeps the strategic areas and what hangs on them: names, categories, neighbour links and the
 * waypoints between pairs of areas, along with a separate list of tracked objects. The create
 * methods check their input and pass the new area to registerArea, which gives it an index and
 * makes it the active area that the neighbour, flag and order position methods work on. That index
 * is the area's place in m_objects, its slot in each category table and half of the key of its
 * waypoint links, so removing an area has to renumber all of these together.
 * linkNeighboursAndRefresh belongs after areas, neighbours and waypoints have been entered,
 * because it reads the control points, makes the missing links and resolves the waypoints onto the
 * navigation maps. The attraction queries then scan the finished list.
 */
#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"

#include "AI/AIStrategicEntity/BotSquadManager.h"
#include "AI/AIStrategicEntity/StrategicGameView.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Interface/IAIPlayerFactory.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/AIStrategicEntity/StrategicNames.h"
#include "AI/AIStrategicEntity/StrategicNavigation.h"
#include "AI/AIStrategicEntity/StrategicNotices.h"
#include "Core/DebugMessage.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace ai {

namespace {

constexpr const char* kSource = "AI/AIStrategicEntity/AIStrategicObjectManager";
constexpr int kCreateLine = 603;
constexpr int kCreateFromControlPointLine = 657;
constexpr int kWaypointsLine = 1364;
// Above the lowest polygon when a waypoint is resolved onto its map.
constexpr float kWaypointLift = 1.5f;
constexpr int kShownClassMode = 3;
// Start value for a squared distance, so a waypoint more than about 3162 units away is not
// considered by removeClosestWayPoint.
constexpr float kFarAway = 9999999.0f;

} // namespace

AIStrategicObjectManager* AIStrategicObjectManager::s_instance = nullptr;

AIStrategicObjectManager::AIStrategicObjectManager()
{
    // The first manager made becomes the instance. A further one does not replace it, and the
    // destructor clears the pointer only if it is its own.
    if (!s_instance)
        s_instance = this;
}

AIStrategicObjectManager::~AIStrategicObjectManager()
{
    // The drawings go first, while the waypoints that hold them still exist. The maps and tables
    // with plain pointers to areas are emptied before m_objects, which owns the areas.
    releaseWaypointDrawings();
    m_waypointMap.clear();
    m_trackedObjects.clear();
    m_activeArea = nullptr;
    m_strategicAreaMap.clear();
    m_areaByName.clear();
    m_nameByArea.clear();
    m_categoryTables.clear();
    m_objects.clear();
    if (s_instance == this)
        s_instance = nullptr;
}

// ---- Areas -----------------------------------------------------------------

bool AIStrategicObjectManager::checkNewArea(const std::string& name, int sourceLine)
{
    // Each refusal below also clears the active area. Commands that follow a failed create then
    // find no active area, instead of changing the one that was active before.
    if (!strategic::checkScriptName(name, "Strategic area")) {
        m_activeArea = nullptr;
        return false;
    }
    if (m_areaByName.count(name) != 0) {
        core::DebugMessage(core::DLLog, kSource, sourceLine, "areaIter == m_strategicAreaMap.end()").stream()
            << "Strategic area with name " << name << " already exists.";
        m_activeArea = nullptr;
        return false;
    }
    if (m_objects.size() >= static_cast<std::size_t>(strategic::kMaxAreas)) {
        QV_LOG << "Error: strategic areas: the table holds at most " << strategic::kMaxAreas << " areas";
        m_activeArea = nullptr;
        return false;
    }
    return true;
}

// Gives -1 both without navigation and for whatever navigation itself answers with -1, so callers
// cannot tell the two apart.
int AIStrategicObjectManager::classIndex(const std::string& name)
{
    IStrategicNavigation* navigation = strategic::navigation();
    return navigation ? navigation->getClassIndex(name) : -1;
}

bool AIStrategicObjectManager::createArea(const std::string& name, const math::Vec2& topLeft,
                                          const math::Vec2& centre, float height, float basicTemperature,
                                          const std::string& category)
{
    if (!checkNewArea(name, kCreateLine))
        return false;
    // Checked before the area is built, since a single value that is not finite would spread
    // through each distance and temperature computed from it.
    if (!strategic::isFinite(topLeft.x, topLeft.y, height) || !strategic::isFinite(centre.x, centre.y) ||
        !std::isfinite(basicTemperature)) {
        QV_LOG << "Error: strategic area " << name << ": coordinates and temperature must be finite";
        m_activeArea = nullptr;
        return false;
    }
    IStrategicNavigation* navigation = strategic::navigation();
    auto area = std::make_unique<AIStrategicObject>(name, topLeft, centre, height, basicTemperature,
                                                    navigation ? navigation->getMapCount() : 0,
                                                    strategic::vehicleGroupCount());
    return registerArea(std::move(area), category);
}

// The area starts with empty corners and a height that marks it as not refreshed. Its real place
// comes from the control point when linkNeighboursAndRefresh runs.
bool AIStrategicObjectManager::createAreaFromControlPoint(const std::string& name, unsigned controlPointId,
                                                          float basicTemperature, const std::string& category)
{
    if (!checkNewArea(name, kCreateFromControlPointLine))
        return false;
    // The id is kept as an int in which -1 stands for no control point. An unsigned id above the
    // int range would turn negative in the cast and read as missing.
    if (!std::isfinite(basicTemperature) || controlPointId > static_cast<unsigned>(std::numeric_limits<int>::max())) {
        QV_LOG << "Error: strategic area " << name << ": bad control point or temperature";
        m_activeArea = nullptr;
        return false;
    }
    IStrategicNavigation* navigation = strategic::navigation();
    auto area = std::make_unique<AIStrategicObject>(name, math::Vec2(), math::Vec2(),
                                                    AIStrategicObject::kUnrefreshedHeight, basicTemperature,
                                                    navigation ? navigation->getMapCount() : 0,
                                                    strategic::vehicleGroupCount());
    area->setControlPoint(static_cast<int>(controlPointId), true);
    area->setObjectTypeFlags(std::uint32_t{1} << AIStrategicObject::ControlPoint);
    return registerArea(std::move(area), category);
}

bool AIStrategicObjectManager::registerArea(std::unique_ptr<AIStrategicObject> area, const std::string& category)
{
    // Without any categories the area keeps the category it was built with. Once there are some, a
    // name that is not among them is logged and the area goes into category 0, so it still appears
    // in a table.
    if (!m_categoryNames.empty()) {
        const int number = getCategoryFromName(category);
        if (number < 0)
            QV_LOG << "Warning: strategic area " << area->getName() << ": \"" << category
                   << "\" names no category; the area goes into category 0";
        area->setCategory(number < 0 ? 0 : number);
    }
    AIStrategicObject* made = area.get();
    // The index is the size before the push, which is the place the area is about to take.
    made->setIndex(static_cast<int>(m_objects.size()));
    m_objects.push_back(std::move(area));
    // Each table stays as long as m_objects and holds the area only in its own category. With two
    // categories, an area of category 1 adds a null to table 0 and itself to table 1.
    for (std::size_t c = 0; c < m_categoryTables.size(); ++c) {
        m_categoryTables[c].resize(m_objects.size(), nullptr);
        m_categoryTables[c].back() = static_cast<int>(c) == made->getCategory() ? made : nullptr;
    }
    strategic::notifyAreasChanged();
    m_strategicAreaMap[made->getName()] = made;
    m_areaByName[made->getName()] = made;
    m_nameByArea[made] = made->getName();
    m_activeArea = made;
    return true;
}

bool AIStrategicObjectManager::setActiveArea(const std::string& name)
{
    // An unknown name leaves no area active, so later commands do nothing instead of reaching the
    // previous one.
    m_activeArea = findArea(name);
    return m_activeArea != nullptr;
}

std::string AIStrategicObjectManager::getActiveAreaName() const
{
    return m_activeArea ? m_activeArea->getName() : std::string();
}

AIStrategicObject* AIStrategicObjectManager::findArea(const std::string& name) const
{
    const auto found = m_areaByName.find(name);
    return found == m_areaByName.end() ? nullptr : found->second;
}

// Takes the active area out of each place that names it by pointer, name or index, then closes the
// gap its index leaves. The object itself lives until the end, so its pointer stays valid
// throughout the steps.
bool AIStrategicObjectManager::removeActiveArea()
{
    AIStrategicObject* area = m_activeArea;
    if (!area)
        return false;
    // Done while the area is still in the list, so no object is left with a neighbour pointer to
    // it once it is destroyed.
    for (const auto& object : m_objects)
        object->dropNeighbour(area);
    m_nameByArea.erase(area);
    m_strategicAreaMap.erase(area->getName());
    m_areaByName.erase(area->getName());
    m_activeArea = nullptr;
    // Announced before m_objects and the tables change. The matching notifyAreasChanged follows
    // once indices, links and routes agree again.
    strategic::notifyAreasChanging();
    const int removed = area->getIndex();
    // Every category table loses the entry, so the tables stay aligned with
    // the object list.
    for (auto& table : m_categoryTables) {
        if (removed < static_cast<int>(table.size()))
            table.erase(table.begin() + removed);
    }
    // Ownership moves out of the list before the slot is erased. Otherwise the erase would destroy
    // the area here, ahead of the steps and the notice that follow.
    std::unique_ptr<AIStrategicObject> owned = std::move(m_objects[static_cast<std::size_t>(removed)]);
    m_objects.erase(m_objects.begin() + removed);
    // The areas behind the gap move down by one. Those in front of it keep their index.
    for (std::size_t i = static_cast<std::size_t>(removed); i < m_objects.size(); ++i)
        m_objects[i]->setIndex(static_cast<int>(i));
    // Links of the area go; links of renumbered areas take their new keys.
    std::map<AreaPair, AreaLink> relinked;
    for (auto& [key, link] : m_waypointMap) {
        if (key.first == removed || key.second == removed)
            continue;
        auto renumber = [removed](int index) { return index > removed ? index - 1 : index; };
        // With area 2 removed, the link (2, 5) goes, (1, 4) becomes (1, 3) and (3, 4) becomes (2,
        // 3). Different pairs stay different, so emplace meets no key twice.
        relinked.emplace(areaPair(renumber(key.first), renumber(key.second)), std::move(link));
    }
    m_waypointMap.swap(relinked);
    // The pair is stored by index and could now name other areas, so nothing is drawn until
    // setWayPointsToDraw is called again.
    m_waypointsToDraw = {-1, -1};
    for (const auto& object : m_objects)
        object->forgetRoutes();
    strategic::notifyAreasChanged();
    owned.reset();
    return true;
}

StrategicEntity* AIStrategicObjectManager::getObject(int index) const
{
    if (index < 0 || index >= getObjectCount())
        return nullptr;
    return m_objects[static_cast<std::size_t>(index)].get();
}

AIStrategicObject* AIStrategicObjectManager::getArea(int index) const
{
    StrategicEntity* object = getObject(index);
    // Only entity kind 0 is an AIStrategicObject. The test is what makes the static_cast below
    // valid.
    if (!object || object->getEntityKind() != 0)
        return nullptr;
    return static_cast<AIStrategicObject*>(object);
}

bool AIStrategicObjectManager::isLandingZoneAttached(const LandingZone* zone) const
{
    for (const auto& object : m_objects) {
        if (object->getEntityKind() != 0)
            continue;
        // Zones are compared by pointer, so this finds the very zone passed in, not one with equal
        // contents.
        const auto& zones = static_cast<const AIStrategicObject*>(object.get())->getLandingZones();
        if (std::find(zones.begin(), zones.end(), zone) != zones.end())
            return true;
    }
    return false;
}

// Ends each name with a line break, the last one too, where getStrategicAreaNames puts breaks only
// between names.
std::string AIStrategicObjectManager::listAreas() const
{
    std::string text;
    for (const auto& entry : m_strategicAreaMap)
        text += entry.first + "\n";
    return text;
}

std::string AIStrategicObjectManager::getStrategicAreaNames() const
{
    std::string text;
    for (const auto& entry : m_strategicAreaMap) {
        if (!text.empty())
            text += "\n";
        text += entry.first;
    }
    return text;
}

bool AIStrategicObjectManager::isInside(const std::string& name, const math::Vec2& point) const
{
    const AIStrategicObject* area = findArea(name);
    return area && area->isPointInside2d(point);
}

math::Vec2 AIStrategicObjectManager::getActivePosition() const
{
    // Positions are kept per side; this reports the one for side 1.
    return m_activeArea ? m_activeArea->getPosition(1) : math::Vec2();
}

// ---- Neighbours ------------------------------------------------------------

bool AIStrategicObjectManager::addNeighbour(const std::string& name)
{
    AIStrategicObject* other = findArea(name);
    // Neighbours must share a layer. The link runs from the active area to the named one, and the
    // other area only records the reverse link, so it does not list the active area as its own
    // neighbour.
    if (!m_activeArea || !other || other->getLayer() != m_activeArea->getLayer())
        return false;
    m_activeArea->addNeighbourLink(other);
    other->addReverseNeighbourLink(m_activeArea);
    return true;
}

bool AIStrategicObjectManager::addTwoWayNeighbour(const std::string& a, const std::string& b)
{
    AIStrategicObject* first = findArea(a);
    AIStrategicObject* second = findArea(b);
    if (!first || !second || first->getLayer() != second->getLayer())
        return false;
    // Each direction needs a forward link on one area and its reverse on the other, which makes
    // four calls for the pair.
    first->addNeighbourLink(second);
    second->addReverseNeighbourLink(first);
    second->addNeighbourLink(first);
    first->addReverseNeighbourLink(second);
    return true;
}

std::string AIStrategicObjectManager::getNeighbourNames() const
{
    std::string text;
    if (!m_activeArea)
        return text;
    for (const AIStrategicObject* area : m_activeArea->getNeighbours())
        text += area->getName() + "\n";
    return text;
}

void AIStrategicObjectManager::removeAllNeighbours()
{
    if (m_activeArea)
        m_activeArea->removeAllNeighbours();
}

// ---- Flags -----------------------------------------------------------------

int AIStrategicObjectManager::addObjectTypeFlag(int type)
{
    // Types 0 to 26 are accepted, which keeps the shift inside the 32 bits. Adding type 1 to a
    // mask of 5 gives 7, and adding it again leaves 7.
    if (!m_activeArea || type < 0 || type >= 27)
        return -1;
    m_activeArea->setObjectTypeFlags(m_activeArea->getObjectTypeFlags() | (std::uint32_t{1} << type));
    return static_cast<int>(m_activeArea->getObjectTypeFlags());
}

// Setting and clearing are the same call: flipping type 1 turns 5 into 7 and 7 back into 5.
int AIStrategicObjectManager::flipObjectTypeFlag(int type)
{
    if (!m_activeArea || type < 0 || type >= 27)
        return -1;
    m_activeArea->setObjectTypeFlags(m_activeArea->getObjectTypeFlags() ^ (std::uint32_t{1} << type));
    return static_cast<int>(m_activeArea->getObjectTypeFlags());
}

// Replaces the whole mask and takes bits that the two methods above would refuse. A mask of -1
// returns the same value as having no active area.
int AIStrategicObjectManager::setObjectTypeFlags(int mask)
{
    if (!m_activeArea)
        return -1;
    m_activeArea->setObjectTypeFlags(static_cast<std::uint32_t>(mask));
    return mask;
}

int AIStrategicObjectManager::getObjectTypeFlags() const
{
    return m_activeArea ? static_cast<int>(m_activeArea->getObjectTypeFlags()) : -1;
}

void AIStrategicObjectManager::removeAllObjectTypeFlags()
{
    if (m_activeArea)
        m_activeArea->setObjectTypeFlags(0);
}

std::string AIStrategicObjectManager::getObjectTypeFlagMapping()
{
    std::string text;
    // The listing starts at 1, so type 0 does not appear in it.
    for (int type = 1; type <= 20; ++type)
        text += std::to_string(type) + " " + strategic::objectTypeName(type) + "\n";
    return text;
}

// ---- Order positions -------------------------------------------------------

bool AIStrategicObjectManager::setOrderPosition(const std::string& className, const math::Vec3& point)
{
    if (!m_activeArea || !strategic::isFinite(point.x, point.y, point.z))
        return false;
    return m_activeArea->setOrderPosition(classIndex(className), point);
}

math::Vec3 AIStrategicObjectManager::getOrderPosition(const std::string& className) const
{
    const int index = classIndex(className);
    // Returns the zero vector when no area is active or nothing is stored for the class, so a
    // stored position at the origin looks the same as none.
    if (!m_activeArea || !m_activeArea->getStoredOrderPosition(index))
        return {};
    return m_activeArea->getOrderPosition(index);
}

std::string AIStrategicObjectManager::listOrderPositions() const
{
    std::ostringstream out;
    IStrategicNavigation* navigation = strategic::navigation();
    if (!m_activeArea)
        return {};
    // One line per navigation map: its number, its class name and the position with slashes
    // between the coordinates. Without navigation the name is left blank, and the numbers still
    // tell the maps apart.
    for (int map = 0; map < m_activeArea->getOrderPositionCount(); ++map) {
        const math::Vec3 p = m_activeArea->getOrderPosition(map);
        out << map << ' ' << (navigation ? navigation->getClassName(map) : std::string()) << ' ' << p.x << '/'
            << p.y << '/' << p.z << '\n';
    }
    return out.str();
}

void AIStrategicObjectManager::refreshOrderPositions()
{
    for (const auto& area : m_objects) {
        // Areas made from a control point are left out because refreshFromGame refreshes theirs
        // after it has set their corners from the point.
        if (!area->isFromControlPoint())
            area->refreshOrderPositions();
    }
}

// ---- Categories ------------------------------------------------------------

void AIStrategicObjectManager::createNewCategory(const std::string& name)
{
    if (!strategic::checkScriptName(name, "Category"))
        return;
    if (m_categoryNames.size() >= static_cast<std::size_t>(strategic::kMaxAreas)) {
        QV_LOG << "Error: strategic area categories: the table holds at most " << strategic::kMaxAreas;
        return;
    }
    const int number = static_cast<int>(m_categoryNames.size());
    m_categoryNames.push_back(name);
    // Existing entries are kept by emplace, so a name given twice goes on leading to its first
    // number.
    m_categoryIndexByName.emplace(name, number);
    // The new table gets a null for each area already made, so it lines up with m_objects from the
    // start. Those areas are not entered in it, so a category has to exist before the areas that
    // should appear in it.
    m_categoryTables.emplace_back(m_objects.size(), nullptr);
}

std::string AIStrategicObjectManager::getCategoryName(int number) const
{
    if (number < 0 || number >= getCategoryCount())
        return {};
    return m_categoryNames[static_cast<std::size_t>(number)];
}

int AIStrategicObjectManager::getCategoryFromName(const std::string& name) const
{
    const auto found = m_categoryIndexByName.find(name);
    return found == m_categoryIndexByName.end() ? -1 : found->second;
}

// The slots are area indices, not a packed list: areas of other categories are null and must be
// skipped. The reference is good only until areas or categories are added or removed. A number out
// of range gets a shared empty table.
const std::vector<StrategicEntity*>& AIStrategicObjectManager::getCategoryTable(int category) const
{
    static const std::vector<StrategicEntity*> empty;
    if (category < 0 || category >= getCategoryCount())
        return empty;
    return m_categoryTables[static_cast<std::size_t>(category)];
}

// ---- Waypoints -------------------------------------------------------------

void AIStrategicObjectManager::addWayPoint(const math::Vec3& point, const std::string& className,
                                           const std::string& a, const std::string& b)
{
    const AIStrategicObject* first = findArea(a);
    const AIStrategicObject* second = findArea(b);
    // A waypoint needs two different known areas. A name that is not found, the same area twice,
    // or a coordinate that is not finite makes the call do nothing.
    if (!first || !second || first == second || !strategic::isFinite(point.x, point.y, point.z))
        return;
    const AreaPair key = areaPair(first->getIndex(), second->getIndex());
    // The control points are sorted by area index, so lower and higher match the order in the key
    // whichever way round the script names the areas.
    const AIStrategicObject* lower = first->getIndex() < second->getIndex() ? first : second;
    const AIStrategicObject* higher = lower == first ? second : first;
    auto waypoint = std::make_unique<StrategicWaypoint>();
    waypoint->position = point;
    waypoint->vehicleClass = classIndex(className);
    waypoint->lowerControlPoint = strategic::controlPointPosition(lower->getControlPointId());
    waypoint->higherControlPoint = strategic::controlPointPosition(higher->getControlPointId());
    // Creates the link if the pair has none yet, so waypoints may be entered before
    // linkNeighboursAndRefresh runs.
    AreaLink& link = m_waypointMap[key];
    link.listFor(waypoint->vehicleClass).push_back(std::move(waypoint));
}

bool AIStrategicObjectManager::removeWayPoint(const math::Vec3& point, const std::string& className,
                                              const std::string& a, const std::string& b)
{
    const AIStrategicObject* first = findArea(a);
    const AIStrategicObject* second = findArea(b);
    if (!first || !second)
        return false;
    const auto found = m_waypointMap.find(areaPair(first->getIndex(), second->getIndex()));
    if (found == m_waypointMap.end())
        return false;
    // Class 0 has its own list and all other classes share the second, so removing for one of
    // those can take a waypoint that was added for another.
    WaypointList& list = found->second.listFor(classIndex(className) == 0 ? 0 : 1);
    auto best = list.end();
    // Starting from the bound makes it a limit: a waypoint whose squared distance is not below it
    // cannot be chosen, and with none chosen the call returns false.
    float bestDistance = kRemoveWaypointBound;
    for (auto it = list.begin(); it != list.end(); ++it) {
        const float d = math::distanceSquared((*it)->position, point);
        if (d < bestDistance) {
            bestDistance = d;
            best = it;
        }
    }
    if (best == list.end())
        return false;
    (*best)->releaseDrawing();
    // Erasing destroys the waypoint, so its drawing has to be released before this.
    list.erase(best);
    return true;
}

// Looks through both lists of each link, whatever the areas or the class. It remembers the list
// and the place in it, so that the removal can wait until the search is over. The result is true
// whether or not a waypoint was near enough.
bool AIStrategicObjectManager::removeClosestWayPoint(const math::Vec3& point)
{
    WaypointList* bestList = nullptr;
    std::size_t bestIndex = 0;
    float bestDistance = kFarAway;
    for (auto& [key, link] : m_waypointMap) {
        for (WaypointList* list : {&link.infantry, &link.vehicle}) {
            for (std::size_t i = 0; i < list->size(); ++i) {
                const float d = math::distanceSquared((*list)[i]->position, point);
                if (d < bestDistance) {
                    bestDistance = d;
                    bestList = list;
                    bestIndex = i;
                }
            }
        }
    }
    if (bestList && std::sqrt(bestDistance) < kRemoveWaypointBound) {
        (*bestList)[bestIndex]->releaseDrawing();
        bestList->erase(bestList->begin() + static_cast<std::ptrdiff_t>(bestIndex));
    }
    return true;
}

void AIStrategicObjectManager::clearWayPoints(const std::string& className, const std::string& a,
                                              const std::string& b)
{
    const AIStrategicObject* first = findArea(a);
    const AIStrategicObject* second = findArea(b);
    if (!first || !second)
        return;
    const auto found = m_waypointMap.find(areaPair(first->getIndex(), second->getIndex()));
    if (found == m_waypointMap.end())
        return;
    // Only the list of the given class kind is emptied. The other list and the link itself remain,
    // so getWaypoints still finds the pair.
    WaypointList& list = found->second.listFor(classIndex(className) == 0 ? 0 : 1);
    for (auto& waypoint : list)
        waypoint->releaseDrawing();
    list.clear();
}

void AIStrategicObjectManager::setWayPointsToDraw(const std::string& a, const std::string& b)
{
    const AIStrategicObject* first = findArea(a);
    const AIStrategicObject* second = findArea(b);
    // Unless both names are known, the pair chosen earlier stays.
    if (first && second)
        m_waypointsToDraw = areaPair(first->getIndex(), second->getIndex());
}

// The two areas may be given in either order. A pair with no link is logged and gets a shared
// empty list, while a linked pair without waypoints gives its empty list silently.
const WaypointList& AIStrategicObjectManager::getWaypoints(bool vehicle, int a, int b) const
{
    static const WaypointList empty;
    const auto found = m_waypointMap.find(areaPair(a, b));
    if (found == m_waypointMap.end()) {
        core::DebugMessage(core::DLLog, kSource, kWaypointsLine, "res != m_waypointMap.end()").stream()
            << "Areas " << a << " & " << b << " do not have waypoints.";
        return empty;
    }
    return vehicle ? found->second.vehicle : found->second.infantry;
}

// Writes the waypoints as the script commands that would add them again. The filter is a list of
// layer numbers with bars between them, and an empty filter lets all layers through.
void AIStrategicObjectManager::writeWaypoints(std::ostream& out, const std::string& layerFilter) const
{
    std::vector<std::string> layers;
    if (!layerFilter.empty()) {
        std::size_t start = 0;
        while (true) {
            const std::size_t bar = layerFilter.find('|', start);
            // For "1|3" the first piece is "1" and the search goes on behind the bar. With no bar
            // left, the length passed here exceeds the text and substr takes the rest, "3".
            layers.push_back(layerFilter.substr(start, bar - start));
            if (bar == std::string::npos)
                break;
            start = bar + 1;
        }
    }
    for (const auto& [key, link] : m_waypointMap) {
        const AIStrategicObject* lower = getArea(key.first);
        const AIStrategicObject* higher = getArea(key.second);
        if (!lower || !higher)
            continue;
        // The layer of the lower area decides for the pair. Layers are compared as text, so "01"
        // does not match layer 1.
        if (!layers.empty() &&
            std::find(layers.begin(), layers.end(), std::to_string(lower->getLayer())) == layers.end())
            continue;
        auto write = [&](const WaypointList& list, const char* kind) {
            for (const auto& waypoint : list) {
                out << "aiStrategicArea.addWayPoint " << waypoint->position.x << '/' << waypoint->position.y << '/'
                    << waypoint->position.z << ' ' << kind << ' ' << lower->getName() << ' ' << higher->getName()
                    << '\n';
            }
        };
        // Only the list survives in the output, not the class a waypoint was added with: whatever
        // was in the second list is written as Vehicle.
        write(link.infantry, "Infantry");
        write(link.vehicle, "Vehicle");
    }
}

void AIStrategicObjectManager::releaseWaypointDrawings()
{
    for (auto& [key, link] : m_waypointMap) {
        for (auto& waypoint : link.infantry)
            waypoint->releaseDrawing();
        for (auto& waypoint : link.vehicle)
            waypoint->releaseDrawing();
    }
}

// ---- Navigation ready ------------------------------------------------------

void AIStrategicObjectManager::refreshFromGame(AIStrategicObject& area)
{
    // An area made from a control point takes its place from the game first, since the order
    // positions and the later steps depend on its corners. If the point gives no information, the
    // area keeps its old corners but is reset and refreshed all the same.
    if (area.isFromControlPoint()) {
        math::Vec3 position;
        float radius = 0.0f;
        bool takeable = false;
        if (strategic::controlPointInfo(area.getControlPointId(), position, radius, takeable)) {
            // The corner lies one radius from the point on both axes, so the circle just fits: a
            // point at 100/40 with radius 15 gives a corner at 85/25. The world's z is the second
            // coordinate of the flat position.
            area.setTopLeftCorner(math::Vec2(position.x - radius, position.z - radius));
            area.setCenterPosition(math::Vec2(position.x, position.z));
            area.setHeight(position.y);
        }
        area.resetGeometry();
        area.clearLandingZones();
        area.refreshOrderPositions();
    }
    area.convertOrderPositionsToRelative();
    if (area.hasObjectTypeFlag(AIStrategicObject::ControlPoint)) {
        // An area flagged as a control point but without an id takes one that lies in its
        // rectangle. If none is found, the id stays -1 and the status is left as it was.
        if (area.getControlPointId() == -1) {
            const int found = strategic::findControlPointInArea(area.getTopLeft(), area.getCenterPosition());
            if (found >= 0)
                area.setControlPoint(found, false);
        }
        if (area.getControlPointId() != -1) {
            math::Vec3 position;
            float radius = 0.0f;
            bool takeable = false;
            if (strategic::controlPointInfo(area.getControlPointId(), position, radius, takeable)) {
                area.setTakeable(1, takeable);
                area.setTakeable(2, takeable);
            }
            const int owner = strategic::controlPointTeam(area.getControlPointId());
            // Owner 0 makes the area Neutral for both sides, owner 1 gives it to side 1, and any
            // other owner gives it to side 2. The two statuses are set as a pair, so both sides
            // start from the same picture.
            if (owner == 0) {
                area.setStatus(1, StatusMap::Neutral);
                area.setStatus(2, StatusMap::Neutral);
            } else if (owner == 1) {
                area.setStatus(1, StatusMap::Owned);
                area.setStatus(2, StatusMap::Hostile);
                // Must follow the general setting above, which it overrides for the owner: a point
                // that cannot be taken but belongs to team 1 stays takeable for side 1 and not for
                // side 2.
                area.setTakeable(1, true);
            } else {
                area.setStatus(1, StatusMap::Hostile);
                area.setStatus(2, StatusMap::Owned);
                area.setTakeable(2, true);
            }
        }
    }
}

void AIStrategicObjectManager::resolveWaypoint(StrategicWaypoint& waypoint) const
{
    // Reset first, so that a waypoint reads -1 and not an old polygon when navigation is absent or
    // finds nothing.
    waypoint.polygon = -1;
    IStrategicNavigation* navigation = strategic::navigation();
    if (!navigation)
        return;
    math::Vec3 lifted = waypoint.position;
    // Only the copy is lifted; the stored position is what writeWaypoints puts out and must not
    // drift.
    lifted.y += kWaypointLift;
    math::Vec3 resolved;
    int polygon = -1;
    const int mode = waypoint.vehicleClass == navigation->getShownClass() ? kShownClassMode : 0;
    if (navigation->resolvePosition(waypoint.vehicleClass, lifted, resolved, polygon, mode))
        waypoint.polygon = polygon;
}

void AIStrategicObjectManager::linkNeighboursAndRefresh()
{
    for (const auto& [name, area] : m_strategicAreaMap) {
        // Runs before the pairs are made and the waypoints resolved, once for each named area.
        refreshFromGame(*area);
        // An area listed as its own neighbour has no link to itself.
        for (const AIStrategicObject* neighbour : area->getNeighbours()) {
            if (neighbour != area)
                m_waypointMap[areaPair(area->getIndex(), neighbour->getIndex())];
        }
    }
    for (auto& [key, link] : m_waypointMap) {
        for (auto& waypoint : link.infantry)
            resolveWaypoint(*waypoint);
        for (auto& waypoint : link.vehicle)
            resolveWaypoint(*waypoint);
    }
}

// ---- Attraction ------------------------------------------------------------

StrategicEntity* AIStrategicObjectManager::getMostAttractiveObject(const math::Vec3& point, int side) const
{
    StrategicEntity* best = nullptr;
    // Starting below zero lets an object with attraction 0 win. Only a strictly greater value
    // replaces the best, so on a tie the object earlier in the list stays.
    float bestAttraction = -1.0f;
    for (const auto& object : m_objects) {
        const float attraction = object->getAttraction(point, side);
        if (attraction > bestAttraction) {
            bestAttraction = attraction;
            best = object.get();
        }
    }
    return best;
}

StrategicEntity* AIStrategicObjectManager::getMostAttractiveObjectFiltered(const math::Vec3& point, int side,
                                                                          bool ownedOnly) const
{
    StrategicEntity* best = nullptr;
    float bestAttraction = -1.0f;
    for (const auto& object : m_objects) {
        // The flag splits the objects in two: true looks only at those the side owns, false only
        // at those it does not. It does not mean that false admits all of them.
        if ((object->getStatus(side) == StatusMap::Owned) != ownedOnly)
            continue;
        const float attraction = object->getAttraction(point, side);
        if (attraction > bestAttraction) {
            bestAttraction = attraction;
            best = object.get();
        }
    }
    return best;
}

StrategicEntity* AIStrategicObjectManager::getMostAttractiveObjectForUnit(const math::Vec3& point, int unitType,
                                                                         int landingUnitType, int side) const
{
    const int group = strategic::vehicleGroupOfUnit(unitType);
    StrategicEntity* best = nullptr;
    // Starting at 0 demands a positive attraction, unlike the two searches above, so a unit may
    // get null even when objects were allowed for it.
    float bestAttraction = 0.0f;
    for (const auto& object : m_objects) {
        if (!object->isVehicleGroupAllowed(group) || object->isExpelled(unitType))
            continue;
        // A landing unit type of -1 switches this test off. Otherwise kind 0 objects that count
        // the type as a landing zone unit are passed over.
        if (object->getEntityKind() == 0 && landingUnitType != -1 && object->isLandingZoneUnit(landingUnitType))
            continue;
        const float attraction = object->getAttraction(point, side);
        if (attraction > bestAttraction) {
            bestAttraction = attraction;
            best = object.get();
        }
    }
    return best;
}

// ---- Tracked objects -------------------------------------------------------

AIStrategicObjectManager::TrackedObject* AIStrategicObjectManager::findTracked(IAIObject* object)
{
    // The first entry for the object wins, as it does in removeTrackedObject, so an object added
    // twice takes two removals.
    for (TrackedObject& entry : m_trackedObjects) {
        if (entry.object == object)
            return &entry;
    }
    return nullptr;
}

int AIStrategicObjectManager::addTrackedObject(IAIObject* object)
{
    m_trackedObjects.push_back(TrackedObject{object, false, 0, {}});
    // Returns the new number of entries, so the entry just added is at one less than this.
    return static_cast<int>(m_trackedObjects.size());
}

void AIStrategicObjectManager::removeTrackedObject(IAIObject* object)
{
    for (auto it = m_trackedObjects.begin(); it != m_trackedObjects.end(); ++it) {
        if (it->object == object) {
            m_trackedObjects.erase(it);
            return;
        }
    }
}

void AIStrategicObjectManager::setTrackedObjectMark(IAIObject* object, int value)
{
    if (TrackedObject* entry = findTracked(object)) {
        entry->mark = true;
        entry->value = value;
    }
}

void AIStrategicObjectManager::clearTrackedObjectMark(IAIObject* object)
{
    // The value stays in the entry but has no effect, since the search skips unmarked entries and
    // marking sets a new value.
    if (TrackedObject* entry = findTracked(object))
        entry->mark = false;
}

// Finds the nearest marked object, optionally passing over those held for the side. direction and
// distanceSquared are written only when an object is found, so the caller must test the result
// before using them.
IAIObject* AIStrategicObjectManager::findNearestTrackedObject(const math::Vec3& point, bool includeAll, int side,
                                                             math::Vec3& direction, float& distanceSquared) const
{
    auto* factory = AIInterfaceTable::get<IAIPlayerFactory>(AIInterfaceTable::IAIPlayerFactory);
    const BotSquadManager* squads = BotSquadManager::instance();
    const TrackedObject* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (const TrackedObject& entry : m_trackedObjects) {
        if (!entry.mark)
            continue;
        if (!includeAll) {
            // The value set with the mark is the player to ask about. The object counts as held if
            // that player is on the side and not an AI. If no such player is found, it counts as
            // held when the side has a living player in the squads.
            IAIPlayer* player = factory ? factory->getAIPlayer(entry.value) : nullptr;
            const bool held = player ? player->getTeam() == side && !player->isAI()
                                     : squads && squads->hasLivingPlayer(side);
            if (held)
                continue;
        }
        math::Vec3 position;
        math::Vec3 forward;
        float radius = 0.0f;
        // An object whose geometry cannot be had has no distance, so it is passed over and not
        // treated as near.
        if (!m_trackedGeometry || !m_trackedGeometry->getGeometry(entry.object, position, radius, forward))
            continue;
        const float d = math::distanceSquared(position, point);
        if (d < bestDistance) {
            bestDistance = d;
            best = &entry;
        }
    }
    if (!best)
        return nullptr;
    // This is the direction kept by refreshTrackedDirections, not the forward vector just read, so
    // it is as old as the last refresh.
    direction = best->direction;
    distanceSquared = bestDistance;
    return best->object;
}

bool AIStrategicObjectManager::isTracked(IAIObject* object) const
{
    for (const TrackedObject& entry : m_trackedObjects)
        if (entry.object == object)
            return true;
    return false;
}

void AIStrategicObjectManager::updateTrackedObjects()
{
    // Marks last from one update to the next. They have to be set again after this call for
    // findNearestTrackedObject to find anything.
    for (TrackedObject& entry : m_trackedObjects)
        entry.mark = false;
    refreshTrackedDirections();
}

// Points each object at a close neighbour in the list, or along its own forward vector if it has
// none. An object without geometry keeps the direction it had.
void AIStrategicObjectManager::refreshTrackedDirections()
{
    for (TrackedObject& entry : m_trackedObjects) {
        math::Vec3 position;
        math::Vec3 forward;
        float radius = 0.0f;
        if (!m_trackedGeometry || !m_trackedGeometry->getGeometry(entry.object, position, radius, forward))
            continue;
        // Squared to match the squared distances below: radius 2 gives a reach of 2 * 2 + 5 = 9
        // and a limit of 81.
        const float limit = (2.0f * radius + 5.0f) * (2.0f * radius + 5.0f);
        bool found = false;
        for (const TrackedObject& other : m_trackedObjects) {
            math::Vec3 q;
            math::Vec3 otherForward;
            float otherRadius = 0.0f;
            if (!m_trackedGeometry->getGeometry(other.object, q, otherRadius, otherForward))
                continue;
            const float d = math::distanceSquared(q, position);
            // The lower bound keeps an object from choosing itself, at distance 0, and keeps the
            // division below away from zero. The first neighbour in list order is taken, which
            // need not be the nearest.
            if (d > 0.01f && d < limit) {
                const float length = std::sqrt(d);
                // Dividing by the length gives a unit vector: an offset of 3/0/4 has length 5 and
                // becomes 0.6/0/0.8.
                entry.direction = {(q.x - position.x) / length, (q.y - position.y) / length,
                                   (q.z - position.z) / length};
                found = true;
                break;
            }
        }
        if (!found)
            entry.direction = forward;
    }
}

// ---- Switches --------------------------------------------------------------

bool AIStrategicObjectManager::resetStatuses()
{
    // The debug switch goes off together with the statuses, so it has to be turned on again after
    // a reset.
    m_debugEnabled = false;
    for (const auto& area : m_objects)
        area->resetStatus();
    return true;
}

} // namespace ai
