#pragma once
// The animation module's console objects: AnimationSystem and
// AnimationValueHolder (systems, value holders and the current objects the
// other commands act on), AnimationManager (the active bone animation),
// AnimationBundle (the active bundle) and AnimationTrigger (the active
// trigger).

namespace io {
class ConsoleMethodList;
}

namespace anim {

void addAnimationSystemCommands(io::ConsoleMethodList& list);
void addAnimationObjectCommands(io::ConsoleMethodList& list);

} // namespace anim
