#pragma once
// The per-template settings of a decal, kept by the decal manager (the named
// singleton "DecalManager") for one decal template name. The dedicated
// server registers no such manager: its decal templates live without a
// definition. The operations are listed in the definition's order.

#include "Core/Math/Vector.h"

#include <string>

namespace world {

class DecalDefinition {
public:
    // Takes the values set since the last refresh into use.
    virtual void refresh() = 0;
    virtual void setSize(float value) = 0;
    virtual float getSize() = 0;
    virtual void setRandomSize(float value) = 0;
    virtual float getRandomSize() = 0;
    virtual void setRandomColorIntensity(float value) = 0;
    virtual float getRandomColorIntensity() = 0;
    virtual void setColor(const math::Vec3& value) = 0;
    virtual void getColor(math::Vec3& value) = 0;
    virtual void setIsStatic(bool value) = 0;
    virtual bool getIsStatic() = 0;
    virtual void setRandomRotation(float value) = 0;
    virtual float getRandomRotation() = 0;
    virtual void setRotation(float value) = 0;
    virtual float getRotation() = 0;
    virtual void setDecalTextureName(const std::string& value) = 0;
    virtual std::string getDecalTextureName() = 0;
    virtual void setDecalNormalMapName(const std::string& value) = 0;
    virtual std::string getDecalNormalMapName() = 0;
    virtual void setAnimationEnable(bool value) = 0;
    virtual bool getAnimationEnable() = 0;
    virtual void setAnimationRandomizedStartFrame(bool value) = 0;
    virtual bool getAnimationRandomizedStartFrame() = 0;
    virtual void setAnimationSpeed(float value) = 0;
    virtual float getAnimationSpeed() = 0;
    virtual void setAnimationFrameWidth(int value) = 0;
    virtual int getAnimationFrameWidth() = 0;
    virtual void setAnimationFrameHeight(int value) = 0;
    virtual int getAnimationFrameHeight() = 0;
    virtual void setAnimationFrameWidthRelative(float value) = 0;
    virtual float getAnimationFrameWidthRelative() = 0;
    virtual void setAnimationFrameHeightRelative(float value) = 0;
    virtual float getAnimationFrameHeightRelative() = 0;
    virtual void setAnimationFrameCount(int value) = 0;
    virtual int getAnimationFrameCount() = 0;
    virtual void setAnimationFrameCountX(int value) = 0;
    virtual int getAnimationFrameCountX() = 0;

protected:
    virtual ~DecalDefinition() = default;
};

// What the singleton "DecalManager" holds.
class IDecalManager {
public:
    // The definition for the template of that name, or null. The manager
    // keeps it; the template never releases it.
    virtual DecalDefinition* createDefinition(const std::string& templateName) = 0;

protected:
    virtual ~IDecalManager() = default;
};

} // namespace world
