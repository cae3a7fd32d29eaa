#pragma once
// The network state of one networked part of a world object: it snapshots
// the part's state each step, reports the changed parts as a 32-bit state
// mask and writes and reads those parts with a bit stream. Concrete
// networkables derive from Networkable and live as the object's networkable
// extension: they answer the extension id (world::kExtNetworkable), which is
// also the networkable interface, with their NetworkableBase, and the
// receiving side's hook INetworkableUpdate with that interface.

#include "Core/IRefCounted.h"
#include "Game/Common/NetworkableHistory.h"

#include <cstdint>

namespace net {
class BitStream;
class NetworkableInfo;
}

namespace world {
class IObject;
}

namespace game {

// The main networkable interface (the same number as the object's
// networkable extension id) and the receiving side's update hook.
constexpr int kIdNetworkable = 1477861374;
constexpr int kIdNetworkableUpdate = 1475851474;

class ReferenceStateBuffer;

// The receiving side's per-frame hook of a networkable; it shares the
// networkable's reference count.
class INetworkableUpdate : public core::IRefCounted {
public:
    // The player that controls the owner, -1 for none.
    virtual void setOwnerPlayerId(int playerId) = 0;
    // Moves the owner towards the state the history gives for time (ms).
    virtual void update(float time) = 0;

protected:
    ~INetworkableUpdate() override = default;
};

class NetworkableBase : public core::IRefCounted {
public:
    // The part's world object.
    virtual void attach(world::IObject* owner) = 0;
    // The manager registered the networkable's entry.
    virtual void onRegistered() {}
    virtual void clearId() { id = 0; }
    // The state bits a purpose concerns.
    virtual std::uint32_t getStateMask(int purpose);
    // Snapshots the owner's state; mask gets the parts that changed.
    virtual bool captureState(std::uint32_t& mask) = 0;
    virtual bool writeUpdate(net::BitStream& stream, ReferenceStateBuffer* reference, unsigned mask, int mode) = 0;
    virtual bool readUpdate(net::BitStream& stream, float time, bool forceFull, ReferenceStateBuffer* reference,
                            int mode) = 0;
    // Appends the current state to the base of control-object deltas;
    // false when the buffer has no room for it.
    virtual bool storeState(ReferenceStateBuffer& snapshot);
    // Switches the part's ghosting on or off (receiving side).
    virtual void setActive(bool on) { enabled = on ? 1 : 0; }
    virtual int getExtraStateSize() { return 0; }

    // The same operations under the names the networkable classes use.
    bool saveReferenceState(ReferenceStateBuffer& buffer) { return storeState(buffer); }
    int getMinUpdateBits() { return getExtraStateSize(); }
    void setEnabled(bool on) { setActive(on); }
    void onUnregistered() { clearId(); }

    // Takes the info and its base priority.
    void setInfo(net::NetworkableInfo* info);
    world::IObject* getOwner() const { return owner; }

    std::uint16_t id = 0;
    net::NetworkableInfo* info = nullptr;
    int enabled = 1;
    float priority = 1.0f;
    int flag = 1;
    world::IObject* owner = nullptr;
    // The index of the player whose vehicle tree holds the object (-1:
    // none).
    int ownerPlayer = -1;

protected:
    ~NetworkableBase() override = default;
};

class Networkable : public NetworkableBase {
public:
    // State cleared, dirty, third word 1; the history starts over (the next
    // read is a full update) and the networkable is enabled.
    virtual void resetState();
    virtual void setThirdWord(std::uint32_t value) { state[2] = value; }
    // Receiving side: the mean time between the records held, 0 when none.
    virtual float getAverageUpdateInterval() { return 0.0f; }

    int statisticsObjectId = 0;
    int dirty = 1;
    std::uint32_t state[7] = {};
    NetworkableHistory history;
    // The player controlling the owner, -1 for none.
    int ownerPlayerId = -1;
    // The receiving side's hook, kept when attached (null when the class has
    // none).
    INetworkableUpdate* updateHook = nullptr;

protected:
    ~Networkable() override = default;
};

// The networkable an object carries, or null.
NetworkableBase* networkableOf(world::IObject* object);

// Makes the networkable of the class for an object whose template names a
// networkable info (through the class manager), attaches it, gives it the
// template's info and installs it as the object's networkable extension,
// which holds it. False, with nothing installed, when the class, the info
// or the info manager is missing.
bool createObjectNetworkable(world::IObject* object, int networkableClassId);

} // namespace game
