#pragma once
// Look-at objects (template type "LookAtObject"): simple objects that stay
// where they were placed relative to their parent but turn every step so that
// their forward axis points at another object of the same tree, found by
// template name.

#include "Core/Math/Vector.h"
#include "Game/Objects/Base/SimpleObject.h"
#include "Game/Objects/Base/SimpleObjectTemplate.h"

#include <string>

namespace world {

constexpr int kClassIdLookAtObjectTemplate = 38029;

class LookAtObjectTemplate final : public SimpleObjectTemplate {
public:
    LookAtObjectTemplate();

    int getClassId() override;
    IObjectTemplate* castToClass(int classId) override;
    IObject* createObject() override;
    bool saveConsoleLines(std::ostream& stream) override;

    const std::string& getNameToLookAt() const { return m_nameToLookAt; }
    void setNameToLookAt(const std::string& name) { m_nameToLookAt = name; }
    math::Vec3 getOffsetToLookAt() const { return m_offsetToLookAt; }
    void setOffsetToLookAt(const math::Vec3& offset) { m_offsetToLookAt = offset; }

protected:
    ~LookAtObjectTemplate() override;

private:
    int m_unused = 1;
    std::string m_nameToLookAt;
    math::Vec3 m_offsetToLookAt;
};

class LookAtObject final : public SimpleObject, public ITickObject {
public:
    explicit LookAtObject(LookAtObjectTemplate* objectTemplate);

    // Adds the tick interface (50025) to the simple object's answers.
    void* queryInterface(int interfaceId) override;
    void initialize() override;
    void disableCachedObject() override;
    void restoreFromObjectCache() override;
    void update(float dt, int flags) override;
    // 24 stops the turning, 25 resumes it.
    void handleEvent(int event, int a, int b) override;
    void tick() override;

    IObject* getTarget() const { return m_target; }
    bool isEnabled() const { return m_enabled; }
    const math::Vec3& getLocalOffset() const { return m_localOffset; }

protected:
    ~LookAtObject() override;

private:
    void resetTarget();

    LookAtObjectTemplate* m_lookAtTemplate;
    bool m_targetDirty = true;
    IObject* m_target = nullptr;
    bool m_offsetDirty = true;
    math::Vec3 m_localOffset;
    bool m_hadUpdateFlag = false;
    bool m_enabled = true;
};

} // namespace world
