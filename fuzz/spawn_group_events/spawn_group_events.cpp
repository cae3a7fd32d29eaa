// Plays a client's side of the spawn groups from arbitrary bits: the create
// and remove events as the server's packets bring them (read by the events'
// own readers, then carried out on the client's spawn manager) and updates
// of a group's network state.
//
// Input: records {kind (1 byte), group pick (1 byte), length (1 byte),
// bytes}. Kind modulo 3: 0 a CreateSpawnGroupEvent, 1 a
// RemoveSpawnGroupEvent, 2 a state update of the group of the picked id.
//
// What must hold after every record: every group has an id of at most 255
// and a network id in 514 to 641 that no other group holds and under which
// the network manager knows it; positions are finite; a create refused (a
// network id outside the range or held) and a state update that fails leave
// the groups as they were; no read leaves the stream's error set when it
// reported success.

#include "Core/SettingsRepository.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/ObjectStateEvents.h"
#include "Game/Common/IGameLogic.h"
#include "Game/GameLogic/SpawnSystem/SpawnGroup.h"
#include "Game/GameLogic/SpawnSystem/SpawnManager.h"
#include "IO/Network/BitStream.h"
#include "support/FuzzSupport.h"
#include "tests/Game/GameLogic/NeutralGameLogic.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace {

class ClientLogic final : public gametest::NeutralGameLogic {
public:
    bool isServer() override { return false; }
};

struct GroupView {
    int team;
    int squad;
    bool enabled, aiOnly, hasMembers;
    float x, z;
    std::uint16_t networkId;
    bool operator==(const GroupView&) const = default;
};

std::map<std::uint32_t, GroupView> spawnFuzzView(game::SpawnManager& manager)
{
    std::map<std::uint32_t, GroupView> view;
    for (const auto& [id, group] : manager.getGroups()) {
        const math::Vec3 p = group->getPosition();
        view[id] = GroupView{group->getTeam(),    group->getSquadId(), group->getEnabled(),
                             group->getAiOnly(),  group->getHasMembers(), p.x,
                             p.z,                 group->getNetworkId()};
    }
    return view;
}

void spawnFuzzCheck(game::SpawnManager& manager, game::NetworkManager& network)
{
    std::set<std::uint16_t> ids;
    for (const auto& [id, group] : manager.getGroups()) {
        if (id > game::kLastSpawnGroupId)
            fuzz::fail("a group id above 255");
        const std::uint16_t net = group->getNetworkId();
        if (net < game::kFirstSpawnGroupNetworkId || net > game::kLastSpawnGroupNetworkId)
            fuzz::fail("a network id outside the groups' range");
        if (!ids.insert(net).second)
            fuzz::fail("two groups under one network id");
        if (!network.lookupIdEntry(net))
            fuzz::fail("a group the network manager does not know");
        const math::Vec3 p = group->getPosition();
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            fuzz::fail("a position that is not finite");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!core::g_settingsRepository)
        core::createSettingsRepository();
    ClientLogic logic;
    game::g_gameLogic = &logic;
    game::NetworkManager network;
    game::g_networkManager = &network;
    auto* manager = new game::SpawnManager();

    fuzz::InputReader in(data, size);
    while (!in.empty()) {
        const int kind = in.byte() % 3;
        const std::uint32_t pick = in.byte();
        const std::vector<std::uint8_t> bytes = in.bytes(in.byte());
        net::BitStream stream(nullptr, 0);
        stream.setReadBuffer(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        const auto before = spawnFuzzView(*manager);
        if (kind == 0) {
            auto* event = new game::CreateSpawnGroupEvent();
            if (event->read(stream)) {
                const bool known = manager->getGroup(static_cast<std::uint32_t>(event->groupId)) != nullptr;
                manager->createGroupFromServer(event->groupId, event->team, event->flags, event->positionX,
                                               event->positionZ, event->networkId);
                const bool inRange = event->networkId >= game::kFirstSpawnGroupNetworkId &&
                                     event->networkId <= game::kLastSpawnGroupNetworkId;
                if (!known && !inRange && !(spawnFuzzView(*manager) == before))
                    fuzz::fail("a create outside the range changed the groups");
            }
            event->release();
        } else if (kind == 1) {
            auto* event = new game::RemoveSpawnGroupEvent();
            if (event->read(stream))
                manager->removeGroupFromServer(event->groupId);
            event->release();
        } else if (game::SpawnGroup* group = manager->getGroup(pick)) {
            if (!group->readUpdate(stream, 0.0f, false, nullptr, 0)) {
                if (!(spawnFuzzView(*manager) == before))
                    fuzz::fail("a failed state update changed the group");
            } else if (stream.hasError()) {
                fuzz::fail("a state update reported success with the stream's error set");
            }
        }
        spawnFuzzCheck(*manager, network);
    }

    manager->release();
    game::g_networkManager = nullptr;
    game::g_gameLogic = nullptr;
    return 0;
}
