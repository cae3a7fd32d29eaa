#pragma once
// AntennaObjectTemplate ("AntennaObject"): a simple object with a two-bone
// skeleton that sways like a whip antenna. It holds the skeleton and the
// sway tuning every antenna of the template reads on each update: the
// largest sway angle per axis, stiffness, damping and how strongly
// acceleration and velocity push the antenna.

#include "Core/Math/Vector.h"
#include "Game/Objects/Base/SimpleObjectTemplate.h"
#include "Game/Objects/Game/TemplateSkeletonFile.h"

#include <string>

namespace game {

constexpr int kClassIdAntennaObjectTemplate = 38045;

// The tuning of the sway.
struct AntennaSwaySettings {
    math::Vec2 maxSwayAngle{45.0f, 45.0f}; // degrees about x and z
    float stiffness = 1.0f;
    float damping = 0.1f;
    float accelerationFactor = 1.0f;
    float velocityFactor = 1.0f;
};

class AntennaObjectTemplate : public world::SimpleObjectTemplate {
public:
    AntennaObjectTemplate();

    int getClassId() override;
    world::IObjectTemplate* castToClass(int classId) override;
    world::IObject* createObject() override;
    bool saveConsoleLines(std::ostream& stream) override;

    bool loadSkeleton(const std::string& fileName) { return m_skeleton.load(fileName); }
    anim::Skeleton* getSkeleton() const { return m_skeleton.get(); }
    const std::string& getSkeletonName() const { return m_skeleton.getName(); }

    AntennaSwaySettings m_sway;

protected:
    ~AntennaObjectTemplate() override;

private:
    TemplateSkeletonFile m_skeleton;
};

// The active template when it is an antenna template.
AntennaObjectTemplate* activeAntennaObjectTemplate();

} // namespace game
