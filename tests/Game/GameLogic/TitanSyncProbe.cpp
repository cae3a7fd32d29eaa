// Prints the channel-9 records a server's titan manager sends, for an
// independent decoder: one line per record with its event type and the 36
// bytes in hex. The scenario: two titans in the titan game mode, each
// issuing its initial order at its body (x = 12.5 and 1000, z = -40), then
// the state syncs of the first 120 ticks.

#include "Core/SimulationClock.h"
#include "Game/GameLogic/TitanManager.h"
#include "TitanTestSupport.h"

#include <cstdio>

namespace {

void titanProbePrint(int type, const std::uint8_t (&bytes)[36], void*)
{
    std::printf("%d ", type);
    for (std::uint8_t b : bytes)
        std::printf("%02x", b);
    std::printf("\n");
}

} // namespace

int main()
{
    titantest::StandInTitanWorld world;
    world.add(12.5f, 100.0f, -40.0f, 1, 20.0f);
    world.add(1000.0f, 100.0f, -40.0f, 2, 20.0f);
    game::TitanManager manager;
    manager.setWorld(&world);
    manager.setRole(1);
    manager.setGameMode("gpm_ti");
    manager.setSender(&titanProbePrint, nullptr);
    manager.init();
    for (unsigned tick = 1; tick <= 120; ++tick) {
        core::setTick(tick);
        manager.update(tick);
    }
    return 0;
}
