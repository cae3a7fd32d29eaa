#pragma once
// A template's hold on an animation system of the animation system manager:
// taking one by name (the held one is released after the new one is taken,
// so a name held twice stays loaded), letting it go, and its name. Without a
// manager nothing is held and names are empty.

#include <string>

namespace anim {
class AnimationSystem;
}

namespace game {

void acquireTemplateAnimationSystem(anim::AnimationSystem*& system, const std::string& name);
void releaseTemplateAnimationSystem(anim::AnimationSystem*& system);
std::string templateAnimationSystemName(const anim::AnimationSystem* system);
// A seat animation system set by name: the same name (without regard to
// case) keeps the held one, an empty name holds none, another name releases
// the held one and holds the named one.
void setTemplateSeatAnimationSystem(anim::AnimationSystem*& system, const std::string& name);

} // namespace game
