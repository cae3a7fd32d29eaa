/*
 * Keeps the engine's list of object factories and its named singletons, and lets modules add to
 * both and withdraw again. registerServer copies a module's classes into the list, then enters its
 * singletons by name; createObject finds a factory in that list and calls it, and createSingleton
 * goes through createObject too. Singletons flagged for immediate creation are made on
 * registration, late ones wait for createLateSingletons. Default classes and simple singletons are
 * separate tables that modules do not fill through registerServer. All tables live in one State
 * object that the manager owns.
 */
#include "Core/ClassManager.h"

#include "Core/DebugMessage.h"
#include "Core/IModule.h"
#include "Core/StringUtils.h"

#include <map>
#include <set>

namespace core {

ClassManager* g_classManager = nullptr;

// Assertion reports with the expression text given, built only with
// diagnostics.
#if QV_DIAGNOSTICS
#define CM_ASSERT(condition, expressionText)                                                                  \
    (condition) ? (void)0 : ::core::DebugVoidify() & QV_DEBUG_MESSAGE(::core::DLAssert, expressionText)
#else
#define CM_ASSERT(condition, expressionText) QV_DEBUG_CHECK_DISABLED(::core::DLAssert, condition)
#endif

// The returned view carries the object's first reference; no extra one is taken here. A null
// object passes through as null.
void* queryNewObject(IRefCounted* object, int interfaceId)
{
    if (!object)
        return nullptr;
    void* view = object->queryInterface(interfaceId);
    if (!view)
        object->release();
    return view;
}

// findClass and findClassNoCase return pointers to entries inside a vector, so such a pointer
// holds only until the next registerServer or unregisterServer changes the list.
struct ClassManager::ClassEntry {
    ClassFactory factory;
    int classId;
    std::string className;
    IModule* module;
};

struct ClassManager::SingletonEntry {
    // Address of the variable the singleton is published through. registerSingleton points it at
    // ownSlot when no variable is given, so it is not null afterwards. Because it may point into
    // the entry itself, an entry must not be copied or moved once registered; the map's nodes keep
    // their address.
    void** pptr = nullptr;
    int interfaceId = 0;
    // The class createSingleton will use next; before late creation setSingletonClass changes only
    // this and leaves an existing object alone.
    int classId = 0;
    int flags = 0;
    bool holdsObject = false;
    // The object the manager created; it releases what it created.
    IRefCounted* object = nullptr;
    // The variable of a singleton registered without one.
    void* ownSlot = nullptr;
};

struct ClassManager::State {
    std::set<IModule*> servers;                         // ordered by address
    std::map<int, int> defaultClasses;                  // interface id -> class id
    // Entries with the same id or name can stand side by side; searches run from the front, so the
    // earliest one wins.
    std::vector<ClassEntry> classInfoList;              // registration order
    std::map<std::string, SingletonEntry> singletonMap; // case-sensitive name order
    // Set at the end of createLateSingletons; from then on setSingletonClass creates the object at
    // once.
    bool singletonsInit = false;
    // Bare pointers under a name: the manager neither counts references to them nor frees them.
    std::map<std::string, void*> simpleSingletons;
};

ClassManager::ClassManager() : m_state(new State()) {}

ClassManager::~ClassManager()
{
    // Goes backwards through the names, not through the order of registration: "Profiler" is
    // released before "EventManager". Entries without an object, such as external ones, are passed
    // over. This must come before m_state is deleted, since the entries live in it.
    for (auto it = m_state->singletonMap.rbegin(); it != m_state->singletonMap.rend(); ++it)
        releaseSingleton(it->first, it->second);
    if (!m_state->servers.empty()) {
        QV_ERROR << m_state->servers.size()
                 << " Server(s) not released, please run DEBUG build and check result again to find out location!";
    }
    delete m_state;
}

int ClassManager::addRef()
{
    return ++m_refCount;
}

int ClassManager::getRefCount()
{
    return m_refCount;
}

int ClassManager::release()
{
    // The result is kept in a local because m_refCount is gone once the object has deleted itself.
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

// Hands out the pointer without changing the reference count.
void* ClassManager::queryInterface(int interfaceId)
{
    if (interfaceId == kIdRefCounted)
        return static_cast<IRefCounted*>(this);
    if (interfaceId == kIdClassManager)
        return this;
    return nullptr;
}

void ClassManager::registerServer(IModule* module)
{
    CM_ASSERT(module, "server") << "Cannot register NULL server";
    // Tested again because the assertion only reports, and only in diagnostic builds; this line
    // does the rejecting.
    if (!module)
        return;
    const bool found = m_state->servers.count(module) != 0;
    CM_ASSERT(!found, "!found") << "Cannot register server because it is already in server list";
    // Leaving here means a repeated registration takes no second reference, so one
    // unregisterServer balances it.
    if (found)
        return;
    m_state->servers.insert(module);
    // Keeps the module alive until unregisterServer gives this reference back.
    module->addRef();

    std::vector<ClassInfo> classes;
    module->registerClasses(classes);
    for (const ClassInfo& info : classes) {
#if QV_DIAGNOSTICS
        // Duplicates are reported but still added below. Lookups keep finding the earlier entry,
        // so the new one is reached only by whichever of its id or name is not already taken.
        if (const ClassEntry* byId = findClass(info.classId)) {
            QV_ERROR << "Duplicate registration of class id " << info.classId << ". Already used by:"
                     << byId->className << " tried to set new name:" << info.className;
        }
        if (const ClassEntry* byName = findClassNoCase(info.className)) {
            QV_ERROR << "Duplicate registration of class name \"" << info.className
                     << "\" exists already as:" << byName->className;
        }
#endif
        m_state->classInfoList.push_back(ClassEntry{info.factory, info.classId, info.className, module});
    }

    // Singletons come after the classes because one with SRFImmediateCreation is created during
    // this loop and needs its class id to be found in the list already.
    std::vector<SingletonInfo> singletons;
    module->registerSingletons(singletons);
    for (const SingletonInfo& info : singletons)
        registerSingleton(info);
}

int ClassManager::unregisterServer(IModule* module)
{
    CM_ASSERT(module, "server") << "Cannot unregister NULL server";
    if (!module)
        return 0;
    const bool found = m_state->servers.count(module) != 0;
    CM_ASSERT(found, "found") << "Cannot unregister server because it is not in server list";
    if (!found)
        return 0;

    // The module is asked for its lists again instead of the manager remembering them, so it must
    // report the same names as at registration. Undoing runs in reverse: for a list of
    // EventManager, Profiler, LoadStat, the last is removed first. Singletons go before classes.
    std::vector<SingletonInfo> singletons;
    module->registerSingletons(singletons);
    for (auto it = singletons.rbegin(); it != singletons.rend(); ++it)
        unregisterSingleton(it->name);

    std::vector<ClassInfo> classes;
    module->registerClasses(classes);
    for (auto it = classes.rbegin(); it != classes.rend(); ++it) {
        auto entry = m_state->classInfoList.begin();
        // Compares the exact name, unlike findClassNoCase, and removes at most one entry for each
        // class reported.
        while (entry != m_state->classInfoList.end() && entry->className != it->className)
            ++entry;
        CM_ASSERT(entry != m_state->classInfoList.end(), "iter != m_classInfoList.end()")
            << "Class " << it->className << " not found in classlist";
        if (entry != m_state->classInfoList.end())
            m_state->classInfoList.erase(entry);
    }

    m_state->servers.erase(module);
    // Must stay the last use of the module, since this may drop its final reference and destroy
    // it.
    return module->release();
}

// The class need not be registered yet; createDefaultObject looks it up only when called. A later
// call for the same interface replaces the earlier choice.
void ClassManager::setDefaultClass(int interfaceId, int classId)
{
    m_state->defaultClasses[interfaceId] = classId;
}

// Leaves classId untouched when the interface has no default.
bool ClassManager::getDefaultClass(int interfaceId, int& classId)
{
    const auto it = m_state->defaultClasses.find(interfaceId);
    if (it == m_state->defaultClasses.end())
        return false;
    classId = it->second;
    return true;
}

const ClassManager::ClassEntry* ClassManager::findClass(int classId) const
{
    for (const ClassEntry& entry : m_state->classInfoList) {
        if (entry.classId == classId)
            return &entry;
    }
    return nullptr;
}

const ClassManager::ClassEntry* ClassManager::findClassNoCase(const std::string& name) const
{
    for (const ClassEntry& entry : m_state->classInfoList) {
        if (equalsNoCase(entry.className, name))
            return &entry;
    }
    return nullptr;
}

bool ClassManager::getClassName(int classId, std::string& name)
{
    const ClassEntry* entry = findClass(classId);
    if (!entry)
        return false;
    name = entry->className;
    return true;
}

bool ClassManager::getClassId(const std::string& name, int& classId)
{
    const ClassEntry* entry = findClassNoCase(name);
    if (!entry)
        return false;
    classId = entry->classId;
    return true;
}

void* ClassManager::createObjectByName(const std::string& className, int interfaceId, IRefCounted* outer)
{
    const ClassEntry* entry = findClassNoCase(className);
    // A class registered without a factory is treated like an unknown one.
    if (!entry || !entry->factory)
        return nullptr;
    return entry->factory(interfaceId, outer);
}

void* ClassManager::createObject(int classId, int interfaceId, IRefCounted* outer)
{
    const ClassEntry* entry = findClass(classId);
    if (!entry || !entry->factory)
        return nullptr;
    return entry->factory(interfaceId, outer);
}

void* ClassManager::createDefaultObject(int interfaceId, IRefCounted* outer)
{
    int classId = 0;
    if (!getDefaultClass(interfaceId, classId))
        return nullptr;
    return createObject(classId, interfaceId, outer);
}

// Does nothing for an entry whose object the manager did not create, so the variable of an
// external singleton keeps its value.
void ClassManager::releaseSingleton(const std::string& name, SingletonEntry& entry)
{
    if (!entry.object)
        return;
    QV_DEBUG << "unregisterSingleton: " << name << " ptr:" << static_cast<const void*>(entry.object);
    // The manager expects to hold the last reference: a result of 1 means someone else still holds
    // the object. The variable is cleared afterwards in either case, and it still points at the
    // object while its destructor runs.
    const int refCount = entry.object->release();
    CM_ASSERT(!refCount, "!refCnt") << "Singleton " << name << " released w/ refCnt: " << refCount;
    (void)refCount;
    entry.object = nullptr;
    *entry.pptr = nullptr;
}

void ClassManager::createSingleton(const std::string& name, SingletonEntry& entry)
{
    // An external variable belongs to its owner: never filled from here.
    if (entry.flags & SRFExternal)
        return;
    // Re-creation drops the old object and clears the variable first, so the variable reads null
    // while the new object is being built.
    if (entry.object) {
        QV_DEBUG << "Singleton: " << name << " already has a pointer, release";
        entry.object->release();
        entry.object = nullptr;
        *entry.pptr = nullptr;
    }
    // The manager keeps the object's root so that it can release it whatever
    // interface the variable publishes.
    auto* object = static_cast<IRefCounted*>(createObject(entry.classId, kIdRefCounted, nullptr));
    // The variable gets the view for the requested interface, which may be a different address
    // from the root. No reference is added here, so the manager's single release in
    // releaseSingleton is enough.
    void* view = object ? object->queryInterface(entry.interfaceId) : nullptr;
    // An object that refuses the interface is dropped, leaving object and variable both null, the
    // same state as when the class is unknown.
    if (object && !view) {
        object->release();
        object = nullptr;
    }
    entry.object = object;
    *entry.pptr = view;
#if QV_DIAGNOSTICS
    std::string className;
    if (!getClassName(entry.classId, className))
        className = formatString("Unknown ID %d", entry.classId);
    if (view)
        QV_DEBUG << "Singleton \"" << name << "\" was created using class: \"" << className << "\"";
    else
        QV_DEBUG << "Can't create singleton \"" << name << "\" using class \"" << className << "\"";
#endif
}

// The result says only whether the name is known. For an external singleton the class id is stored
// but createSingleton returns without touching the variable.
bool ClassManager::setSingletonClass(const std::string& name, int classId)
{
    const auto it = m_state->singletonMap.find(name);
    if (it == m_state->singletonMap.end())
        return false;
    it->second.classId = classId;
    if (m_state->singletonsInit)
        createSingleton(it->first, it->second);
    return true;
}

void ClassManager::registerSingleton(const SingletonInfo& info)
{
    CM_ASSERT(m_state->singletonMap.find(info.name) == m_state->singletonMap.end(),
              "m_singletonMap.find(reginfo.name) == m_singletonMap.end()")
        << "Singleton: " << info.name << " already registered.";
    CM_ASSERT(!m_state->singletonsInit || (m_state->singletonsInit && !(info.flags & SRFLateCreation)),
              "!m_singletonsInit || (m_singletonsInit && !(reginfo.flags & SRFLateCreation))")
        << "Cannot late create singleton. Singletons already inited";

    auto it = m_state->singletonMap.find(info.name);
    if (it != m_state->singletonMap.end()) {
        // A second registration replaces the first; an object the manager
        // made for the first goes with it.
        releaseSingleton(it->first, it->second);
    } else {
        it = m_state->singletonMap.emplace(info.name, SingletonEntry{}).first;
    }
    SingletonEntry& entry = it->second;
    // Without a variable the entry publishes through its own slot, so getSingleton can read
    // through pptr in both cases.
    entry.pptr = info.pptr ? info.pptr : &entry.ownSlot;
    entry.interfaceId = info.interfaceId;
    entry.classId = info.classId;
    entry.flags = info.flags;
    entry.holdsObject = info.holdsObject;
    entry.object = nullptr;
    if (!info.pptr)
        entry.ownSlot = nullptr;

#if QV_DIAGNOSTICS
    std::string className;
    if (!getClassName(info.classId, className))
        className = formatString("Unknown ID %d", info.classId);
    QV_DEBUG << "Singleton \"" << info.name << "\" in added (default class: \"" << className << "\")";
#endif
    // The class must be in the list by now; with an unknown class id the variable stays null.
    if (info.flags & SRFImmediateCreation) {
        createSingleton(it->first, entry);
        QV_DEBUG << "Singleton created (immediatecreation)";
    }
}

void ClassManager::unregisterSingleton(const std::string& name)
{
    const auto it = m_state->singletonMap.find(name);
    if (it == m_state->singletonMap.end())
        return;
    // The two creation flags make the mask 1 | 2 = 3. An external entry has flags 4, and 4 & 3 is
    // 0, so its missing object is normal and goes unreported; a late one gives 1 & 3 = 1 and is
    // logged.
    if (it->second.object) {
        releaseSingleton(it->first, it->second);
    } else if (it->second.flags & (SRFLateCreation | SRFImmediateCreation)) {
        QV_DEBUG << "Tried to unregister singleton " << name << " but ptr is NULL, already released or never created!";
    }
    m_state->singletonMap.erase(it);
}

void* ClassManager::getSingleton(const std::string& name)
{
    const auto it = m_state->singletonMap.find(name);
    if (it == m_state->singletonMap.end())
        return nullptr;
    // Reads through the variable on each call, so for an external singleton the caller sees what
    // its owner has stored there most recently.
    void* pointer = *it->second.pptr;
    CM_ASSERT(pointer, "*(iter->second.pptr)") << "Singleton " << name << " is NULL. Not created yet?";
    return pointer;
}

void* ClassManager::getSingletonInterface(const std::string& name, int interfaceId)
{
    const auto it = m_state->singletonMap.find(name);
    if (it == m_state->singletonMap.end())
        return nullptr;
    const SingletonEntry& entry = it->second;
    CM_ASSERT(*entry.pptr, "*(iter->second.pptr)") << "Singleton " << name << " is NULL. Not created yet?";
    // Asks the stored root and not the variable, which may hold a view of another interface that
    // cannot be cast back to IRefCounted.
    if (entry.object)
        return entry.object->queryInterface(interfaceId);
    // An external variable with interface id 0 holds plain data (a table),
    // not an object that could be asked, unless it says it holds one.
    if (!*entry.pptr || (entry.interfaceId == 0 && !entry.holdsObject))
        return nullptr;
    // The cast from void* adjusts nothing, so an external variable that gets here must hold the
    // object's IRefCounted address.
    return static_cast<IRefCounted*>(*entry.pptr)->queryInterface(interfaceId);
}

bool ClassManager::registerSimpleSingleton(const std::string& name, void* pointer)
{
    // emplace leaves an existing entry as it is; to change the pointer, unregister the name first.
    return m_state->simpleSingletons.emplace(name, pointer).second;
}

void ClassManager::unregisterSimpleSingleton(const std::string& name)
{
    m_state->simpleSingletons.erase(name);
}

void* ClassManager::getSimpleSingleton(const std::string& name)
{
    const auto it = m_state->simpleSingletons.find(name);
    // A name registered with a null pointer looks the same to the caller as an unknown name.
    return it == m_state->simpleSingletons.end() ? nullptr : it->second;
}

std::string ClassManager::listSingletons()
{
    std::string text = "\nSimple Singletons:\n------------------\n";
    for (const auto& entry : m_state->simpleSingletons)
        text += entry.first + "\n";
    text += "\nNormal Singletons:\n------------------\n";
    for (const auto& entry : m_state->singletonMap)
        text += entry.first + "\n";
    return text;
}

void ClassManager::findClasses(const std::string& text, std::vector<std::string>& out)
{
    for (const ClassEntry& entry : m_state->classInfoList) {
        // "Manager" matches "vosk.zum.EventManager" but "manager" does not; an empty text matches
        // every class.
        if (entry.className.find(text) != std::string::npos)
            out.push_back(entry.className);
    }
}

void ClassManager::createLateSingletons()
{
    // Creation follows name order, not registration order. Running this again re-creates the late
    // singletons, because createSingleton releases an object that already exists.
    for (auto& [name, entry] : m_state->singletonMap) {
        if (entry.flags & SRFLateCreation) {
            createSingleton(name, entry);
            QV_DEBUG << "Singleton " << name << " late created.";
        }
    }
    // Set after the loop, so a setSingletonClass call made while the singletons are being created
    // only records the new class.
    m_state->singletonsInit = true;
}

} // namespace core
