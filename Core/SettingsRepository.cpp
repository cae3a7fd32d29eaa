/*
 * Keeps named values in one ordered map per type and gives each type the same get, set, has and
 * remove methods, stamped out by one macro over four small map templates. Writes and removals,
 * like the making and destruction of a repository, also advance one process-wide counter, which
 * callers compare to learn whether a value they looked up earlier may be stale. Reads leave both
 * the maps and the counter alone. A single shared instance is created on first request and
 * registered with the class manager if that already exists.
 */
#include "Core/SettingsRepository.h"

#include "Core/ClassManager.h"

#include <atomic>
#include <map>

namespace core {

SettingsRepository* g_settingsRepository = nullptr;

namespace {

// Shared by all repositories, so a change in one also makes values cached from another look stale.
// Relaxed order keeps the count exact across threads but does not order access to the maps.
std::atomic<std::uint64_t> g_changeCount{0};

void noteChange()
{
    g_changeCount.fetch_add(1, std::memory_order_relaxed);
}

// Returns a reference, not a copy: into the map when the name is found, otherwise to the caller's
// own default, which must then outlive the use of the result.
template <class Map, class Value>
const Value& getOr(const Map& map, const std::string& name, const Value& defaultValue)
{
    const auto it = map.find(name);
    return it == map.end() ? defaultValue : it->second;
}

template <class Map, class Value>
void store(Map& map, const std::string& name, const Value& value)
{
    // Overwriting assigns into the existing map node, so a reference handed out earlier stays
    // valid and reads the new value: after storing 1 and then 2 under one name, it reads 2. The
    // count moves even if the value is unchanged.
    map[name] = value;
    noteChange();
}

template <class Map>
bool contains(const Map& map, const std::string& name)
{
    return map.find(name) != map.end();
}

// Returns 1 if the name was present and 0 if not; the count moves in both cases. Removal ends the
// life of references to that entry.
template <class Map>
int erase(Map& map, const std::string& name)
{
    noteChange();
    return static_cast<int>(map.erase(name));
}

} // namespace

// One ordered map per value kind, keyed by name (case-sensitive).
struct SettingsRepository::Stores {
    std::map<std::string, int> ints;
    std::map<std::string, float> floats;
    std::map<std::string, std::uint32_t> u32s;
    std::map<std::string, std::string> strings;
    std::map<std::string, bool> bools;
    std::map<std::string, math::Vec3> vec3s;
    std::map<std::string, math::Vec4> vec4s;
};

SettingsRepository::SettingsRepository() : m_stores(new Stores())
{
    noteChange();
}

SettingsRepository::~SettingsRepository()
{
    delete m_stores;
    noteChange();
}

std::uint64_t settingsChangeCount()
{
    return g_changeCount.load(std::memory_order_relaxed);
}

void* SettingsRepository::queryInterface(int interfaceId)
{
    if (interfaceId == kIdRefCounted)
        return static_cast<IRefCounted*>(this);
    if (interfaceId == kIdSettingsRepository)
        return this;
    return nullptr;
}

// The member argument is pasted into each method body, so m_stores is evaluated on every call,
// against the current object.
#define QV_SETTINGS_GROUP(Suffix, Type, member)                                                               \
    const Type& SettingsRepository::get##Suffix(const std::string& name, const Type& defaultValue)          \
    {                                                                                                         \
        return getOr(member, name, defaultValue);                                                             \
    }                                                                                                         \
    void SettingsRepository::set##Suffix(const std::string& name, const Type& value)                          \
    {                                                                                                         \
        store(member, name, value);                                                                           \
    }                                                                                                         \
    bool SettingsRepository::has##Suffix(const std::string& name)                                             \
    {                                                                                                         \
        return contains(member, name);                                                                        \
    }                                                                                                         \
    int SettingsRepository::remove##Suffix(const std::string& name)                                           \
    {                                                                                                         \
        return erase(member, name);                                                                           \
    }

QV_SETTINGS_GROUP(Int, int, m_stores->ints)
QV_SETTINGS_GROUP(Float, float, m_stores->floats)
QV_SETTINGS_GROUP(U32, std::uint32_t, m_stores->u32s)
QV_SETTINGS_GROUP(String, std::string, m_stores->strings)
QV_SETTINGS_GROUP(Bool, bool, m_stores->bools)
QV_SETTINGS_GROUP(Vec3, math::Vec3, m_stores->vec3s)
QV_SETTINGS_GROUP(Vec4, math::Vec4, m_stores->vec4s)

#undef QV_SETTINGS_GROUP

SettingsRepository* createSettingsRepository()
{
    // Later calls return here, so registration is tried only by the call that creates the object.
    if (g_settingsRepository)
        return g_settingsRepository;
    g_settingsRepository = new SettingsRepository();
    if (g_classManager) {
        SingletonInfo info;
        info.name = "SettingsRepostitory";
        // Passes the address of the global pointer, not the object's address.
        info.pptr = reinterpret_cast<void**>(&g_settingsRepository);
        info.interfaceId = 0;
        info.classId = 0;
        info.flags = SRFExternal;
        info.holdsObject = true;
        g_classManager->registerSingleton(info);
    }
    return g_settingsRepository;
}

} // namespace core
