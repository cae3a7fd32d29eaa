/*
 * Defines a global manager pointer in namespace world, starting as null.
 */
#include "Scene/Sound/ISoundManager.h"

namespace world {

ISoundManager* g_soundManager = nullptr;

} // namespace world
