#pragma once
// The template physics of the program: simple object templates get their
// objects' physics nodes from the physics subsystem and the water physics of
// their materials from the material manager. Registered by the engine
// template module; responses and collision instances are made by their own
// subsystems once they register.

namespace world {

void registerTemplatePhysicsServices();
void unregisterTemplatePhysicsServices();

} // namespace world
