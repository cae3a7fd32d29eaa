#pragma once
// What the ghosting tests, the soak program and the benchmark share: a
// networkable whose state is its object's position and a 32-bit value
// (bits 0 and 1 of its mask; bit 2 adds padding bits to make a state as
// long as wanted), and a small world that makes networked objects and
// registers them with a network manager.

#include "Game/Common/GhostingServices.h"
#include "Game/Common/Networkable.h"
#include "tests/Scene/Object/WorldTestObjects.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace game {
class NetworkManager;
struct RegistrationEntry;
}

namespace ghosttest {

class ValueNetworkable final : public core::RefCounted<game::Networkable> {
public:
    static constexpr std::uint32_t kPosition = 1;
    static constexpr std::uint32_t kValue = 2;
    static constexpr std::uint32_t kPadding = 4;

    void* queryInterface(int id) override;
    void attach(world::IObject* o) override { owner = o; }
    bool captureState(std::uint32_t& mask) override;
    bool writeUpdate(net::BitStream& stream, game::ReferenceStateBuffer* reference, unsigned mask, int mode) override;
    bool readUpdate(net::BitStream& stream, float time, bool forceFull, game::ReferenceStateBuffer* reference,
                    int mode) override;
    bool storeState(game::ReferenceStateBuffer& snapshot) override;

    std::uint32_t value = 0;
    std::uint32_t paddingBits = 0;
    // Receiving side: updates read, the last of them full or forced full.
    int reads = 0;
    bool lastFull = false;
    float lastTime = 0.0f;
    // Sending side: the masks of the latest writes, oldest first.
    static constexpr std::size_t kRecordedMasks = 256;
    std::vector<std::uint32_t> writtenMasks;

private:
    math::Vec3 m_lastPosition;
    std::uint32_t m_lastValue = 0;
    bool m_captured = false;
};

// Ghosting services that know nothing: no players, no reconnaissance, no
// commander, no larger radius, nobody enclosed, no kits, no owners. Tests
// override what they need.
class StandInGhostingServices : public game::IGhostingServices {
public:
    void getPlayers(std::vector<game::IPlayer*>& out) override { out.clear(); }
    bool hasReconnaissance() override { return false; }
    bool isTeamRevealed(int) override { return false; }
    bool getReconnaissanceSource(int, math::Vec3&) override { return false; }
    float getReconnaissanceRadius() override { return 0.0f; }
    bool getCommanderView(int, math::Mat4&) override { return false; }
    void getCommanderAssets(int, std::vector<world::IObject*>&) override {}
    bool usesLargerRadius(world::IObject*) override { return false; }
    world::IObject* getEnclosingObject(world::IObject*) override { return nullptr; }
    world::IObject* getKit(world::IObject*) override { return nullptr; }
    int getOwnerPlayerIndex(world::IObject*) override { return -1; }
    world::IObject* getReportedSoldier(world::IObject*) override { return nullptr; }

protected:
    ~StandInGhostingServices() = default;
};

// A world object with an object id of its own (objects made without an
// object manager have none); a projectile answers the projectile interface.
class GhostObject : public worldtest::CountingObject {
public:
    GhostObject(world::IObjectTemplate* t, bool projectile);
    void* queryInterface(int id) override;

private:
    bool m_projectile;
};

// Objects with a value networkable, registered with a network manager.
class GhostWorld {
public:
    explicit GhostWorld(game::NetworkManager& manager, int classId = 38014);
    ~GhostWorld();
    GhostWorld(const GhostWorld&) = delete;
    GhostWorld& operator=(const GhostWorld&) = delete;

    // A new object at the position with the base priority, registered
    // (requested id 0: the next free one).
    GhostObject* make(const math::Vec3& position, float priority = 1.0f, std::uint16_t requested = 0,
                                    worldtest::TestTemplate* t = nullptr, bool projectile = false);
    // Unregisters and releases the object.
    void destroy(world::IObject* object);
    static ValueNetworkable* net(world::IObject* object);
    game::RegistrationEntry* entry(world::IObject* object);
    worldtest::TestTemplate* templ() { return m_template; }
    worldtest::TestTemplate* makeTemplate(int classId);
    const std::vector<world::IObject*>& objects() const { return m_objects; }

private:
    game::NetworkManager& m_manager;
    worldtest::TestTemplate* m_template = nullptr;
    std::vector<worldtest::TestTemplate*> m_templates;
    std::vector<net::NetworkableInfo*> m_infos;
    std::vector<world::IObject*> m_objects;
};

} // namespace ghosttest
