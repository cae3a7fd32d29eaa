/*
 * Decides which objects a spatial query or tree walk accepts. The tests combine the shared flag
 * check with a condition of their own, such as a root to leave out or an interface to answer. The
 * vehicle filters first run the root and soldier test they inherit, then ask for the player
 * control interface.
 */
#include "Scene/Object/ObjectFilters.h"

#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/ObjectUtils.h"

namespace world {

namespace {

constexpr int kClassIdSimpleObjectTemplate = 38014;
constexpr std::uint32_t kMaterialFlagWaterPhysics = 0x2;

} // namespace

// Every bit in m_flags must be set, so 0 accepts any object but null. A true result lets the
// callers use the pointer.
bool ObjectFilter::testFlags(IObject* object) const
{
    return object && (object->getFlags() & m_flags) == m_flags;
}

bool ObjectFilter::test(IObject* object)
{
    return testFlags(object);
}

bool ObjectFlagMaskFilter::test(IObject* object)
{
    return testFlags(object) && !(object->getFlags() & m_excluded);
}

bool ExcludeRootFilter::test(IObject* object)
{
    return testFlags(object) && getRoot(object) != m_root;
}

bool ExcludeObjectFilter::test(IObject* object)
{
    return testFlags(object) && object != m_object;
}

bool InterfaceFilter::test(IObject* object)
{
    return testFlags(object) && object->queryInterface(m_interface) != nullptr;
}

bool NotInterfaceFilter::test(IObject* object)
{
    return testFlags(object) && object->queryInterface(m_interface) == nullptr;
}

bool ExcludeTreeFilter::test(IObject* object)
{
    if (!object)
        return false;
    if (m_excludeSoldiers && isSoldier(object))
        return false;
    if (object == m_object || getRoot(object) == m_object)
        return false;
    // Simple objects with the water physics material flag are rejected whatever the constructor
    // was given.
    IObjectTemplate* t = object->getTemplate();
    if (t && t->getClassId() == kClassIdSimpleObjectTemplate && (t->getMaterialFlags() & kMaterialFlagWaterPhysics))
        return false;
    return testFlags(object);
}

bool ExcludeRootSoldierFilter::test(IObject* object)
{
    if (!testFlags(object) || getRoot(object) == m_root)
        return false;
    return !(m_excludeSoldiers && isSoldier(object));
}

bool ExcludeRootVehicleFilter::test(IObject* object)
{
    if (!ExcludeRootSoldierFilter::test(object))
        return false;
    // The root is asked, not the object, so a vehicle's parts pass too. RootVehicleFilter accepts
    // the root alone.
    IObject* root = getRoot(object);
    return root && root->queryInterface(kIdPlayerControlObject) != nullptr;
}

// Must never refuse a root whose objects test could accept, or a query would lose them.
bool ExcludeRootVehicleFilter::mayAcceptTreeOf(IObject* root)
{
    return ExcludeRootSoldierFilter::mayAcceptTreeOf(root) && root &&
           root->queryInterface(kIdPlayerControlObject) != nullptr;
}

bool RootVehicleFilter::test(IObject* object)
{
    return ExcludeRootSoldierFilter::test(object) && object->queryInterface(kIdPlayerControlObject) != nullptr &&
           getRoot(object) == object;
}

} // namespace world
