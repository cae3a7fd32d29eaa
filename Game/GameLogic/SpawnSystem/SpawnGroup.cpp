/*
 * Gathers spawn points into a group that answers whether and where somebody can spawn, and carries
 * the group's state over the network. captureState samples the group into a ring of four states
 * and marks the fields that changed; writeUpdate then sends the marked fields of the newest state,
 * so it has to run after the capture. readUpdate takes the same fields in the same order and
 * copies them into the members. The group's position is the mean of its points and travels as one
 * byte for x and one for z.
 */
#include "Game/GameLogic/SpawnSystem/SpawnGroup.h"

#include "Core/Math/Random.h"
#include "Core/SettingsRepository.h"
#include "Core/SimulationClock.h"
#include "Game/Common/GameEventSupport.h"
#include "IO/Network/BitStream.h"
#include "IO/Network/NetworkDescriptor.h"

#include <algorithm>

namespace game {

namespace {

// The C library's rand() range from the project's own generator.
int spawnGroupRandom()
{
    // One generator with a fixed seed serves all groups. The mask keeps the result in 0..32767, so
    // the cast to an unsigned index in pickSpawnPoint never sees a negative number.
    static math::RandomGenerator generator(1);
    return generator.next() & 0x7fff;
}

int spawnGroupWorldSize(const char* name)
{
    return core::g_settingsRepository ? core::g_settingsRepository->getInt(name, 1024) : 1024;
}

// The world's two sizes as every group's capture reads them each step:
// looked up by name again only once a setting changed or the repository is
// another.
struct SpawnGroupWorldSizes {
    const core::SettingsRepository* repository = nullptr;
    std::uint64_t changes = 0;
    bool known = false;
    int x = 1024;
    int z = 1024;
};

const SpawnGroupWorldSizes& spawnGroupWorldSizes()
{
    thread_local SpawnGroupWorldSizes sizes;
    // Read before the two lookups: if a setting changes during them, the older count is stored and
    // the next call looks both up again.
    const std::uint64_t changes = core::settingsChangeCount();
    if (!sizes.known || sizes.repository != core::g_settingsRepository || sizes.changes != changes) {
        sizes.repository = core::g_settingsRepository;
        sizes.changes = changes;
        sizes.known = true;
        sizes.x = spawnGroupWorldSize("GLSWorldSizeX");
        sizes.z = spawnGroupWorldSize("GLSWorldSizeZ");
    }
    return sizes;
}

net::NetworkDescriptor* spawnGroupDescriptor()
{
    static net::NetworkDescriptor* descriptor = nullptr;
    if (!descriptor) {
        net::registerNetworkDescriptors();
        descriptor = net::NetworkDescriptor::find("SpawnGroup");
    }
    return descriptor;
}

} // namespace

// Maps -half..half onto 0..255, cutting off the fraction; a coordinate outside the world gets the
// nearest end. With size 1024, coordinate 0 gives 512 / 1024 * 255 = 127.5, so 127, which
// dequantiseSpawnGroupCoordinate turns back into about -2. One step is about 4 units.
std::uint8_t quantiseSpawnGroupCoordinate(float coordinate, int worldSize)
{
    const int half = worldSize / 2;
    if (coordinate > static_cast<float>(half))
        return 255;
    if (coordinate < static_cast<float>(-half))
        return 0;
    // A world size of 0 or 1 makes half 0, which would be the divisor below.
    if (half <= 0)
        return 0;
    const float scaled =
        (coordinate + static_cast<float>(half)) / (2.0f * static_cast<float>(half)) * 255.0f;
    return static_cast<std::uint8_t>(std::clamp(scaled, 0.0f, 255.0f));
}

float dequantiseSpawnGroupCoordinate(std::uint8_t byte, int worldSize)
{
    const float size = static_cast<float>(worldSize);
    return static_cast<float>(byte) * (1.0f / 255.0f) * size - size / 2.0f;
}

SpawnGroup::SpawnGroup(std::uint32_t id, bool server) : m_server(server), m_id(id) {}

SpawnGroup::~SpawnGroup() = default;

int SpawnGroup::addRef()
{
    return ++m_refs;
}

int SpawnGroup::getRefCount()
{
    return m_refs;
}

int SpawnGroup::release()
{
    // Kept in a local because the member must not be read after the delete.
    const int left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

void* SpawnGroup::queryInterface(int interfaceId)
{
    if (interfaceId == 1 || interfaceId == kIdSpawnGroup)
        return static_cast<Networkable*>(this);
    return nullptr;
}

// A group whose team is not changeable ignores the call, even when readUpdate passes on a received
// team.
void SpawnGroup::setTeam(int team)
{
    if (m_teamChangeable)
        m_team = team;
}

bool SpawnGroup::isAvailable(bool ai)
{
    if (!m_enabled)
        return false;
    // Off the server m_enabled holds the received answer, which already took the points and the AI
    // flags into account, so nothing more is tested.
    if (!m_server)
        return true;
    if ((ai && m_blockedForAI) || (!ai && m_aiOnly))
        return false;
    for (ISpawnPoint* point : m_spawnPoints)
        if (point->canSpawn(ai, m_team))
            return true;
    return false;
}

bool SpawnGroup::hasFreeSpawnPoint(bool ai)
{
    for (ISpawnPoint* point : m_spawnPoints)
        if (point->canSpawn(ai, m_team))
            return true;
    return false;
}

// Looks only at the points, not at m_enabled or the group's AI flags; those are tested by
// isAvailable. The empty case has to return first, as the remainder below would divide by zero.
ISpawnPoint* SpawnGroup::pickSpawnPoint(bool ai)
{
    std::vector<ISpawnPoint*> usable;
    for (ISpawnPoint* point : m_spawnPoints)
        if (point->canSpawn(ai, m_team))
            usable.push_back(point);
    if (usable.empty())
        return nullptr;
    return usable[static_cast<std::size_t>(spawnGroupRandom()) % usable.size()];
}

math::Vec3 SpawnGroup::getPosition()
{
    // Server groups from this id on get their mean computed anew once the tick has changed, so it
    // follows points that move. The others wait until the position is marked dirty, as addMember
    // and removeMember do.
    if (m_server && m_id >= kFirstFreeSpawnGroupId) {
        const std::int32_t tick = static_cast<std::int32_t>(core::getTick());
        if (tick != m_lastTick) {
            m_lastTick = tick;
            m_positionDirty = true;
        }
    }
    if (m_positionDirty && !m_positionFixed) {
        math::Vec3 sum;
        for (ISpawnPoint* point : m_spawnPoints)
            sum = sum + point->getObjectPosition();
        if (m_spawnPoints.size() >= 2)
            sum = sum * (1.0f / static_cast<float>(m_spawnPoints.size()));
        m_position = sum;
    }
    m_positionDirty = false;
    return m_position;
}

void SpawnGroup::addMember(ISpawnPoint* point)
{
    if (!point)
        return;
    const bool onlyForAi = point->getOnlyForAI();
    // Only a point added to an empty group can set the flag here. A later AI-only point leaves it
    // alone, and one open to humans clears it.
    if (m_spawnPoints.empty() && onlyForAi)
        m_aiOnly = true;
    else if (m_aiOnly && !onlyForAi)
        m_aiOnly = false;
    m_spawnPoints.push_back(point);
    m_positionDirty = true;
    m_hasMembers = true;
}

void SpawnGroup::removeMember(ISpawnPoint* point)
{
    auto it = std::find(m_spawnPoints.begin(), m_spawnPoints.end(), point);
    if (it != m_spawnPoints.end())
        m_spawnPoints.erase(it);
    m_positionDirty = true;
    m_hasMembers = !m_spawnPoints.empty();
}

SpawnGroup::State SpawnGroup::sampleState()
{
    State s;
    s.hasMembers = m_hasMembers;
    s.team = m_team;
    // Whether a human may spawn at it now.
    s.available = isAvailable(false);
    s.aiOnly = m_aiOnly;
    s.squadId = m_squadId;
    const math::Vec3 p = getPosition();
    const SpawnGroupWorldSizes& sizes = spawnGroupWorldSizes();
    s.x = quantiseSpawnGroupCoordinate(p.x, sizes.x);
    s.z = quantiseSpawnGroupCoordinate(p.z, sizes.z);
    return s;
}

void SpawnGroup::attach(world::IObject* newOwner)
{
    owner = newOwner;
    // The ring is seeded once; a later call changes only the owner. Position, AI-only flag and
    // squad keep the values of a default State, so the first capture marks them if they differ
    // from it.
    if (m_ringReady)
        return;
    m_ringReady = true;
    m_ring = {};
    m_ring[0].hasMembers = m_hasMembers;
    m_ring[0].team = m_team;
    m_ring[0].available = isAvailable(false);
    m_current = m_previous = 0;
}

bool SpawnGroup::captureState(std::uint32_t& mask)
{
    if (!m_ringReady)
        attach(owner);
    // The indices go round 0..3: after slot 3 the new state lands in slot 0 and is compared with
    // slot 3. Positions are compared as bytes, so a move too small to change a byte sends nothing.
    // Bits already set in the caller's mask stay set.
    m_previous = m_current;
    m_current = (m_current + 1) % 4;
    const State& before = m_ring[m_previous];
    State now = sampleState();
    m_ring[m_current] = now;
    if (now.x != before.x || now.z != before.z)
        mask |= kMaskPosition;
    if (now.team != before.team)
        mask |= kMaskTeam;
    if (now.available != before.available)
        mask |= kMaskAvailable;
    if (now.aiOnly != before.aiOnly)
        mask |= kMaskAiOnly;
    if (now.hasMembers != before.hasMembers)
        mask |= kMaskHasMembers;
    if (now.squadId != before.squadId)
        mask |= kMaskSquad;
    return true;
}

bool SpawnGroup::writeUpdate(net::BitStream& stream, ReferenceStateBuffer*, unsigned mask, int)
{
    const std::uint32_t start = stream.getPosition();
    const State& s = m_ring[m_current];
    writeField(stream, mask, kMaskBits);
    if (mask & kMaskHasMembers)
        stream.writeBool(s.hasMembers);
    if (mask & kMaskTeam)
        writeField(stream, static_cast<std::uint32_t>(s.team), 4);
    if (mask & kMaskAvailable)
        stream.writeBool(s.available);
    if (mask & kMaskAiOnly)
        stream.writeBool(s.aiOnly);
    if (mask & kMaskPosition) {
        writeField(stream, s.x, 8);
        writeField(stream, s.z, 8);
    }
    // Shifted by one so that -1 travels as 0; eight bits then hold squad ids from -1 to 254.
    // readUpdate takes the one off again.
    if (mask & kMaskSquad)
        writeField(stream, static_cast<std::uint32_t>(s.squadId + 1), 8);
    if (stream.hasError()) {
        stream.clearError();
        return false;
    }
    // Counted from before the mask was written, so the mask is included; a failed write has
    // returned already and is not counted.
    if (net::NetworkDescriptor* d = spawnGroupDescriptor())
        d->frameCounters[0] =
            static_cast<int>(static_cast<std::uint32_t>(d->frameCounters[0]) + (stream.getPosition() - start));
    return true;
}

bool SpawnGroup::readUpdate(net::BitStream& stream, float, bool, ReferenceStateBuffer*, int)
{
    const std::uint32_t mask = stream.readUInt(kMaskBits);
    State s = m_ring[m_current];
    if (mask & kMaskHasMembers)
        s.hasMembers = stream.readBool();
    if (mask & kMaskTeam)
        s.team = static_cast<std::int32_t>(stream.readUInt(4));
    if (mask & kMaskAvailable)
        s.available = stream.readBool();
    if (mask & kMaskAiOnly)
        s.aiOnly = stream.readBool();
    if (mask & kMaskPosition) {
        s.x = static_cast<std::uint8_t>(stream.readUInt(8));
        s.z = static_cast<std::uint8_t>(stream.readUInt(8));
    }
    if (mask & kMaskSquad)
        s.squadId = static_cast<std::int32_t>(stream.readUInt(8)) - 1;
    // A cut update changes nothing.
    if (stream.hasError())
        return false;
    // Fields the mask left out keep the values copied from this slot, and the group's own members
    // below change only for the bits that are set.
    m_ring[m_current] = s;
    if (mask & kMaskHasMembers)
        m_hasMembers = s.hasMembers;
    if (mask & kMaskTeam)
        setTeam(s.team);
    if (mask & kMaskAvailable)
        m_enabled = s.available;
    if (mask & kMaskAiOnly)
        m_aiOnly = s.aiOnly;
    // Height is not sent, so y is 0. Both sides need the same world sizes, or the bytes give
    // another place.
    if (mask & kMaskPosition)
        setPosition(math::Vec3(dequantiseSpawnGroupCoordinate(s.x, spawnGroupWorldSize("GLSWorldSizeX")), 0.0f,
                                dequantiseSpawnGroupCoordinate(s.z, spawnGroupWorldSize("GLSWorldSizeZ"))));
    if (mask & kMaskSquad)
        m_squadId = s.squadId;
    return true;
}

} // namespace game
