#pragma once
// EntryPoint ("EntryPoint"): a simple object that content places in the
// object tree of a vehicle or other controllable object to mark where a
// player may get in, with a radius. The object finds its owning controllable
// object when it is initialised and answers whether it may be used.

#include "Game/Objects/Base/SimpleObject.h"
#include "Game/Objects/Base/SimpleObjectTemplate.h"
#include "Scene/Object/IEntryPoint.h"

namespace world {

constexpr int kClassIdEntryPointTemplate = 38007;

class EntryPointTemplate : public SimpleObjectTemplate {
public:
    EntryPointTemplate();

    int getClassId() override;
    IObjectTemplate* castToClass(int classId) override;
    IObject* createObject() override;
    bool saveConsoleLines(std::ostream& stream) override;

    float m_entryRadius = 3.0f;

protected:
    ~EntryPointTemplate() override = default;
};

class EntryPoint : public SimpleObject, public IEntryPoint {
public:
    explicit EntryPoint(EntryPointTemplate* objectTemplate);

    int addRef() override { return SimpleObject::addRef(); }
    int getRefCount() override { return SimpleObject::getRefCount(); }
    int release() override { return SimpleObject::release(); }
    void* queryInterface(int interfaceId) override;

    void initialize() override;
    void update(float dt, int flags) override;

    bool isUsable() override;
    // The two queries with fixed answers.
    bool isEnterable() override { return true; }
    int getEntryKind() override { return 0; }
    IPlayerControlObject* getOwner() override { return m_owner; }

protected:
    ~EntryPoint() override = default;

    IPlayerControlObject* m_owner = nullptr;
};

} // namespace world
