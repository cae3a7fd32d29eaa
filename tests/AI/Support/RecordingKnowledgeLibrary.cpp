/*
 * Hands out handles for information records, keeps those records in a map and writes a line of
 * text for the calls a test may want to check. A record starts in one of the two create calls,
 * gains component kinds, is entered in or taken out of a side's grid by handle, and ends on
 * release, which also clears it from the grids. The grids hold bare handles and don't check them
 * against the records. Event courier overrides run the base class first, so an event can appear in
 * both logs.
 */
#include "RecordingKnowledgeLibrary.h"

#include "AI/Interface/IAIObject.h"
#include "Core/ClassManager.h"

namespace ai::test {

namespace {

// The constructor picks these by position, so their order must match the interface casts there.
const char* const kNames[] = {"IInformationFactory", "IAIInformationCourier", "IAIInformationEnvironmentModifiers",
                              "IAIEventCourier"};

} // namespace

// The four bases lie at different addresses inside the object, so each name is paired with the
// pointer to its own base. The class manager is kept for the destructor and has to outlive this
// object.
RecordingKnowledgeLibrary::RecordingKnowledgeLibrary(core::ClassManager* classes) : m_classes(classes)
{
    m_classes->registerSimpleSingleton(kNames[0], static_cast<IInformationFactory*>(this));
    m_classes->registerSimpleSingleton(kNames[1], static_cast<IAIInformationCourier*>(this));
    m_classes->registerSimpleSingleton(kNames[2], static_cast<IAIInformationEnvironmentModifiers*>(this));
    m_classes->registerSimpleSingleton(kNames[3], static_cast<IAIEventCourier*>(this));
}

RecordingKnowledgeLibrary::~RecordingKnowledgeLibrary()
{
    for (const char* name : kNames)
        m_classes->unregisterSimpleSingleton(name);
}

void* RecordingKnowledgeLibrary::queryInterface(int id)
{
    // The cast matters because the result is a void pointer: it must hold the address of the
    // factory base, not of the whole object. Other ids get null, and no reference is counted.
    return id == 1 || id == kIdInformationFactory ? static_cast<IInformationFactory*>(this) : nullptr;
}

int RecordingKnowledgeLibrary::create(IAIObject* object, bool own, int side)
{
    // Slots only grow and are not reused after a release, so an old handle can't come to name a
    // newer record. With serial 1 the first record gets 1 | 65536 = 65537 and the second 65538.
    m_serials.push_back(1);
    const int slot = static_cast<int>(m_serials.size());
    const int handle = slot | (m_serials.back() << 16);
    m_records[handle] = Record{object, own, side, {}};
    ++created;
    if (keepCalls)
        calls.push_back(std::string(own ? "own " : "foreign ") + std::to_string(side) + " " + std::to_string(handle));
    return handle;
}

int RecordingKnowledgeLibrary::createDirectObjectInformation(int, IAIObject* gameObject, std::uint32_t, float, double,
                                                             float)
{
    // The side of an own record is the object's.
    return create(gameObject, true, gameObject ? gameObject->getTeam() : 0);
}

int RecordingKnowledgeLibrary::createPerceivedObjectInformation(int, IAIObject* gameObject, std::uint32_t, double,
                                                                float, float, float, int viewingSide)
{
    // As with direct records, the handle passed in is ignored and a new record is made on every
    // call. Here the side is the viewer's, not the object's own team.
    return create(gameObject, false, viewingSide);
}

bool RecordingKnowledgeLibrary::createComponentFrom(int sourceHandle, int targetHandle, int plugInType, bool)
{
    auto target = m_records.find(targetHandle);
    // Kinds above 4 are refused before anything is stored. An unknown target still answers true,
    // but no part is recorded.
    if (plugInType > 4)
        return false;
    // Kind 3 is stored as 3 when source and target are the same handle, and as 13 when it is
    // shared from another record, so a test can tell the two apart.
    if (target != m_records.end())
        target->second.parts.push_back(sourceHandle == targetHandle ? plugInType : plugInType + 10);
    return true;
}

bool RecordingKnowledgeLibrary::createComponent(int handle, int plugInType, bool direct)
{
    return createComponentFrom(handle, handle, plugInType, direct);
}

const RecordingKnowledgeLibrary::Record* RecordingKnowledgeLibrary::find(int handle) const
{
    auto it = m_records.find(handle);
    return it == m_records.end() ? nullptr : &it->second;
}

const RecordingKnowledgeLibrary::Record* RecordingKnowledgeLibrary::recordOf(IAIObject* object, int side) const
{
    const int handle = object->getKnowledgeHandle(side);
    const Record* record = find(handle);
    // The object must not be null, as it supplies the handle. Comparing the record's object guards
    // against a handle that belongs to some other object.
    return record && record->object == object ? record : nullptr;
}

ObjectInformation* RecordingKnowledgeLibrary::getObjectInformation(int handle)
{
    // Not dereferenced by the game: any non-null pointer names a record.
    return find(handle) ? reinterpret_cast<ObjectInformation*>(const_cast<Record*>(find(handle))) : nullptr;
}

bool RecordingKnowledgeLibrary::isObjectInformationActive(int handle)
{
    const Record* record = find(handle);
    // Only a foreign record counts as active; own records and unknown handles both answer false.
    return record && !record->own;
}

int RecordingKnowledgeLibrary::releaseObjectInformation(int handle)
{
    // A second release of the same handle finds nothing to erase, so it is counted apart, leaves
    // no line and answers 0.
    if (m_records.erase(handle) == 0) {
        ++badReleases;
        return 0;
    }
    // The handle may sit in several sides' grids, so all are cleared; otherwise inGrid would still
    // report a record that is gone.
    for (auto& grid : m_grids)
        grid.second.erase(handle);
    ++released;
    if (keepCalls)
        calls.push_back("release " + std::to_string(handle));
    return 1;
}

void RecordingKnowledgeLibrary::cachePathState(IAIObject* object)
{
    // A null object is logged as "changed" and a real one as "changing", so the two uses of this
    // call stay distinct in the log.
    if (keepCalls)
        calls.push_back(object ? "changing" : "changed");
}

void RecordingKnowledgeLibrary::placeObjectOnPaths(IAIObject*)
{
    if (keepCalls)
        calls.push_back("place");
}

void RecordingKnowledgeLibrary::call(const std::string& word, int side, bool units, int handle)
{
    // For example, adding handle 65537 for side 1 with units set gives "add 1 1 65537".
    if (keepCalls)
        calls.push_back(word + " " + std::to_string(side) + " " + (units ? "1 " : "0 ") + std::to_string(handle));
}

void RecordingKnowledgeLibrary::addObject(int side, bool units, int handle)
{
    call("add", side, units, handle);
    // The check keeps the index inside the three counters; other sides still get a grid. Adding
    // the same handle twice counts 2 here but leaves one grid entry, since the grid is a set.
    if (side >= 0 && side <= 2)
        ++announced[side];
    m_grids[side].insert(handle);
}

void RecordingKnowledgeLibrary::updateObject(int side, bool units, int handle)
{
    call("update", side, units, handle);
    // An update also enters a handle that was not added before, without raising the announced
    // count.
    m_grids[side].insert(handle);
}

bool RecordingKnowledgeLibrary::moveObjectIfMoved(int side, bool units, int handle)
{
    call("move", side, units, handle);
    // Always reports a move and leaves the grids as they are.
    return true;
}

void RecordingKnowledgeLibrary::forgetObject(int side, bool units, int handle)
{
    call("forget", side, units, handle);
    // Forget, drop and remove have the same effect on the grid and differ only in the logged word,
    // which shows a test the route taken. Erasing an absent handle does nothing.
    m_grids[side].erase(handle);
}

void RecordingKnowledgeLibrary::forgetObjectIf(int side, bool units, int handle)
{
    call("drop", side, units, handle);
    m_grids[side].erase(handle);
}

void RecordingKnowledgeLibrary::removeObject(int side, bool units, int handle)
{
    call("remove", side, units, handle);
    m_grids[side].erase(handle);
}

void RecordingKnowledgeLibrary::onPathObstacleA(int& id, bool initiallyWalkable, const math::Vec3& minCorner,
                                                const math::Vec3& maxCorner, const math::Mat4& worldMatrix)
{
    // The base goes first because it fills in the id that the line below prints.
    RecordingEventCourier::onPathObstacleA(id, initiallyWalkable, minCorner, maxCorner, worldMatrix);
    calls.push_back("obstacle " + std::to_string(id));
}

void RecordingKnowledgeLibrary::onPathObstacleRemoved(int id, IAIObject* object)
{
    RecordingEventCourier::onPathObstacleRemoved(id, object);
    calls.push_back("obstacle removed " + std::to_string(id));
}

void RecordingKnowledgeLibrary::onStrategicObjectChanged(IAIObject* object)
{
    RecordingEventCourier::onStrategicObjectChanged(object);
    calls.push_back("strategic");
}

void RecordingKnowledgeLibrary::linkObjectInformation(int handle, int sharingHandle)
{
    if (keepCalls)
        calls.push_back("link " + std::to_string(handle) + " " + std::to_string(sharingHandle));
}

void RecordingKnowledgeLibrary::clearObjectInformation(int handle)
{
    if (keepCalls)
        calls.push_back("clear " + std::to_string(handle));
}

bool RecordingKnowledgeLibrary::inGrid(int side, int handle) const
{
    // Uses a lookup instead of indexing, so asking about a side with no grid doesn't create one.
    auto it = m_grids.find(side);
    return it != m_grids.end() && it->second.count(handle) != 0;
}

int RecordingKnowledgeLibrary::count(const std::string& word) const
{
    int n = 0;
    // The added space makes the match end at a word boundary, and the equality test catches lines
    // without arguments, such as "place". The word may hold several: "obstacle" counts both
    // "obstacle 0" and "obstacle removed 0", "obstacle removed" only the second.
    for (const std::string& line : calls)
        if (line.compare(0, word.size() + 1, word + " ") == 0 || line == word)
            ++n;
    return n;
}

} // namespace ai::test
