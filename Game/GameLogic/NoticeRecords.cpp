/*
 * Finds an object's network id, with -1 also for a null object or no world game, and serializes
 * words for notices.
 */
#include "Game/GameLogic/NoticeRecords.h"

#include "Scene/Object/IObject.h"
#include "Scene/Object/WorldServices.h"

namespace game {

int objectNetworkId(world::IObject* object)
{
    world::IWorldGame* game = world::getWorldGame();
    void* networkable = object ? object->getNetworkable() : nullptr;
    return game && networkable ? static_cast<int>(game->getNetworkId(networkable)) : -1;
}

void writeNoticeWords(std::uint8_t* out, const std::uint32_t* words, int count)
{
    // Shifting gives the same bytes on any host: 0x11223344 goes out as 44 33 22 11.
    for (int w = 0; w < count; ++w)
        for (int i = 0; i < 4; ++i)
            out[4 * w + i] = static_cast<std::uint8_t>(words[w] >> (8 * i));
}

} // namespace game
