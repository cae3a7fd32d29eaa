/*
 * Makes the game's object templates and weapon components known to the engine: class records for
 * building them, type names for scripts, console commands and script constants. Two static tables
 * hold the class records and the type names, and the module copies them out in registerClasses and
 * init. The console commands take another path: runWorldTemplateRegistrations gathers them once in
 * a shared list, which init hands to the console and deinit takes back. The class id ties the two
 * tables together, so a new template kind that scripts are to create needs an entry in both.
 */
#include "Game/Objects/Game/WorldTemplateModule.h"

#include "Core/ClassManager.h"
#include "Game/Common/UnlockBranch.h"
#include "Game/Objects/Game/AnimatedBundleTemplate.h"
#include "Game/Objects/Game/AmbientEffectArea.h"
#include "Game/Objects/Game/AntennaObjectTemplate.h"
#include "Game/Objects/Game/AreaObject.h"
#include "Game/Objects/Game/DestroyableObject.h"
#include "Game/Objects/Game/DestroyableWindow.h"
#include "Game/Objects/Game/DestroyableWindowsBundle.h"
#include "Game/Objects/Game/IObjectSpawner.h"
#include "Game/Objects/Game/IRemoteControlledTemplate.h"
#include "Game/Objects/Game/ItemContainerTemplate.h"
#include "Game/Objects/Game/ItemTemplate.h"
#include "Game/Objects/Game/KitPartTemplate.h"
#include "Game/Objects/Game/KitTemplate.h"
#include "Game/Objects/Game/Ladder.h"
#include "Game/Objects/Game/LadderContainer.h"
#include "Game/Objects/Game/Obstacle.h"
#include "Game/Objects/Game/ParachuteTemplate.h"
#include "Game/Objects/Game/PlayerControlObjectTemplate.h"
#include "Game/Objects/Game/RemoteControlledObjectTemplate.h"
#include "Game/Objects/Game/Soldier.h"
#include "Game/Objects/Game/SoldierPhysicsServices.h"
#include "Game/Objects/Game/SoldierTemplate.h"
#include "Game/Objects/Game/SupplyDepotTemplate.h"
#include "Game/Objects/Game/SupplyObjectTemplate.h"
#include "Game/Objects/Game/TargetObjectTemplate.h"
#include "Game/Objects/Game/UAVVehicle.h"
#include "Game/Objects/Game/TemplateEnumerations.h"
#include "Game/Objects/Game/Trigger.h"
#include "Game/Objects/Weapons/AmmoComponents.h"
#include "Game/Objects/Weapons/DeviationComponents.h"
#include "Game/Objects/Weapons/FireComponents.h"
#include "Game/Objects/Weapons/GenericFireArmTemplate.h"
#include "Game/Objects/Weapons/GenericProjectileTemplate.h"
#include "Game/Objects/Weapons/GunSwayComponent.h"
#include "Game/Objects/Weapons/ProjectileCollisionComponents.h"
#include "Game/Objects/Weapons/ProjectileDetonationComponents.h"
#include "Game/Objects/Weapons/ProjectileGuidanceComponents.h"
#include "Game/Objects/Weapons/ProjectileImpactComponents.h"
#include "Game/Objects/Weapons/RecoilComponents.h"
#include "Game/Objects/Weapons/TargetComponents.h"
#include "Game/Objects/Weapons/WeaponAnimationComponents.h"
#include "Game/Objects/Weapons/WeaponCommands.h"
#include "Game/Objects/Weapons/WeaponSoundComponents.h"
#include "Game/Objects/Weapons/ZoomComponents.h"
#include "IO/Console/ConsoleMethod.h"
#include "IO/Console/IConsole.h"
#include "IO/Console/ConsoleObjects.h"
#include "Scene/Object/IObjectTemplateManager.h"

namespace game {

namespace {

// Set by the first run of runWorldTemplateRegistrations and not cleared by deinit, so a module
// that is stopped and started again does not fill the command list twice.
bool g_worldTemplateRegistrationsDone = false;

// The game's template kinds: class record and type name. Classes keep the
// order of the class table and type names the order of the type table; each
// kind takes its place in both as it is built.
struct WorldTemplateKind {
    // Has to agree with the id the template itself reports. For the UAV vehicle both are
    // kClassIdUAVVehicleTemplate, 40018, which UAVVehicleTemplate::getClassId returns and
    // castToClass compares against.
    int classId;
    // Points at a string literal, which lives as long as the program, so the record can be copied
    // without copying the text.
    const char* className;
    // Only the address of the function is stored. Registering the table therefore builds no
    // template; an instance comes into being when the factory is called.
    core::ClassFactory factory;
};
// Entries go out in exactly this order, so a new kind belongs at its place in the class order and
// not simply at the end. Most kinds use the general core::createInstance; the player control
// object, the parachute and the ladder container name a createInstance of their own, and swapping
// in the general one would bypass it. The TemplateComponent entries have a class record here but
// no entry in the type name table below.
const WorldTemplateKind kWorldTemplateClasses[] = {
    {kClassIdItemTemplate, "vosk.zum.world.ObjectTemplate.Item", &core::createInstance<ItemTemplate>},
    {kClassIdItemContainerTemplate, "vosk.zum.world.ObjectTemplate.ItemContainer",
     &core::createInstance<ItemContainerTemplate>},
    {kClassIdDestroyableWindowsBundleTemplate, "vosk.zum.world.ObjectTemplate.DestroyableWindowsBundle",
     &core::createInstance<DestroyableWindowsBundleTemplate>},
    {kClassIdDestroyableWindowTemplate, "vosk.zum.world.ObjectTemplate.DestroyableWindow",
     &core::createInstance<DestroyableWindowTemplate>},
    {kClassIdDestroyableObjectTemplate, "vosk.zum.world.ObjectTemplate.DestroyableObject",
     &core::createInstance<DestroyableObjectTemplate>},
    {kClassIdKit, "vosk.zum.world.ObjectTemplate.Kit", &core::createInstance<KitTemplate>},
    {kClassIdAntennaObjectTemplate, "vosk.zum.world.ObjectTemplate.AntennaObject",
     &core::createInstance<AntennaObjectTemplate>},
    {kClassIdAnimatedBundleTemplate, "vosk.zum.world.ObjectTemplate.AnimatedBundle",
     &core::createInstance<AnimatedBundleTemplate>},
    {kClassIdSoldierTemplate, "vosk.zum.world.ObjectTemplate.Soldier", &core::createInstance<SoldierTemplate>},
    {kClassIdGenericFireArmTemplate, "vosk.zum.world.ObjectTemplate.GenericFireArm",
     &core::createInstance<GenericFireArmTemplate>},
    {kClassIdPlayerControlObjectTemplate, "vosk.zum.world.ObjectTemplate.PlayerControlObject",
     &PlayerControlObjectTemplate::createInstance},
    {kClassIdParachuteTemplate, "vosk.zum.world.ObjectTemplate.Parachute", &ParachuteTemplate::createInstance},
    {kClassIdKitPartTemplate, "vosk.zum.world.ObjectTemplate.KitPart", &core::createInstance<KitPartTemplate>},
    {kClassIdSupplyDepotTemplate, "vosk.zum.world.ObjectTemplate.SupplyDepot",
     &core::createInstance<SupplyDepotTemplate>},
    {kClassIdSupplyObjectTemplate, "vosk.zum.world.ObjectTemplate.SupplyObject",
     &core::createInstance<SupplyObjectTemplate>},
    {kClassIdObstacleTemplate, "vosk.zum.world.ObjectTemplate.Obstacle", &core::createInstance<ObstacleTemplate>},
    {kClassIdAreaObjectTemplate, "vosk.zum.world.ObjectTemplate.AreaObject",
     &core::createInstance<AreaObjectTemplate>},
    {kClassIdTargetObjectTemplate, "vosk.zum.world.ObjectTemplate.TargetObject",
     &core::createInstance<TargetObjectTemplate>},
    {kClassIdLadderTemplate, "vosk.zum.world.ObjectTemplate.Ladder", &core::createInstance<LadderTemplate>},
    {kClassIdLadderContainerTemplate, "vosk.zum.world.ObjectTemplate.LadderContainer",
     &LadderContainerTemplate::createInstance},
    {kClassIdRemoteControlledTemplate, "vosk.zum.world.ObjectTemplate.RemoteControlledObject",
     &core::createInstance<RemoteControlledObjectTemplate>},
    {kClassIdTurnableRemoteControlledTemplate, "vosk.zum.world.ObjectTemplate.TurnableRemoteControlledObject",
     &core::createInstance<TurnableRemoteControlledObjectTemplate>},
    {kClassIdTriggerTemplate, "vosk.zum.world.ObjectTemplate.Trigger", &core::createInstance<TriggerTemplate>},
    {kClassIdAmbientEffectAreaTemplate, "vosk.zum.world.ObjectTemplate.AmbientEffectArea",
     &core::createInstance<AmbientEffectAreaTemplate>},
    {kClassIdUAVVehicleTemplate, "vosk.zum.world.ObjectTemplate.UAVVehicle", &core::createInstance<UAVVehicleTemplate>},
    {kClassIdSingleFireComp, "vosk.zum.world.TemplateComponent.SingleFireComp",
     &core::createInstance<SingleFireComp>},
    {kClassIdMultiFireComp, "vosk.zum.world.TemplateComponent.MultiFireComp", &core::createInstance<MultiFireComp>},
    {kClassIdDefaultAmmoComp, "vosk.zum.world.TemplateComponent.DefaultAmmoComp",
     &core::createInstance<DefaultAmmoComp>},
    {kClassIdReplenishingAmmoComp, "vosk.zum.world.TemplateComponent.ReplenishingAmmoComp",
     &core::createInstance<ReplenishingAmmoComp>},
    {kClassIdCamouflageAmmoComp, "vosk.zum.world.TemplateComponent.CamouflageAmmoComp",
     &core::createInstance<CamouflageAmmoComp>},
    {kClassIdActiveDefenseAmmoComp, "vosk.zum.world.TemplateComponent.ActiveDefenseAmmoComp",
     &core::createInstance<ActiveDefenseAmmoComp>},
    {kClassIdPulseMeterAmmoComp, "vosk.zum.world.TemplateComponent.PulseMeterAmmoComp",
     &core::createInstance<PulseMeterAmmoComp>},
    {kClassIdDefaultZoomComp, "vosk.zum.world.TemplateComponent.DefaultZoomComp",
     &core::createInstance<DefaultZoomComp>},
    {kClassIdToggleCameraComp, "vosk.zum.world.TemplateComponent.ToggleCameraComp",
     &core::createInstance<ToggleCameraComp>},
    {kClassIdDefaultSoundComp, "vosk.zum.world.TemplateComponent.DefaultSoundComp",
     &core::createInstance<DefaultSoundComp>},
    {kClassIdCountdownSoundComp, "vosk.zum.world.TemplateComponent.CountdownSoundComp",
     &core::createInstance<CountdownSoundComp>},
    {kClassIdSoldierBasedRecoilComp, "vosk.zum.world.TemplateComponent.SoldierBasedRecoilComp",
     &core::createInstance<SoldierBasedRecoilComp>},
    {kClassIdWeaponBasedRecoilComp, "vosk.zum.world.TemplateComponent.WeaponBasedRecoilComp",
     &core::createInstance<WeaponBasedRecoilComp>},
    {kClassIdSoldierDeviationComp, "vosk.zum.world.TemplateComponent.SoldierDeviationComp",
     &core::createInstance<SoldierDeviationComp>},
    {kClassIdSimpleDeviationComp, "vosk.zum.world.TemplateComponent.SimpleDeviationComp",
     &core::createInstance<SimpleDeviationComp>},
    {kClassIdTargetDeviationComp, "vosk.zum.world.TemplateComponent.TargetDeviationComp",
     &core::createInstance<TargetDeviationComp>},
    {kClassIdDefaultGunSwayComp, "vosk.zum.world.TemplateComponent.DefaultGunSwayComp",
     &core::createInstance<DefaultGunSwayComp>},
    {kClassIdDefaultAnimationComp, "vosk.zum.world.TemplateComponent.DefaultAnimationComp",
     &core::createInstance<DefaultAnimationComp>},
    {kClassIdThrownAnimationComp, "vosk.zum.world.TemplateComponent.ThrownAnimationComp",
     &core::createInstance<ThrownAnimationComp>},
    {kClassIdMultiFireArmTargetComp, "vosk.zum.world.TemplateComponent.MultiFireArmTargetComp",
     &core::createInstance<MultiFireArmTargetComp>},
    {kClassIdLPTargetComp, "vosk.zum.world.TemplateComponent.LPTargetComp", &core::createInstance<LPTargetComp>},
    {kClassIdSimpleTargetComp, "vosk.zum.world.TemplateComponent.SimpleTargetComp",
     &core::createInstance<SimpleTargetComp>},
    {kClassIdParentTargetComp, "vosk.zum.world.TemplateComponent.ParentTargetComp",
     &core::createInstance<ParentTargetComp>},
    {kClassIdLPFireComp, "vosk.zum.world.TemplateComponent.LPFireComp", &core::createInstance<LPFireComp>},
    {kClassIdSpawnObjectFireComp, "vosk.zum.world.TemplateComponent.SpawnObjectFireComp",
     &core::createInstance<SpawnObjectFireComp>},
    {kClassIdThrownFireComp, "vosk.zum.world.TemplateComponent.ThrownFireComp",
     &core::createInstance<ThrownFireComp>},
    {kClassIdThrownSpawnPointComp, "vosk.zum.world.TemplateComponent.ThrownSpawnPointComp",
     &core::createInstance<ThrownSpawnPointComp>},
    {kClassIdExplosivesFireComp, "vosk.zum.world.TemplateComponent.ExplosivesFireComp",
     &core::createInstance<ExplosivesFireComp>},
    {kClassIdGenericProjectileTemplate, "vosk.zum.world.ObjectTemplate.GenericProjectile",
     &core::createInstance<GenericProjectileTemplate>},
    {kClassIdDefaultCollisionComp, "vosk.zum.world.TemplateComponent.DefaultCollisionComp",
     &core::createInstance<DefaultCollisionComp>},
    {kClassIdReplenishCollisionComp, "vosk.zum.world.TemplateComponent.ReplenishCollisionComp",
     &core::createInstance<ReplenishCollisionComp>},
    {kClassIdResurrectCollisionComp, "vosk.zum.world.TemplateComponent.ResurrectCollisionComp",
     &core::createInstance<ResurrectCollisionComp>},
    {kClassIdStickyCollisionComp, "vosk.zum.world.TemplateComponent.StickyCollisionComp",
     &core::createInstance<StickyCollisionComp>},
    {kClassIdDefaultDetonationComp, "vosk.zum.world.TemplateComponent.DefaultDetonationComp",
     &core::createInstance<DefaultDetonationComp>},
    {kClassIdReplenishDetonationComp, "vosk.zum.world.TemplateComponent.ReplenishDetonationComp",
     &core::createInstance<ReplenishDetonationComp>},
    {kClassIdDefaultProjSoundComp, "vosk.zum.world.TemplateComponent.DefaultProjSoundComp",
     &core::createInstance<DefaultProjSoundComp>},
    {kClassIdDefaultPenetrateComp, "vosk.zum.world.TemplateComponent.DefaultPenetrateComp",
     &core::createInstance<DefaultPenetrateComp>},
    {kClassIdDefaultRicochetComp, "vosk.zum.world.TemplateComponent.DefaultRicochetComp",
     &core::createInstance<DefaultRicochetComp>},
    {kClassIdSeekClosestTargetComp, "vosk.zum.world.TemplateComponent.SeekClosestTargetComp",
     &core::createInstance<SeekClosestTargetComp>},
    {kClassIdFixedTargetComp, "vosk.zum.world.TemplateComponent.FixedTargetComp",
     &core::createInstance<FixedTargetComp>},
    {kClassIdDefaultFollowComp, "vosk.zum.world.TemplateComponent.DefaultFollowComp",
     &core::createInstance<DefaultFollowComp>},
    {kClassIdPreDestinedFollowComp, "vosk.zum.world.TemplateComponent.PreDestinedFollowComp",
     &core::createInstance<PreDestinedFollowComp>},
};
// Pairs a class id with the short name scripts use for it. It is kept apart from WorldTemplateKind
// because the two tables differ in order and in content: the weapon components appear only in the
// class table, while Flag and FlagBase appear only among the names.
struct WorldTemplateTypeName {
    // Some rows give the id as a plain number where a constant exists, so changing such a constant
    // means changing the row as well. The ladder row's 40000, for example, is
    // kClassIdLadderTemplate, and the trigger row's 40005 is kClassIdTriggerTemplate; if they
    // drift apart, the name leads to an id without the matching class record.
    int classId;
    // The bare type name, without the prefix the class record carries: "Trigger" here stands
    // beside a class name ending in "ObjectTemplate.Trigger".
    const char* typeName;
};
// Every type name of the game's templates, in registration order. A name
// whose class is not registered (flags, flag bases and the objective
// templates have none) is known to ObjectTemplate.create, which then fails
// as for any class that cannot be created.
const WorldTemplateTypeName kWorldTemplateTypeNames[] = {
    {kClassIdAntennaObjectTemplate, "AntennaObject"},
    {kClassIdAnimatedBundleTemplate, "AnimatedBundle"},
    {kClassIdItemTemplate, "Item"},
    {kClassIdItemContainerTemplate, "ItemContainer"},
    {kClassIdDestroyableObjectTemplate, "DestroyableObject"},
    {kClassIdDestroyableWindowsBundleTemplate, "DestroyableWindowsBundle"},
    {kClassIdDestroyableWindowTemplate, "DestroyableWindow"},
    {kClassIdKit, "Kit"},
    {kClassIdSoldierTemplate, "Soldier"},
    {kClassIdGenericFireArmTemplate, "GenericFireArm"},
    {kClassIdGenericProjectileTemplate, "GenericProjectile"},
    {38042, "Flag"},
    {38050, "FlagBase"},
    {kClassIdObjectSpawnerTemplate, "ObjectSpawner"},
    {kClassIdPlayerControlObjectTemplate, "PlayerControlObject"},
    {kClassIdParachuteTemplate, "Parachute"},
    {kClassIdKitPartTemplate, "KitPart"},
    {38052, "SupplyDepot"},
    {40007, "SupplyObject"},
    {38053, "ControlPoint"},
    {38063, "Obstacle"},
    {38067, "AreaObject"},
    {38070, "DestroyTargetObjectiveTemplate"},
    {38072, "ANDCompositeObjectiveTemplate"},
    {38075, "TimerObjectiveTemplate"},
    {kClassIdTargetObjectTemplate, "TargetObject"},
    {40000, "Ladder"},
    {40006, "LadderContainer"},
    {kClassIdRemoteControlledTemplate, "RemoteControlledObject"},
    {kClassIdTurnableRemoteControlledTemplate, "TurnableRemoteControlledObject"},
    {40005, "Trigger"},
    {40004, "AmbientEffectArea"},
    {kClassIdUAVVehicleTemplate, "UAVVehicle"},
};

// The integer constants content scripts use, in definition order.
const struct {
    const char* name;
    // The four c_CG values are separate bits, so a script can combine them by adding:
    // c_CGStaticObjects and c_CGProjectiles give 2 + 8 = 10. A further constant of this group
    // would have to take the next free bit, 16, to keep the sums unambiguous.
    int value;
} kWorldTemplateConstants[] = {
    {"c_True", 1},         {"c_False", 0},   {"c_CGLandscape", 1},
    {"c_CGStaticObjects", 2}, {"c_CGLadders", 4}, {"c_CGProjectiles", 8},
};

} // namespace

// Gives every caller the same list by reference. What runWorldTemplateRegistrations appends is
// therefore what init registers, and deinit passes the very same list when it unregisters.
io::ConsoleMethodList& worldTemplateCommandList()
{
    // A static inside the function is built on the first call. Code that runs during static
    // initialisation in another source file can thus use the list without depending on the order
    // in which the files are initialised.
    static io::ConsoleMethodList list;
    return list;
}

// Fills the shared command list and registers the tweak variables. Neither init nor
// registerClasses calls this; init passes the list on in whatever state it finds it.
void runWorldTemplateRegistrations()
{
    // The add functions append to a list that outlives the call, so a second run would enter each
    // command twice.
    if (g_worldTemplateRegistrationsDone)
        return;
    // Raised before the work starts, so a call that came back here from one of the functions below
    // would return at once instead of starting over.
    g_worldTemplateRegistrationsDone = true;
    // Object (the object spawner's commands) and Renderer come first; the
    // template commands under ObjectTemplate start with the soldier's.
    addObjectSpawnerCommands(worldTemplateCommandList());
    addSoldierTemplateCommands(worldTemplateCommandList());
    addItemTemplateCommands(worldTemplateCommandList());
    addWeaponTemplateCommands(worldTemplateCommandList());
    addPlayerControlObjectTemplateCommands(worldTemplateCommandList());
    addPlayerControlObjectTemplateReaders(worldTemplateCommandList());
    addGameTemplateCommands(worldTemplateCommandList());
    addAreaObjectTemplateCommands(worldTemplateCommandList());
    // The three tweak variable calls take no list. What they register is outside the command list,
    // and the unregisterMethods call in deinit does not cover it.
    registerSoldierTweakVariables();
    registerWeaponTweakVariables();
    registerLadderTweakVariables();
}

WorldTemplateModule::WorldTemplateModule() = default;
WorldTemplateModule::~WorldTemplateModule() = default;

// Answers the three ids of the module's own interfaces with one and the same pointer, and null for
// any other id. Nothing here adds a reference for the caller.
void* WorldTemplateModule::queryInterface(int interfaceId)
{
    // The cast to IModule comes before the conversion to void*, because a void* carries no type:
    // the caller has to turn it back into exactly the type it was made from. Returning plain this
    // could give a different address if the class had several bases.
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
        interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

// Appends to the caller's vector without clearing it, so records already there stay in front. The
// ids are not checked against those records or against each other; keeping them distinct is up to
// the table.
void WorldTemplateModule::registerClasses(std::vector<core::ClassInfo>& classes)
{
    for (const WorldTemplateKind& kind : kWorldTemplateClasses)
        classes.push_back({kind.classId, kind.className, kind.factory});
}

// The module offers no singletons, so the caller's vector is left as it was.
void WorldTemplateModule::registerSingletons(std::vector<core::SingletonInfo>&) {}

// Publishes everything but the class records, which registerClasses hands out separately. The
// console objects and the template manager may each be absent; their part is then skipped and the
// result is still true, so success does not prove that commands or type names were registered.
bool WorldTemplateModule::init()
{
    registerTemplateEnumerationTypes();
    registerUnlockBranchConsoleType();
    if (io::g_consoleObjects)
        io::g_consoleObjects->registerMethods(worldTemplateCommandList());
    // Type names are registered for all rows, including those without a class record in this
    // module. The test for the manager guards the whole loop; without a manager no name is
    // registered, and nothing here tries again later.
    if (world::g_objectTemplateManager)
        for (const WorldTemplateTypeName& type : kWorldTemplateTypeNames)
            world::g_objectTemplateManager->registerTemplateType(type.classId, type.typeName);
    // The element type of the constant table has no name, so the loop has to use auto. Unlike the
    // commands and type names, the constants go through a free function and need no manager
    // pointer to be tested here.
    for (const auto& constant : kWorldTemplateConstants)
        io::registerConsoleConstant(constant.name, constant.value);
    registerSoldierPhysicsServices();
    return true;
}

// Withdraws the soldier physics services first and the console methods second, the reverse of
// their order in init. The type names, script constants and console types registered by init are
// not withdrawn here.
bool WorldTemplateModule::deinit()
{
    unregisterSoldierPhysicsServices();
    // The pointer is tested anew, since the console objects may have come or gone since init. The
    // list has to be the one init passed, which the shared function guarantees.
    if (io::g_consoleObjects)
        io::g_consoleObjects->unregisterMethods(worldTemplateCommandList());
    return true;
}

} // namespace game
