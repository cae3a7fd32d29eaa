#pragma once
// The shared body of every runtime weapon or projectile component: the
// per-object half a template component makes for each object of its
// template. It is an object extension (50043) whose class id is its family's
// runtime id, so the template files it on the object where the firearm or
// the projectile looks for it; it answers 1 and 50043 with the extension,
// and the common interface of its kind (50349 or 50501) and its family's
// runtime id with the family interface. It keeps a reference to the
// template component that made it and reads its settings from there on
// every use, so property commands reach existing objects at once.

#include "Game/Objects/Weapons/ProjectileComponents.h"
#include "Game/Objects/Weapons/WeaponRuntimeComponents.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/ObjectFlags.h"

namespace game {

template <class Common, int CommonId, class Family, int RuntimeId, class Template>
class ComponentRuntime : public core::RefCounted<world::IObjectExtension>, public Family {
    using Counted = core::RefCounted<world::IObjectExtension>;

public:
    static constexpr int kRuntimeId = RuntimeId;

    // One count for both faces.
    int addRef() override { return Counted::addRef(); }
    int getRefCount() override { return Counted::getRefCount(); }
    int release() override { return Counted::release(); }
    void* queryInterface(int interfaceId) override
    {
        if (interfaceId == 1 || interfaceId == world::kIdObjectExtension)
            return static_cast<world::IObjectExtension*>(this);
        if (interfaceId == CommonId)
            return static_cast<Common*>(static_cast<Family*>(this));
        if (interfaceId == RuntimeId)
            return static_cast<Family*>(this);
        return nullptr;
    }

    // The object files the component under this id.
    int getClassId() override { return RuntimeId; }
    // The object whose extension map holds the component.
    void setObject(world::IObject* object) override { m_owner = object; }
    // The object that uses the component (set when it is initialised).
    void start(world::IObject* object) override
    {
        m_holder = object;
        onHolderSet();
    }
    // The holder is being destroyed.
    void stop() override { onHolderDestroyed(); }
    bool needsUpdate() override { return false; }

    world::IObject* getOwner() const { return m_owner; }
    world::IObject* getHolder() const { return m_holder; }
    Template* getTemplate() const { return m_template; }

protected:
    explicit ComponentRuntime(Template* component) : m_template(component)
    {
        if (m_template)
            m_template->addRef();
    }
    ~ComponentRuntime() override
    {
        if (m_template)
            m_template->release();
    }
    ComponentRuntime(const ComponentRuntime&) = delete;
    ComponentRuntime& operator=(const ComponentRuntime&) = delete;

    virtual void onHolderSet() {}
    virtual void onHolderDestroyed() {}

    // Hands a new runtime component to the template's filing, which looks
    // for the extension face.
    static core::IRefCounted* asCreated(ComponentRuntime* runtime)
    {
        return static_cast<world::IObjectExtension*>(runtime);
    }

private:
    Template* m_template;
    world::IObject* m_owner = nullptr;
    world::IObject* m_holder = nullptr;
};

// A runtime weapon component of one family (Template: its template class).
template <class Family, int RuntimeId, class Template>
using WeaponComponentRuntime = ComponentRuntime<IWeaponComponent, kIdWeaponComponent, Family, RuntimeId, Template>;

// A runtime projectile component of one family.
template <class Family, int RuntimeId, class Template>
using ProjectileComponentRuntime =
    ComponentRuntime<IProjectileComponent, kIdProjectileComponent, Family, RuntimeId, Template>;

} // namespace game
