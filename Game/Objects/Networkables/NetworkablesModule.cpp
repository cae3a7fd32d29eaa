/*
 * Publishes the networkable classes to the class manager through a single constant table. Each row
 * ties a class id and a lookup string to an instance of one factory template, and registerClasses
 * copies the rows that have a factory into the manager's list. The factories create objects on
 * request, so the module itself holds no objects and its init and deinit have nothing to set up or
 * release.
 */
#include "Game/Objects/Networkables/NetworkablesModule.h"

#include "Game/Objects/Networkables/ControlPointNetworkable.h"
#include "Game/Objects/Networkables/DestroyableObjectNetworkable.h"
#include "Game/Objects/Networkables/DestroyableWindowsBundleNetworkable.h"
#include "Game/Objects/Networkables/EngineNetworkable.h"
#include "Game/Objects/Networkables/FreeCameraNetworkable.h"
#include "Game/Objects/Networkables/GenericProjectileNetworkable.h"
#include "Game/Objects/Networkables/ItemObjectNetworkable.h"
#include "Game/Objects/Networkables/KitObjectNetworkable.h"
#include "Game/Objects/Networkables/MechLegsNetworkable.h"
#include "Game/Objects/Networkables/OverheadCameraNetworkable.h"
#include "Game/Objects/Networkables/PlayerControlObjectNetworkable.h"
#include "Game/Objects/Networkables/RotationalBundleNetworkable.h"
#include "Game/Objects/Networkables/SimpleObjectNetworkable.h"
#include "Game/Objects/Networkables/SoldierNetworkable.h"
#include "Game/Objects/Networkables/SpringNetworkable.h"
#include "Game/Objects/Networkables/TargetObjectNetworkable.h"

#include <new>

namespace game {

namespace {

// One instance of this template exists per table row, so a new class needs only a row and a
// default constructor. The int argument is the interface wanted from the new object, not the class
// id.
template <class T>
void* createNetworkableOfClass(int interfaceId, core::IRefCounted* outer)
{
    // Creation as part of an outer object is refused before anything is allocated.
    if (outer)
        return nullptr;
    // The cast picks the NetworkableBase part of the object, so queryNewObject gets the same
    // pointer type for every class. With the nothrow form a failed allocation yields a null
    // pointer here and not an exception.
    return core::queryNewObject(static_cast<NetworkableBase*>(new (std::nothrow) T()), interfaceId);
}

} // namespace

// Rows in registration order. A class not built yet has no factory and is
// not registered; its row keeps its place for when it is.
const NetworkableClassRow kNetworkableClassRows[kNetworkableClassCount] = {
    {39000, "vosk.qv7.Networkable.SimpleObject", "SimpleObjectNetworkable",
     &createNetworkableOfClass<SimpleObjectNetworkable>},
    {39001, "vosk.qv7.Networkable.RotationalBundle", "RotationalBundleNetworkable",
     &createNetworkableOfClass<RotationalBundleNetworkable>},
    {39002, "vosk.qv7.Networkable.FreeCamera", "FreeCameraNetworkable",
     &createNetworkableOfClass<FreeCameraNetworkable>},
    {39025, "vosk.qv7.Networkable.OverheadCamera", "OverheadCameraNetworkable",
     &createNetworkableOfClass<OverheadCameraNetworkable>},
    {39004, "vosk.qv7.Networkable.Spring", "SpringNetworkable",
     &createNetworkableOfClass<SpringNetworkable>},
    {39005, "vosk.qv7.Networkable.Item", "ItemObjectNetworkable", &createNetworkableOfClass<ItemObjectNetworkable>},
    {39030, "vosk.qv7.Networkable.DestroyableObject", "DestroyableObjectNetworkable",
     &createNetworkableOfClass<DestroyableObjectNetworkable>},
    {39031, "vosk.qv7.Networkable.DestroyableWindowsBundle", "DestroyableWindowsBundleNetworkable",
     &createNetworkableOfClass<DestroyableWindowsBundleNetworkable>},
    {39003, "vosk.qv7.Networkable.Soldier", "SoldierNetworkable",
     &createNetworkableOfClass<SoldierNetworkable>},
    // Two dots after the first word: the name this class is found by.
    {39007, "vosk..qv7.Networkable.PlayerControlObject", "PlayerControlObjectNetworkable",
     &createNetworkableOfClass<PlayerControlObjectNetworkable>},
    {39006, "vosk.qv7.Networkable.Kit", "KitObjectNetworkable", &createNetworkableOfClass<KitObjectNetworkable>},
    {39021, "vosk.qv7.Networkable.GenericProjectile", "GenericProjectileNetworkable",
     &createNetworkableOfClass<GenericProjectileNetworkable>},
    {39010, "vosk.qv7.Networkable.ControlPoint", "ControlPointNetworkable",
     &createNetworkableOfClass<ControlPointNetworkable>},
    {39011, "vosk.qv7.Networkable.Engine", "EngineNetworkable", &createNetworkableOfClass<EngineNetworkable>},
    {39018, "vosk.qv7.Networkable.TargetObject", "TargetObjectNetworkable",
     &createNetworkableOfClass<TargetObjectNetworkable>},
    {39026, "vosk.qv7.Networkable.MechLegs", "MechLegsNetworkable",
     &createNetworkableOfClass<MechLegsNetworkable>},
};

NetworkablesModule::NetworkablesModule() = default;
NetworkablesModule::~NetworkablesModule() = default;

void* NetworkablesModule::queryInterface(int interfaceId)
{
    // The three ids share one pointer, cast to IModule first because the result is a void pointer:
    // the caller must get the address of the interface, not of some other base. An unknown id
    // gives null.
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
        interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

void NetworkablesModule::registerClasses(std::vector<core::ClassInfo>& classes)
{
    // Entries are appended, so whatever the list already holds stays, and table order becomes
    // registration order. Should the table have fewer rows than kNetworkableClassCount, the rest
    // are zero-filled and the factory test passes over them. The descriptor name is not handed on.
    for (const NetworkableClassRow& row : kNetworkableClassRows)
        if (row.factory)
            classes.push_back({row.classId, row.className, row.factory});
}

// The list is left untouched: the module offers classes only.
void NetworkablesModule::registerSingletons(std::vector<core::SingletonInfo>&) {}

bool NetworkablesModule::init()
{
    // There is nothing to prepare, since the table is constant data, so this cannot fail.
    return true;
}

bool NetworkablesModule::deinit()
{
    return true;
}

} // namespace game
