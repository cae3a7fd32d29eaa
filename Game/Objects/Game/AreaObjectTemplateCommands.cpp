// The property commands of the area object template: its trigger radius and
// the points of its line, the two lines its save writes. Active only while
// the active template is an area object template. Values that are not
// finite are refused with an error and change nothing.

#include "Game/Objects/Game/AreaObject.h"
#include "Game/Objects/Game/WorldTemplateModule.h"

#include "Core/DebugMessage.h"
#include "Core/Math/Vector.h"
#include "IO/Console/ConsoleBinding.h"
#include "Scene/Object/IObjectTemplate.h"

#include <cmath>

namespace game {

namespace {

bool areaObjectCommandsActive()
{
    return activeAreaObjectTemplate() != nullptr;
}

float areaObjectGetTriggerRadius()
{
    AreaObjectTemplate* t = activeAreaObjectTemplate();
    return t ? t->getTriggerRadius() : 0.0f;
}

void areaObjectSetTriggerRadius(float value)
{
    AreaObjectTemplate* t = activeAreaObjectTemplate();
    if (!t)
        return;
    if (!std::isfinite(value)) {
        QV_LOG << "Error: ObjectTemplate.triggerRadius: " << t->getName() << ": the radius must be a finite number";
        return;
    }
    t->setTriggerRadius(value);
}

void areaObjectAddLinePoint(math::Vec2 point)
{
    AreaObjectTemplate* t = activeAreaObjectTemplate();
    if (!t)
        return;
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) {
        QV_LOG << "Error: ObjectTemplate.addLinePoint: " << t->getName() << ": the point must be finite";
        return;
    }
    t->addLinePoint(point.x, point.y);
}

} // namespace

void addAreaObjectTemplateCommands(io::ConsoleMethodList& list)
{
    io::ConsoleCommandBuilder b(list);
    b.object("ObjectTemplate", 2, 0);
    b.property("triggerRadius", &areaObjectGetTriggerRadius, &areaObjectSetTriggerRadius)
        .activeWhen(&areaObjectCommandsActive);
    b.method("addLinePoint", &areaObjectAddLinePoint).activeWhen(&areaObjectCommandsActive);
}

} // namespace game
