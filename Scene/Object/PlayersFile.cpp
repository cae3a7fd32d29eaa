/*
 * Writes the manager's players to a file as console lines and holds the global pointer through
 * which the player manager is reached. savePlayersFile asks each player for its text through the
 * console-save interface and writes the blocks in turn; playerBlockText composes such a block from
 * a class name and the player's name and flags.
 */
#include "Scene/Object/PlayersFile.h"

#include "Core/DebugMessage.h"
#include "IO/File/FileManager.h"
#include "IO/File/Stream.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/ScriptNames.h"

#include <sstream>

namespace world {

IPlayerManager* g_playerManager = nullptr;

std::string playerBlockText(IPlayer& player, const std::string& className)
{
    std::string block = "Player.create ";
    if (!appendScriptName(block, className)) {
        QV_LOG << "Players file: a player of a class whose name cannot be written is left out";
        return {};
    }
    block += ' ';
    if (!appendScriptName(block, player.getName())) {
        QV_LOG << "Players file: player " << player.getIndex()
               << " is left out: its name holds a quote or a control character";
        // The half-built create line is dropped, since an incomplete command must not end up in
        // the file.
        return {};
    }
    block += '\n';
    if (player.hasFlags({PFIsAi, 0}))
        block += "Player.isAi 1\n";
    if (player.hasFlags({PFIsNetwork, 0}))
        block += "Player.isNetwork 1\n";
    return block;
}

bool savePlayersFile(IPlayerManager& manager, const std::string& fileName)
{
    io::FileHandle file;
    if (!file.open(fileName, io::FileOpenMode::CreateAlways, io::FileAccess::Write)) {
        QV_LOG << "Players file " << fileName << " cannot be opened for writing";
        return false;
    }
    for (IPlayer* player : manager.getPlayers()) {
        auto* saveable = player ? static_cast<IConsoleSaveable*>(player->queryInterface(kIdConsoleSaveable)) : nullptr;
        if (!saveable)
            continue;
        // The block is gathered in memory first, so a player whose save fails adds nothing to the
        // file. Blocks written before it remain.
        std::ostringstream block;
        if (!saveable->save(block)) {
            file.close();
            return false;
        }
        const std::string text = block.str();
        // An empty block means a player left out, not an error.
        if (text.empty())
            continue;
        const auto length = static_cast<std::uint32_t>(text.size());
        if (file.write(text.data(), length) != length) {
            QV_LOG << "Players file " << fileName << ": a write failed";
            file.close();
            return false;
        }
    }
    // Closing can also report a failed write, so success is answered only after it.
    if (!file.close()) {
        QV_LOG << "Players file " << fileName << ": a write failed";
        return false;
    }
    return true;
}

} // namespace world
