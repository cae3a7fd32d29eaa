/*
 * Defines the vote manager pointer; nothing can delete the manager through it, because the
 * interface's destructor is protected.
 */
#include "Game/Common/IVoteManager.h"

namespace game {

IVoteManager* g_voteManager = nullptr;

} // namespace game
