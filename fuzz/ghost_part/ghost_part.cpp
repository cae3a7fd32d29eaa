// Feeds arbitrary packets to the client end of a game connection, whose
// ghost part applies ghost entries (updates and removals) and the
// control-object update (full or delta against a held snapshot, with the
// player's own part) to the objects it knows: four networked objects under
// ids 642 to 645, the first of them the player's control object.
//
// Input: a run of records {length (2 bytes, little-endian), bytes}; each
// record is one received packet. A failed read ends the input, as the
// client then leaves.

#include "Game/Common/Connection.h"
#include "Game/Common/GhostManager.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/Networkable.h"
#include "Game/Common/ReferenceStateBuffer.h"
#include "IO/Network/BitStream.h"
#include "support/ConnectionFuzzSupport.h"
#include "Scene/Object/Object.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

class FuzzObject final : public world::Object {
public:
    FuzzObject() : world::Object(nullptr) {}
};

// Position and a value, with an optional run of padding bits; deltas refer
// to a 16-byte record of both.
class FuzzNetworkable final : public core::RefCounted<game::Networkable> {
public:
    void* queryInterface(int id) override
    {
        return id == core::kIdRefCounted || id == game::kIdNetworkable || id == world::kExtNetworkable
                   ? static_cast<game::NetworkableBase*>(this)
                   : nullptr;
    }
    void attach(world::IObject* o) override { owner = o; }
    bool captureState(std::uint32_t&) override { return true; }
    bool writeUpdate(net::BitStream&, game::ReferenceStateBuffer*, unsigned, int) override { return false; }
    bool readUpdate(net::BitStream& s, float, bool, game::ReferenceStateBuffer* reference, int) override
    {
        const std::uint32_t bits = s.readUInt(3);
        float base[4] = {};
        if (reference && !reference->consume(base, sizeof base))
            return false;
        math::Vec3 p = owner->getAbsolutePosition();
        if (bits & 1)
            p = reference && s.readBool() ? math::Vec3(base[0], base[1], base[2]) : s.readVec3();
        if (bits & 2)
            value = reference && s.readBool() ? 0u : s.readUInt(32);
        if (bits & 4) {
            const std::uint32_t n = s.readUInt(16);
            if (!s.hasError() && n > 0)
                s.skipBits(n);
        }
        if (s.hasError())
            return false;
        owner->setAbsolutePosition(p);
        return true;
    }
    bool storeState(game::ReferenceStateBuffer& snapshot) override
    {
        const math::Vec3 p = owner->getAbsolutePosition();
        float record[4] = {p.x, p.y, p.z, 0.0f};
        std::memcpy(&record[3], &value, sizeof value);
        return snapshot.append(record, sizeof record);
    }
    std::uint32_t value = 0;
};

struct World {
    World()
    {
        for (int i = 0; i < 4; ++i) {
            auto* o = new FuzzObject();
            auto* n = new FuzzNetworkable();
            n->attach(o);
            o->setExtension(world::kExtNetworkable, n);
            n->release();
            manager.registerObject(o, static_cast<std::uint16_t>(642 + i));
            objects.push_back(o);
        }
    }
    ~World()
    {
        for (world::IObject* o : objects) {
            manager.unregisterObject(game::networkableOf(o)->id);
            o->release();
        }
    }
    game::NetworkManager manager;
    std::vector<world::IObject*> objects;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    World world;
    fuzz::FuzzPlayer player(false, 0);
    player.vehicle = world.objects[0];
    game::Connection connection;
    connection.getGhostStream()->setNetworkManager(&world.manager);
    connection.setPlayer(&player);
    fuzz::forEachPacket(data, size, [&](net::BitStream& stream, bool) {
        return connection.readPacket(&stream) && connection.writePacket();
    });
    return 0;
}
