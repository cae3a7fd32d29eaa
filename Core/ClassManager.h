#pragma once
// The class manager: creates engine objects by class id, by class-id string
// or as the default class of an interface; keeps the named singletons that
// modules declare and plain named objects (simple singletons).

#include "Core/IRefCounted.h"

#include <string>
#include <vector>

namespace core {

class IModule;

// Interface ids of the engine core.
constexpr int kIdModule = 40000;
constexpr int kIdModuleServer = 40003;
constexpr int kIdClassManager = 40004;

// Creates an object and returns it viewed as interfaceId (owning the first
// reference), or null. No class supports aggregation: a non-null outer gives
// null.
using ClassFactory = void* (*)(int interfaceId, IRefCounted* outer);

struct ClassInfo {
    int classId = 0;
    std::string className;
    ClassFactory factory = nullptr;
};

// Singleton flags.
constexpr int SRFLateCreation = 1;      // created by createLateSingletons
constexpr int SRFImmediateCreation = 2; // created at registration
constexpr int SRFExternal = 4;          // owned and filled by its owner; only published

struct SingletonInfo {
    std::string name;
    // The program-wide pointer variable the singleton is published through,
    // e.g. reinterpret_cast<void**>(&g_eventManager).
    void** pptr = nullptr;
    int interfaceId = 0;
    int classId = 0;
    int flags = 0;
    // The variable holds a reference-counted object that can be asked for
    // its interfaces, whatever the interface id above (which is 0 for
    // variables that hold plain tables).
    bool holdsObject = false;
};

// Finishes a factory: asks the new object (count 1) for the interface and
// releases it when it refuses.
void* queryNewObject(IRefCounted* object, int interfaceId);

// The factory of a class with a default constructor.
template <class T>
void* createInstance(int interfaceId, IRefCounted* outer)
{
    if (outer)
        return nullptr;
    return queryNewObject(new T(), interfaceId);
}

class ClassManager : public IRefCounted {
public:
    ClassManager();
    ClassManager(const ClassManager&) = delete;
    ClassManager& operator=(const ClassManager&) = delete;

    int addRef() override;
    int getRefCount() override;
    int release() override;
    void* queryInterface(int interfaceId) override;

    // Adds the module (taking a reference), its classes and its singletons.
    virtual void registerServer(IModule* module);
    // Removes the module's singletons and classes and releases the module;
    // returns what release returned (0 when the module was not registered).
    virtual int unregisterServer(IModule* module);

    virtual void setDefaultClass(int interfaceId, int classId);
    virtual bool getDefaultClass(int interfaceId, int& classId);
    // The first class registered with the id.
    virtual bool getClassName(int classId, std::string& name);
    // The first class whose name equals name ignoring case.
    virtual bool getClassId(const std::string& name, int& classId);

    virtual void* createObjectByName(const std::string& className, int interfaceId, IRefCounted* outer = nullptr);
    virtual void* createObject(int classId, int interfaceId, IRefCounted* outer = nullptr);
    virtual void* createDefaultObject(int interfaceId, IRefCounted* outer = nullptr);

    // Changes a singleton's class; once late singletons exist, re-creates it.
    virtual bool setSingletonClass(const std::string& name, int classId);
    virtual void registerSingleton(const SingletonInfo& info);
    virtual void unregisterSingleton(const std::string& name);
    // The pointer held by the singleton's variable; null when unknown or not
    // created yet.
    virtual void* getSingleton(const std::string& name);
    virtual void* getSingletonInterface(const std::string& name, int interfaceId);

    // The first registration of a name is kept; returns false for a later one.
    virtual bool registerSimpleSingleton(const std::string& name, void* pointer);
    virtual void unregisterSimpleSingleton(const std::string& name);
    virtual void* getSimpleSingleton(const std::string& name);

    virtual std::string listSingletons();
    // Appends every class name containing text (case-sensitive), in
    // registration order.
    virtual void findClasses(const std::string& text, std::vector<std::string>& out);
    virtual void createLateSingletons();

protected:
    virtual ~ClassManager();

private:
    struct ClassEntry;
    struct SingletonEntry;
    struct State;

    const ClassEntry* findClass(int classId) const;
    const ClassEntry* findClassNoCase(const std::string& name) const;
    void createSingleton(const std::string& name, SingletonEntry& entry);
    void releaseSingleton(const std::string& name, SingletonEntry& entry);

    int m_refCount = 1;
    State* m_state;
};

// The program's class manager, created by the application before anything
// else.
extern ClassManager* g_classManager;

} // namespace core
