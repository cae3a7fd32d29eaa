#include "AI/Main/ControlInformation.h"

#include "AI/Interface/IAIControlInfo.h"
#include "AI/Interface/IAIObject.h"

namespace ai {

IAIControlInfo* ControlInformation::getGameControlInfo() const
{
    IAIObject* object = gameObject();
    return object ? object->getControlInfo() : nullptr;
}

std::uint64_t ControlInformation::getDriveControls() const
{
    IAIControlInfo* control = getGameControlInfo();
    return control ? control->getDriveControls() : 0;
}

std::uint64_t ControlInformation::getAimControls() const
{
    IAIControlInfo* control = getGameControlInfo();
    return control ? control->getAimControls() : 0;
}

std::uint64_t ControlInformation::getLookControls() const
{
    IAIControlInfo* control = getGameControlInfo();
    return control ? control->getLookControls() : 0;
}

bool ControlInformation::hasSeparateLookControl() const
{
    const std::uint64_t look = getLookControls();
    return look != 0 && (look & getDriveControls()) == 0;
}

bool ControlInformation::coversLocalPoint(const math::Vec3& point) const
{
    IAIControlInfo* control = getGameControlInfo();
    IAIObject* object = gameObject();
    if (!control || !object)
        return false;
    math::Vec3 world;
    object->getTransform().transformPoint(point, world);
    return control->canAimAt(world);
}

} // namespace ai
