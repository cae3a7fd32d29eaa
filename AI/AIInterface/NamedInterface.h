#pragma once
// The base of every game-side service that the AI library reaches by name.
// Its only work is the name: the object registers itself under its
// interface name when it is made, unless the interface cache already holds
// an object of that name (which then stays the registered one), and removes
// the name when it goes, but only when the cache holds this very object.
// Some names also refresh both sides' caches on both occasions.
//
// Both tests read the cache, not the registry: they see the registry as the
// cache last fetched it.

#include "AI/AIInterface/AIInterfaceCache.h"

namespace ai {

// Which cache entry a name tests, and whether it refreshes the caches.
struct NamedInterfaceSlot {
    const char* name;
    void* (*cached)();
    bool refresh;
};

namespace named {
void* registerName(const NamedInterfaceSlot& slot, void* object);
void unregisterName(const NamedInterfaceSlot& slot, void* object);

template <AIInterfaceCache::Name E>
void* firstEntry()
{
    return AIInterfaceCache::get(E);
}
template <AIInterfaceCache::SecondName E>
void* secondEntry()
{
    return AIInterfaceCache::get(E);
}

// The fourteen named bases.
inline constexpr NamedInterfaceSlot kGraphCreator{"IQVGraphCreator", &firstEntry<AIInterfaceCache::IQVGraphCreator>, false};
inline constexpr NamedInterfaceSlot kGame{"IAIGame", &firstEntry<AIInterfaceCache::IAIGame>, false};
inline constexpr NamedInterfaceSlot kRadioComm{"IQVRadioComm", &firstEntry<AIInterfaceCache::IQVRadioComm>, false};
inline constexpr NamedInterfaceSlot kSquad{"IQVSquad", &firstEntry<AIInterfaceCache::IQVSquad>, true};
inline constexpr NamedInterfaceSlot kCommander{"IQVCommander", &firstEntry<AIInterfaceCache::IQVCommander>, true};
inline constexpr NamedInterfaceSlot kPlayerFactory{"IAIPlayerFactory", &firstEntry<AIInterfaceCache::IAIPlayerFactory>, true};
// The one name tested in the second block.
inline constexpr NamedInterfaceSlot kDebugRenderer{"IDebugRenderer", &secondEntry<AIInterfaceCache::IDebugRenderer2>, false};
inline constexpr NamedInterfaceSlot kPhysics{"IAIPhysics", &firstEntry<AIInterfaceCache::IAIPhysics>, false};
inline constexpr NamedInterfaceSlot kObjectEnvironment{"IAIObjectEnvironment", &firstEntry<AIInterfaceCache::IAIObjectEnvironment>, true};
inline constexpr NamedInterfaceSlot kGameEffector{"IAIGameEffector", &firstEntry<AIInterfaceCache::IAIGameEffector>, false};
inline constexpr NamedInterfaceSlot kTimer{"IQVTimer", &firstEntry<AIInterfaceCache::IQVTimer>, false};
inline constexpr NamedInterfaceSlot kCollisionHandler{"IQVCollisionHandler", &firstEntry<AIInterfaceCache::IQVCollisionHandler>, true};
inline constexpr NamedInterfaceSlot kTerrain{"IAITerrain", &firstEntry<AIInterfaceCache::IAITerrain>, true};
inline constexpr NamedInterfaceSlot kKitTemplateManager{"IKitTemplateManager", &firstEntry<AIInterfaceCache::IKitTemplateManager>, true};
// Not one of the bases, but registered the same way.
inline constexpr NamedInterfaceSlot kModuleCourier{"IQVModuleCourier", &firstEntry<AIInterfaceCache::IQVModuleCourier>, false};
} // namespace named

// Interface: the abstract table the AI library calls; Slot: its name.
template <class Interface, const NamedInterfaceSlot& Slot>
class NamedInterface : public Interface {
public:
    NamedInterface() { named::registerName(Slot, static_cast<Interface*>(this)); }
    ~NamedInterface() override { named::unregisterName(Slot, static_cast<Interface*>(this)); }
    NamedInterface(const NamedInterface&) = delete;
    NamedInterface& operator=(const NamedInterface&) = delete;
};

} // namespace ai
