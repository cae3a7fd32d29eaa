#pragma once
// The network state of one networked part of a world object: it snapshots
// the part's state each step, reports the changed parts as a 32-bit state
// mask and writes and reads those parts with a bit stream. Concrete
// networkables derive from Networkable and live as the object's networkable
// extension: they answer the extension id (world::kExtNetworkable) and the
// networkable interface with their NetworkableBase.

#include "Core/IRefCounted.h"

#include <cstdint>

namespace net {
class BitStream;
class NetworkableInfo;
}

namespace world {
class IObject;
}

namespace game {

constexpr int kIdNetworkable = 0x57f7b4d2;

class ReferenceStateBuffer;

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
    // State cleared, dirty, third word 1.
    virtual void resetState();
    virtual void setThirdWord(std::uint32_t value) { state[2] = value; }

    int statisticsObjectId = 0;
    int dirty = 1;
    std::uint32_t state[7] = {};

protected:
    ~Networkable() override = default;
};

// The networkable an object carries, or null.
NetworkableBase* networkableOf(world::IObject* object);

} // namespace game
