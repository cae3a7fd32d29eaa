#pragma once
// The decal template (type "Decal"): a proxy over the decal definition that
// the decal manager makes for the template's name. It keeps none of its
// settings itself: every accessor reads or writes the definition, and
// without one (the dedicated server registers no "DecalManager") setters
// drop their values and getters answer the defaults. It makes no object;
// its first pre-cache marks it used.

#include "Core/Math/Vector.h"
#include "Scene/Object/ObjectTemplate.h"

#include <string>

namespace world {

class DecalDefinition;

constexpr int kClassIdDecal = 38023;

class Decal final : public ObjectTemplate {
public:
    Decal();

    int addRef() override;
    int getRefCount() override;
    int release() override;
    void* queryInterface(int interfaceId) override;
    int getClassId() override;
    IObjectTemplate* castToClass(int classId) override;
    // Marks the template to be saved in its own file and asks the decal
    // manager, when there is one, for the definition (then refreshes it).
    void postCreate() override;
    // The binary form is not kept: both answer false and touch nothing.
    bool write(io::IStream& stream) override;
    bool read(io::IStream& stream) override;
    // Marks the template used and makes nothing.
    IObject* createObject() override;
    bool saveConsoleLines(std::ostream& stream) override;
    std::uint32_t getDefaultFlags() const override { return TFSaveInSeparateFile | TFPreCacheObject; }

    // A setter passes the value to the definition and refreshes it (the
    // random colour intensity without a refresh); a getter answers the
    // definition's value or the default.
    void setSize(float value);
    float getSize();
    void setRandomSize(float value);
    float getRandomSize();
    void setRandomColorIntensity(float value);
    float getRandomColorIntensity();
    void setColor(const math::Vec3& value);
    void getColor(math::Vec3& value);
    void setIsStatic(bool value);
    bool getIsStatic();
    void setRandomRotation(float value);
    float getRandomRotation();
    void setRotation(float value);
    float getRotation();
    void setDecalTextureName(const std::string& value);
    std::string getDecalTextureName();
    void setDecalNormalMapName(const std::string& value);
    std::string getDecalNormalMapName();
    void setAnimationEnable(bool value);
    bool getAnimationEnable();
    void setAnimationRandomizedStartFrame(bool value);
    bool getAnimationRandomizedStartFrame();
    void setAnimationSpeed(float value);
    float getAnimationSpeed();
    void setAnimationFrameWidth(int value);
    int getAnimationFrameWidth();
    void setAnimationFrameHeight(int value);
    int getAnimationFrameHeight();
    void setAnimationFrameWidthRelative(float value);
    float getAnimationFrameWidthRelative();
    void setAnimationFrameHeightRelative(float value);
    float getAnimationFrameHeightRelative();
    void setAnimationFrameCount(int value);
    int getAnimationFrameCount();
    void setAnimationFrameCountX(int value);
    int getAnimationFrameCountX();

    DecalDefinition* getDefinition() const { return m_definition; }
    // A value set through a property command that the template could not
    // keep: the first one refuses the save, whose text would lose it.
    void noteDroppedValue(const char* property);
    const std::string& getDroppedValue() const { return m_droppedValue; }

private:
    ~Decal() override;

    int m_refCount = 1;
    DecalDefinition* m_definition = nullptr;
    std::string m_droppedValue;
};

} // namespace world
