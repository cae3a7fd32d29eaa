#pragma once
// The flag word of every world object, and the interface and extension ids
// that world objects answer or carry.

#include <cstdint>

namespace world {

enum ObjectFlags : std::uint32_t {
    OFIsDisabled = 0x1,
    OFIsVisible = 0x2,
    OFIsDynamic = 0x8,
    OFHasDynamicParent = 0x10,
    OFIsLocatedInObjectCache = 0x20,
    OFForcePreCache = 0x40,
    OFCastsDynamicShadow = 0x80,
    OFHasCollision = 0x100,
    OFIsActive = 0x200,
    OFIsInGrid = 0x400,
    OFHasUpdate = 0x800,
    OFHasVisualUpdate = 0x1000,
    OFHasFrameUpdate = 0x2000,
    OFIsNamed = 0x4000,
    OFHasRootTransformation = 0x8000,
    OFIsInTweakMode = 0x10000,
    OFIsSaveable = 0x20000,
    OFVisualBoundingRadiusIsDirty = 0x40000,
    OFTransformationIsDirty = 0x80000,
    OFBoundingRadiusHasChanged = 0x100000,
    OFTransformationHasChanged = 0x200000,
    OFHasExtensionUpdate = 0x400000,
    OFHasChildren = 0x800000,
    OFIsRoot = 0x1000000,
    OFInvTransformationIsDirty = 0x10000000,
    OFPhysicBoundingRadiusIsDirty = 0x20000000,
    OFVisualTransformationIsDirty = 0x40000000,
};

// The bits that only the object itself may set (through its dirty marking).
constexpr std::uint32_t kObjectDirtyFlags = 0x303C0000;

// Interface ids.
constexpr int kIdObject = 50040;
constexpr int kIdObjectExtension = 50043;
constexpr int kIdConsoleSaveable = 923378943;
constexpr int kIdObjectManager = 50010;
constexpr int kIdObjectTemplate = 50020;
constexpr int kIdTemplateComponent = 50379;
constexpr int kIdPlayerControlObject = 50373;
constexpr int kIdSoldier = 50391;
constexpr int kIdTickObject = 50025;

// Class ids.
constexpr int kClassIdObject = 50041;
constexpr int kClassIdObjectManager = 50012;
constexpr int kClassIdLightSourceObject = 50378;
constexpr int kClassIdSoldierTemplate = 38035;
constexpr int kClassIdPlayerControlTemplate = 50370;
constexpr int kClassIdParachuteTemplate = 50600;
constexpr int kClassIdLadderContainerTemplate = 40006;
constexpr int kClassIdSpringTemplate = 38017;
constexpr int kClassIdEngineTemplate = 38006;
constexpr int kClassIdOverheadCameraTemplate = 38028;
// Effect bundles, and the effect bundles a wheel carries.
constexpr int kClassIdEffectBundleTemplate = 38004;
constexpr int kClassIdWheelEffectBundleTemplate = 38020;

// Extension ids of an object.
enum ObjectExtensionId : int {
    kExtAICounterpart = 9990001,
    // A firearm's AI weapon information.
    kExtAIWeaponInformation = 9990040,
    kExtGeometry = 1227874558,
    kExtArmor = 50345,
    kExtCollision = 830002,
    kExtPhysicsNode = 50210,
    kExtResponse = 50220,
    kExtNetworkable = 1477861374,
    kExtTeamChange = 50446,
    kExtWeapon1 = 50432,
    kExtWeapon2 = 50408,
    kExtWeapon3 = 50424,
    kExtWeapon4 = 50412,
    kExtWeapon5 = 50416,
    kExtWeapon6 = 50420,
    kExtWeapon7 = 50428,
    kExtWeapon8 = 50436,
    kExtAbility = 50353,
    kExtScript = 50361,
    kExtRadio = 50357,
    kExtWindAffector = 19381221,
};

} // namespace world
