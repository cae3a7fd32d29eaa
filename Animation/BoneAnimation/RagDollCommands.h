#pragma once
// The console object RagDoll: the commands through which level scripts build
// the ragdoll definition of the ragdoll manager, and write its distance
// constraints back out as a script.

namespace io {
class ConsoleMethodList;
}

namespace anim {

void addRagDollCommands(io::ConsoleMethodList& list);

} // namespace anim
