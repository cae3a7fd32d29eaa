#pragma once
// A template or object whose console save would lose a value refuses the
// save and leaves a note naming itself and that value; the writer of the
// file reports the refusal with the file it was writing.

#include <string>

namespace world {

void noteSaveRefusal(const std::string& what, const std::string& property);
// The note left since the last call (false without one); clears it.
bool takeSaveRefusal(std::string& what, std::string& property);

} // namespace world
