/*
 * Creates the tweak variables with their default values and hands out one shared table of pointers
 * to them. The initialisers are matched to the struct by position, so a new field must be added at
 * the same place in both.
 */
#include "Animation/BoneAnimation/AnimationTweaks.h"

#include "Core/Vars.h"

namespace anim {

const AnimationTweaks& animationTweaks()
{
    static const AnimationTweaks tweaks{
        core::Vars::getFloat("anim_smoothSet", 10.0f),
        core::Vars::getFloat("anim_surfaceInterpolate", 0.2f),
        core::Vars::getInt("anim_skipSync", 0),
        core::Vars::getInt("anim_debugToFile", 0),
        core::Vars::getFloat("anim_offsetBackwardTime", 0.5f),
        core::Vars::getFloat("anim_test", 0.25f),
        core::Vars::getFloat("anim_startLeftOffset", 0.2f),
        core::Vars::getFloat("anim_startRightOffset", 0.7f),
        core::Vars::getFloat("anim_test2", 1.0f),
        core::Vars::getInt("anim_test3", 1),
    };
    return tweaks;
}

} // namespace anim
