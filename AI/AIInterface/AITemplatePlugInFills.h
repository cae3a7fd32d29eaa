#pragma once
// The plug-in values taken once from the first world object that uses the
// plug-in: the Unit plug-in's strengths from the object's weapons, the
// ControlInfo plug-in's look limits and transforms from the object's
// rotating parts, and the Physical plug-in's armor, mass, collision and
// template values. The runtime components of the AI objects call them; none
// takes anything while the game is loading a level (aiGameFlag).

#include "AI/AIInterface/AIEnumerations.h"

#include <vector>

namespace core {
class IRefCounted;
}
namespace world {
class IObject;
}

namespace ai {

class AITemplate;
class ControlInfoPlugIn;
class PhysicalPlugIn;
class UnitPlugIn;

// What the AI weapon information of a weapon (its component 9990040) tells
// the Unit fill.
struct WeaponStrengths {
    int strategicStrength = 0;
    float battleStrength[CSTNumberOfTypes] = {};
};
// Answers false for a weapon without AI weapon information.
using WeaponStrengthLookup = bool (*)(world::IObject* weapon, WeaponStrengths& out);

// Once per plug-in: the script's battle strengths and the strategic sum
// start again from 0; then, unless the game is loading a level or the object
// is no world object (object: the world object's counted face) with a
// player-control interface, every weapon of the
// object with AI weapon information adds its strategic strength (when
// above 0; a weapon of strength 0 is skipped) and raises each battle
// strength to its own. The script's strategic strengths stay.
void fillUnitFromObject(UnitPlugIn& plugIn, core::IRefCounted* object, WeaponStrengthLookup lookup);

// The look limits: a soldier's (-180, -85, 0) to (180, 85, 0) degrees,
// again at every call; an object without rotating parts its own position's
// parts: the tweak variables soldier-lookLeftAngle and
// soldier-lookRightAngle (-40, 40) across, 85 degrees up and down, again at
// every call; otherwise the first part's template limits (unless a script
// set limits) and the transforms between the object and that part, once.
// parts: the object's rotating parts that its own position controls.
void fillControlInfoFromObject(ControlInfoPlugIn& plugIn, world::IObject* object,
                               const std::vector<world::IObject*>& parts);

// Once per plug-in: the armor value of the first armor up the object's
// parent chain (its hit points, or an obstacle's wreck hit points;
// 1,000,000 without an armor), the physics node's mass, the first radius of
// the collision's level of detail 1, and a destroyable template's flag.
void fillPhysicalFromObject(PhysicalPlugIn& plugIn, world::IObject* object, const AITemplate& aiTemplate);

} // namespace ai
