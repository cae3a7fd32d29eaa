#pragma once
// The name-tag manager that the player manager tells about players: the
// named object "NametagManager", looked up once at start-up. The dedicated
// server's inert manager is registered by the players' module; until then
// the lookup finds none and the pointer stays null.

namespace core {
class IRefCounted;
}

namespace game {

extern core::IRefCounted* g_nametagManager;
// Looks the object up and keeps it in g_nametagManager; null when none.
core::IRefCounted* getNametagManager();

} // namespace game
