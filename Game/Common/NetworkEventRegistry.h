#pragma once
// The program-wide table of network event kinds: type id to factory and
// name, and the highest registered id, whose width every event's type id
// takes on the wire.

#include <map>
#include <string>

namespace game {

class NetworkEvent;

class NetworkEventFactory {
public:
    // A new event with one reference, or null.
    virtual NetworkEvent* create() const = 0;

protected:
    ~NetworkEventFactory() = default;
};

template <class T>
class NetworkEventFactoryOf final : public NetworkEventFactory {
public:
    NetworkEvent* create() const override { return new T(); }
};

class NetworkEventRegistry {
public:
    // The one registry, made on first use and kept for the program's life.
    static NetworkEventRegistry& instance();

    // An id already present keeps its first factory and name.
    bool registerEvent(unsigned id, const std::string& name, const NetworkEventFactory* factory);
    const NetworkEventFactory* findFactory(int id) const;
    // "Unknown event" for an unregistered id.
    std::string findName(int id) const;
    unsigned getHighestId() const { return m_highestId; }
    // Bits of a type id on the wire.
    int getTypeIdBits() const;

private:
    std::map<int, const NetworkEventFactory*> m_factories;
    std::map<int, std::string> m_names;
    unsigned m_highestId = 0;
};

// The event kinds the network layer itself sends (the data and string block
// events) and the network engine event names. Later calls do nothing.
void registerNetworkEvents();
// The rank and round, kill and round-end, commander, voice and request
// families.
void registerRoundAndRequestEvents();

} // namespace game
