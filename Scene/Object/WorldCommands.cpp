// The console commands through which scripts and the operator address the
// world directly: the wind manager (WindManager.*), the object manager
// (ObjectManager.*) and the world objects (Object.*). Object.create makes an
// object and the active object; the Object.* properties read and change the
// active object.

#include "Core/DebugMessage.h"
#include "Core/Math/Matrix.h"
#include "IO/Console/ConsoleBinding.h"
#include "Scene/Object/ConsoleFlagProperty.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/IWindManager.h"
#include "Scene/Object/ObjectConsoleSettings.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/WorldCommandLists.h"
#include "Scene/Object/WorldConsoleValues.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace world {

// Null until the manager is published, which is why the commands are bound to an accessor function
// and not to the pointer's value at registration.
IWindManager* g_windManager = nullptr;

namespace {

// Object events a script can send.
constexpr int kEventForceStart = 64;
constexpr int kEventForceStop = 65;

IWindManager* windManager()
{
    // Handed to the builder as a function: the commands are registered before the modules' init,
    // when the pointer cannot yet be captured.
    return g_windManager;
}

IObjectManager* objectManager()
{
    return g_objectManager;
}

bool hasObjectManager()
{
    return g_objectManager != nullptr;
}

IObject* activeObject()
{
    // The common source of the object commands and flag helpers below. A missing manager and a
    // missing active object both come out as null, so callers need one check only.
    return g_objectManager ? g_objectManager->getActiveObject() : nullptr;
}

bool hasActiveObject()
{
    return activeObject() != nullptr;
}

ILightSourceSettings* activeLight()
{
    IObject* o = activeObject();
    // Compares the class id exactly before the cast, so an object that merely implements the
    // settings interface under another class id does not get the light commands.
    if (!o || o->getClassId() != kClassIdLightSourceObject)
        return nullptr;
    return dynamic_cast<ILightSourceSettings*>(o);
}

// Glow belongs to simple objects (and the classes derived from them); on
// other objects the glow commands are not active.
IObjectGlow* activeGlow()
{
    // A dynamic_cast of a null pointer yields null, so having no active object needs no check of
    // its own.
    return dynamic_cast<IObjectGlow*>(activeObject());
}

// --- the object manager ----------------------------------------------------------------

void printNetStats()
{
    if (!g_objectManager)
        return;
    const std::string text = g_objectManager->printNetStatsForAllTypeOfObjects();
    if (!text.empty())
        QV_LOG << "Network ids of the networked objects:" << text;
}

// --- the active object -------------------------------------------------------------------

// Effect bundle templates make no objects in this program; the command is
// never active here.
bool activeIsEffectBundle()
{
    IObject* o = activeObject();
    // An object can be without a template, so both steps are checked before the template is asked
    // for its class.
    IObjectTemplate* t = o ? o->getTemplate() : nullptr;
    return t && t->castToClass(kClassIdEffectBundleTemplate) != nullptr;
}
void togglePause() {}

ConstTemplatePointer objectTemplate()
{
    IObject* o = activeObject();
    // Wraps the pointer in a type of its own, which gives the console the writer registered for
    // it; the pointer is null without an active object or when that object has no template.
    return ConstTemplatePointer{o ? o->getTemplate() : nullptr};
}

math::Vec3 getRotation()
{
    return getObjectRotation(activeObject());
}

void setRotation(const math::Vec3& rotation)
{
    if (IObject* o = activeObject())
        setObjectRotation(o, rotation);
}

Mat4Ref getTransformation()
{
    IObject* o = activeObject();
    // Carries the address of the matrix the object refers to and makes no copy, so the result must
    // be used while the object still exists.
    return Mat4Ref{o ? &o->getAbsoluteTransformation() : nullptr};
}

void setTransformation(Mat4Ref matrix)
{
    IObject* o = activeObject();
    // A matrix text that could not be parsed leaves the reference null; the object then keeps its
    // transformation.
    if (o && matrix.matrix)
        o->setAbsoluteTransformation(*matrix.matrix);
}

void initGrid(const math::Vec2& min, const math::Vec2& max, int unused, const math::Vec3& unusedPoint)
{
    if (!g_objectManager)
        return;
    // The extents are tested as well as the corners, because two finite floats can have an
    // infinite difference: from -3e38 to 3e38 is 6e38, beyond the largest float of about 3.4e38.
    if (!std::isfinite(min.x) || !std::isfinite(min.y) || !std::isfinite(max.x) || !std::isfinite(max.y) ||
        !std::isfinite(max.x - min.x) || !std::isfinite(max.y - min.y)) {
        QV_LOG << "Object.initGrid: the grid's corners must be finite numbers";
        return;
    }
    g_objectManager->initGrid(min, max, unused, unusedPoint);
}

// Plain function pointers for the builder, one pair for each flag. The flag and the way to the
// active object are template arguments, so the functions need no further state.
template <std::uint32_t Flag>
constexpr auto getObjectFlag = &getConsoleFlag<IObject, &activeObject, Flag>;
template <std::uint32_t Flag>
constexpr auto setObjectFlag = &setConsoleFlag<IObject, &activeObject, Flag>;

// Sets or clears one flag on the active object and below it. The helper takes the bits to set and
// then the bits to clear, so true passes Flag and 0, and false passes 0 and Flag.
template <std::uint32_t Flag>
void setFlagRecursive(bool value)
{
    if (IObject* o = activeObject()) {
        if (value)
            ObjectUtils::updateFlagsRecursive(o, Flag, 0);
        else
            ObjectUtils::updateFlagsRecursive(o, 0, Flag);
    }
}

// --- object editing ------------------------------------------------------------------------

void setActiveObjectAndTemplate(IObject* object)
{
    // A null object is passed on here and clears the active object, while the active template
    // below stays as it was.
    if (g_objectManager)
        g_objectManager->setActiveObject(object);
    if (object && g_objectTemplateManager)
        g_objectTemplateManager->setActiveTemplate(object->getTemplate());
}

// Picks a template, makes it the active one, builds and places an object from it and then makes
// that object active. A template argument that was left out means the active template; one that
// was given but not found stays null and does not fall back to it.
ObjectProxy createObject(TemplateProxy proxy, const math::Vec3& position, const math::Vec3& rotation)
{
    ObjectProxy result;
    IObjectTemplate* t = proxy.given ? proxy.objectTemplate
                                     : (g_objectTemplateManager ? g_objectTemplateManager->getActiveTemplate() : nullptr);
    if (t && g_objectTemplateManager) {
        // The template is read back after being set, so what gets built is what the manager
        // reports as active, which may also be none.
        g_objectTemplateManager->setActiveTemplate(t);
        t = g_objectTemplateManager->getActiveTemplate();
    } else {
        t = nullptr;
    }
    // Without a template the active object is cleared, so that commands following a failed create
    // in a script do not change the object that was active before.
    if (!t) {
        if (g_objectManager)
            g_objectManager->setActiveObject(nullptr);
        return result;
    }
    IObject* object = t->createObject();
    if (object) {
        // Position, rotation and the saveable flag are set before initialize, so that the object
        // already has them when it initializes.
        object->setAbsolutePosition(position);
        setObjectRotation(object, rotation);
        object->updateFlags(OFIsSaveable, 0);
        object->initialize();
    }
    result.object = object;
    // An object without a template is returned to the caller but does not become active; the
    // previous active object stays.
    if (object && !object->getTemplate())
        return result;
    // Also reached with a null object when the template made none: the active object is then
    // cleared, but the template chosen above stays active.
    setActiveObjectAndTemplate(object);
    return result;
}

ObjectProxy getActiveObjectProxy()
{
    // The second value marks the proxy as given, so a null here reads as no active object and not
    // as an argument that was left out.
    return ObjectProxy{activeObject(), true};
}

void setActiveObjectProxy(ObjectProxy proxy)
{
    // An object without a template is ignored altogether, whereas a null proxy goes on and clears
    // the active object. The active template follows the new object and is kept when the object is
    // null.
    if (proxy.object && !proxy.object->getTemplate())
        return;
    if (g_objectManager)
        g_objectManager->setActiveObject(proxy.object);
    if (proxy.object && g_objectTemplateManager)
        g_objectTemplateManager->setActiveTemplate(proxy.object->getTemplate());
}

std::string listObjects()
{
    std::string text;
    if (!g_objectManager)
        return text;
    // Gives one line for each object, holding its address as sixteen hexadecimal digits. Objects
    // without a template are passed over, in line with the setter above, which refuses them.
    for (const auto& entry : g_objectManager->getRootGridObjects()) {
        if (!entry.second->getTemplate())
            continue;
        appendPointerText(text, entry.second);
        text += '\n';
    }
    return text;
}

void sendEvent(const ObjectProxy& proxy, int event)
{
    // A proxy that was given but names no object sends nothing. Only an argument that was left out
    // falls back to the active object, so a mistyped name cannot start or stop the wrong one.
    IObject* o = proxy.given ? proxy.object : activeObject();
    if (o)
        o->handleEvent(event, 0, 0);
}

void forceStart(ObjectProxy proxy)
{
    sendEvent(proxy, kEventForceStart);
}

void forceStop(ObjectProxy proxy)
{
    sendEvent(proxy, kEventForceStop);
}

} // namespace

void addWindManagerCommands(const io::ConsoleCommandBuilder& b)
{
    b.object("WindManager", 2, 0);
    // Binds the member functions that follow to whatever windManager() returns.
    const auto wind = b.on(&windManager);
    wind.property("globalWindSpeed", &IWindManager::getGlobalWindSpeed, &IWindManager::setGlobalWindSpeed);
    wind.property("globalWindDirection", &IWindManager::getGlobalWindDirection,
                  &IWindManager::setGlobalWindDirection);
}

void addObjectManagerCommands(const io::ConsoleCommandBuilder& b)
{
    b.object("ObjectManager", 2, 0);
    const auto manager = b.on(&objectManager);
    manager.property("drawStats", &IObjectManager::getDrawStats, &IObjectManager::setDrawStats);
    // printNetStats is a free function and is not called on a bound object, so its condition has
    // to be stated separately.
    b.method("printNetStatsForAllTypeOfObjects", &printNetStats).activeWhen(&hasObjectManager);
}

void addObjectPropertyCommands(const io::ConsoleCommandBuilder& b)
{
    b.object("Object", 2, 0);
    // These commands work through activeLight, so they reach the active object only while it is a
    // light source.
    const auto light = b.on(&activeLight);
    light.property("direction", &ILightSourceSettings::getDirection, &ILightSourceSettings::setDirection);
    light.property("scale", &ILightSourceSettings::getScale, &ILightSourceSettings::setScale);
    light.property("attenuationRange1", &ILightSourceSettings::getAttenuationRange1,
                   &ILightSourceSettings::setAttenuationRange1);
    light.property("attenuationRange2", &ILightSourceSettings::getAttenuationRange2,
                   &ILightSourceSettings::setAttenuationRange2);
    light.property("color", &ILightSourceSettings::getColor, &ILightSourceSettings::setColor);
    light.property("HDRIntensity", &ILightSourceSettings::getHDRIntensity, &ILightSourceSettings::setHDRIntensity);
    light.property("coneAngle1", &ILightSourceSettings::getConeAngle1, &ILightSourceSettings::setConeAngle1);
    light.property("coneAngle2", &ILightSourceSettings::getConeAngle2, &ILightSourceSettings::setConeAngle2);
    light.property("fov", &ILightSourceSettings::getFov, &ILightSourceSettings::setFov);
    light.method("setAsSkyLight", &ILightSourceSettings::setAsSkyLight);
    b.method("togglePause", &togglePause).activeWhen(&activeIsEffectBundle);
    b.readOnlyProperty("template", &objectTemplate).activeWhen(&hasActiveObject);

    // Members of IObject are bound through this builder. Commands made of free functions, such as
    // rotation and the flags, stay on b, fetch the active object themselves and therefore carry an
    // activeWhen condition.
    const auto object = b.on(&activeObject);
    object.property("name", &IObject::getName, &IObject::setName);
    object.property("absolutePosition", &IObject::getAbsolutePosition, &IObject::setAbsolutePosition)
        .reportedRange("-4096/-4096/-4096", "4096/4096/4096")
        .delta("0.001/0.001/0.001");
    object
        .property("absolutePositionSecondary", &IObject::getAbsolutePositionSecondary,
                  &IObject::setAbsolutePositionSecondary)
        .reportedRange("-4096/-4096/-4096", "4096/4096/4096")
        .delta("0.001/0.001/0.001");
    object.property("isOvergrowth", &IObject::getIsOvergrowth, &IObject::setIsOvergrowth);
    object.property("notInAI", &IObject::getNotInAI, &IObject::setNotInAI);
    object.method("setLightSourceMask", &IObject::setLightSourceMask);
    object.method("getLightSourceMask", &IObject::getLightSourceMask);
    object.property("disableChildren", &IObject::getDisableChildren, &IObject::setDisableChildren);
    b.method("setIsInTweakModeRecursive", &setFlagRecursive<OFIsInTweakMode>).activeWhen(&hasActiveObject);
    b.property("rotation", &getRotation, &setRotation).activeWhen(&hasActiveObject);
    object.property("rotationSecondary", &IObject::getRotationSecondary, &IObject::setRotationSecondary)
        .reportedRange("-360/-360/-360", "360/360/360")
        .delta("0.001/0.001/0.001");
    b.property("absoluteTransformation", &getTransformation, &setTransformation).activeWhen(&hasActiveObject);
    // Depends on the manager and not on an active object, although it is entered under Object.
    b.method("initGrid", &initGrid).activeWhen(&hasObjectManager);
    b.property("isVisible", getObjectFlag<OFIsVisible>, setObjectFlag<OFIsVisible>).activeWhen(&hasActiveObject);
    b.property("hasUpdate", getObjectFlag<OFHasUpdate>, setObjectFlag<OFHasUpdate>).activeWhen(&hasActiveObject);
    b.property("hasCollision", getObjectFlag<OFHasCollision>, setObjectFlag<OFHasCollision>)
        .activeWhen(&hasActiveObject);
    b.property("isInGrid", getObjectFlag<OFIsInGrid>, setObjectFlag<OFIsInGrid>).activeWhen(&hasActiveObject);
    b.property("isSaveable", getObjectFlag<OFIsSaveable>, setObjectFlag<OFIsSaveable>)
        .activeWhen(&hasActiveObject);
    // A second command of the same name; the registry runs the first.
    b.method("setIsInTweakModeRecursive", &setFlagRecursive<OFIsInTweakMode>).activeWhen(&hasActiveObject);
    b.method("setIsVisibleRecursive", &setFlagRecursive<OFIsVisible>).activeWhen(&hasActiveObject);
    b.method("setIsSaveableRecursive", &setFlagRecursive<OFIsSaveable>).activeWhen(&hasActiveObject);
    b.method("setIsDisabledRecursive", &setFlagRecursive<OFIsDisabled>).activeWhen(&hasActiveObject);

    // Works like the light group but through activeGlow, which goes by the interface and not by an
    // exact class id.
    const auto glow = b.on(&activeGlow);
    glow.property("hasGlow", &IObjectGlow::getHasGlow, &IObjectGlow::setHasGlow);
    glow.property("glowFrequency", &IObjectGlow::getGlowFrequency, &IObjectGlow::setGlowFrequency);
    glow.property("glowType", &IObjectGlow::getGlowType, &IObjectGlow::setGlowType);
    glow.property("glowOffset", &IObjectGlow::getGlowOffset, &IObjectGlow::setGlowOffset);
}

void addObjectEditCommands(const io::ConsoleCommandBuilder& b)
{
    // Opens the Object name a second time, now for the edit module's list; the properties above go
    // into the scene module's list.
    b.object("Object", 2, 0);
    // The defaults are texts that pass through the normal readers. The left-out marker makes the
    // template proxy not given, so a bare Object.create builds the active template at 0/0/0 with
    // rotation 0/0/0.
    b.method("create", &createObject)
        .optional({kArgumentLeftOut, "0/0/0", "0/0/0"})
        .dynamic(false)
        .objectNameAsPassed();
    b.property("active", &getActiveObjectProxy, &setActiveObjectProxy).dynamic(false).objectNameAsPassed();
    b.method("list", &listObjects).dynamic(false).objectNameAsPassed();
    // With no argument the marker leads sendEvent to the active object.
    b.method("forceStart", &forceStart).optional({kArgumentLeftOut}).objectNameAsPassed();
    b.method("forceStop", &forceStop).optional({kArgumentLeftOut}).objectNameAsPassed();
}

} // namespace world
