// The property commands of the wind affector and Ik components and of the
// light source template: each acts on the active template's component (or
// the active template as a light) and is inactive while there is none.

#include "Game/Objects/Base/IkComponent.h"
#include "Game/Objects/Base/LightSourceTemplate.h"
#include "Game/Objects/Base/TemplateProperties.h"
#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleTypes.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/WindAffector.h"

namespace world {

namespace {

// Finds the wind affector on whichever template is active at the moment of the call, or null. The
// cast is unchecked: it relies on the family id being answered only by a WindAffectorComponent,
// and it keeps a null null.
WindAffectorComponent* activeWind()
{
    return static_cast<WindAffectorComponent*>(getActiveTemplateComponent(kFamilyIdWindAffector));
}

// Works as activeWind does, under the Ik family id, with the same condition on the type behind
// that id.
IkComponent* activeIk()
{
    return static_cast<IkComponent*>(getActiveTemplateComponent(kFamilyIdIk));
}

// Unlike the two lookups above, this asks for the active template itself by class id, since a
// light is a whole template and not a component of one.
LightSourceTemplate* activeLight()
{
    return static_cast<LightSourceTemplate*>(getActiveTemplate(kClassIdLightSourceTemplate));
}

// The condition for color and speccolor, which are registered as free functions and so have no
// lookup of their own attached.
bool hasActiveLight()
{
    return activeLight() != nullptr;
}

// Converts to the console's separate colour type, which is why the colours need free functions
// while direction and scale bind their math::Vec3 accessors directly.
ConsoleColorVec3 toConsole(const math::Vec3& v)
{
    return {v.x, v.y, v.z};
}

ConsoleColorVec3 getColor()
{
    LightSourceTemplate* t = activeLight();
    // With no active light the answer is a default colour, so a read never follows a null pointer.
    return t ? toConsole(t->getColor()) : ConsoleColorVec3{};
}

void setColor(ConsoleColorVec3 c)
{
    // The lookup is repeated here rather than left to hasActiveLight; without a light the value is
    // dropped.
    if (LightSourceTemplate* t = activeLight())
        t->setColor(math::Vec3(c.x, c.y, c.z));
}

ConsoleColorVec3 getSpecColor()
{
    LightSourceTemplate* t = activeLight();
    return t ? toConsole(t->getSpecColor()) : ConsoleColorVec3{};
}

void setSpecColor(ConsoleColorVec3 c)
{
    if (LightSourceTemplate* t = activeLight())
        t->setSpecColor(math::Vec3(c.x, c.y, c.z));
}

} // namespace

void addWindAffectorCommands(const io::ConsoleCommandBuilder& b)
{
    using W = WindAffectorComponent;
    // Has to come first: it names the console object the following properties belong to, so
    // windType is reached as ObjectTemplate.windType.
    b.object("ObjectTemplate", 2, 24);
    // The function itself is passed, not its result, so the component is looked up when a command
    // is used; at registration no template need be active.
    auto wind = b.on(&activeWind);
    wind.property("windType", &W::getWindType, &W::setWindType);
    wind.property("windIsDynamic", &W::getWindIsDynamic, &W::setWindIsDynamic);
    wind.property("windBlowTime", &W::getWindBlowTime, &W::setWindBlowTime);
    wind.property("windDirection", &W::getWindDirection, &W::setWindDirection);
    wind.property("windFalloff", &W::getWindFalloff, &W::setWindFalloff);
    wind.property("windRadialFalloff", &W::getWindRadialFalloff, &W::setWindRadialFalloff);
    wind.property("windSpeed", &W::getWindSpeed, &W::setWindSpeed);
}

void addIkCommands(const io::ConsoleCommandBuilder& b)
{
    b.object("ObjectTemplate", 2, 0);
    auto ik = b.on(&activeIk);
    // The prefix is part of the property name, giving ObjectTemplate.ik.positionLeft and keeping
    // these apart from other properties of the same console object.
    ik.property("ik.positionLeft", &IkComponent::getPositionLeft, &IkComponent::setPositionLeft);
    ik.property("ik.rotationLeft", &IkComponent::getRotationLeft, &IkComponent::setRotationLeft);
    ik.property("ik.poleVectorLeft", &IkComponent::getPoleVectorLeft, &IkComponent::setPoleVectorLeft);
    ik.property("ik.positionRight", &IkComponent::getPositionRight, &IkComponent::setPositionRight);
    ik.property("ik.rotationRight", &IkComponent::getRotationRight, &IkComponent::setRotationRight);
    ik.property("ik.poleVectorRight", &IkComponent::getPoleVectorRight, &IkComponent::setPoleVectorRight);
}

void addLightSourceCommands(const io::ConsoleCommandBuilder& b)
{
    using L = LightSourceTemplate;
    // Done before the light's properties are added, so that the console types they refer to are
    // already registered.
    registerEngineTemplateConsoleTypes();
    b.object("ObjectTemplate", 2, 18);
    auto light = b.on(&activeLight);
    light.property("geometry", &L::getGeometry, &L::setGeometry);
    // Reads and writes the type as text; the numeric index of getLightType is not offered to the
    // console.
    light.property("lightType", &L::getLightTypeName, &L::setLightType);
    light.property("affectingType", &L::getAffectingType, &L::setAffectingType);
    light.property("isDynamic", &L::getIsDynamic, &L::setIsDynamic);
    light.property("castsStaticShadow", &L::getCastsStaticShadow, &L::setCastsStaticShadow);
    light.property("castsDynamicShadow", &L::getCastsDynamicShadow, &L::setCastsDynamicShadow);
    light.property("selfLights", &L::getSelfLights, &L::setSelfLights);
    light.property("selfShadows", &L::getSelfShadows, &L::setSelfShadows);
    light.property("supportsPerVertex", &L::getSupportsPerVertex, &L::setSupportsPerVertex);
    light.property("supportsPerPixel", &L::getSupportsPerPixel, &L::setSupportsPerPixel);
    light.property("supportsGlow", &L::getSupportsGlow, &L::setSupportsGlow);
    light.property("supportsEmitter", &L::getSupportsEmitter, &L::setSupportsEmitter);
    light.property("affectLightmappedObjects", &L::getAffectLightmappedObjects, &L::setAffectLightmappedObjects);
    light.property("projectorApplyMask", &L::getProjectorApplyMask, &L::setProjectorApplyMask);
    light.property("enabled", &L::getEnabled, &L::setEnabled);
    light.property("objectShadows", &L::getObjectShadows, &L::setObjectShadows);
    light.property("attenuationRange1", &L::getAttenuationRange1, &L::setAttenuationRange1);
    light.property("attenuationRange2", &L::getAttenuationRange2, &L::setAttenuationRange2);
    light.property("HDRIntensity", &L::getHDRIntensity, &L::setHDRIntensity);
    light.property("coneAngle1", &L::getConeAngle1, &L::setConeAngle1);
    light.property("coneAngle2", &L::getConeAngle2, &L::setConeAngle2);
    light.property("projectorFov", &L::getProjectorFov, &L::setProjectorFov);
    light.property("projectorAspect", &L::getProjectorAspect, &L::setProjectorAspect);
    light.property("projectorNear", &L::getProjectorNear, &L::setProjectorNear);
    light.property("projectorFar", &L::getProjectorFar, &L::setProjectorFar);
    light.property("fov", &L::getFov, &L::setFov);
    light.property("intensity", &L::getIntensity, &L::setIntensity);
    light.property("shadowIntensity", &L::getShadowIntensity, &L::setShadowIntensity);
    light.property("softness", &L::getSoftness, &L::setSoftness);
    light.property("flicker", &L::getFlicker, &L::setFlicker);
    // These go through the builder and not through light, so the condition that an active light
    // exists must be added by hand.
    b.property("color", &getColor, &setColor).activeWhen(&hasActiveLight);
    b.property("speccolor", &getSpecColor, &setSpecColor).activeWhen(&hasActiveLight);
    // May read back differently from what was written, because the setter normalises: 0/0/5 comes
    // back as 0/0/1.
    light.property("direction", &L::getDirection, &L::setDirection);
    light.property("scale", &L::getScale, &L::setScale);
    light.property("projectorTexture", &L::getProjectorTexture, &L::setProjectorTexture);
}

} // namespace world
