#pragma once
// The console objects "Material" (the active material's properties) and
// "MaterialManager" (cells and their contents), added to the material
// module's command list.

namespace io {
class ConsoleMethodList;
}

namespace game {

void addMaterialCommands(io::ConsoleMethodList& list);

} // namespace game
