#pragma once
// The base of every interface the AI library publishes to the game by name
// in the class manager's registry of named objects. The constructor
// registers the object under the name when nothing is registered under it
// (the first object of a name wins); the destructor withdraws the name only
// when the registered object is this one. A class implementing two published
// interfaces registers one name per base, each with that base's address.

namespace ai {

namespace published {
// Registers pointer under name when the name is free; true when it did.
bool publish(const char* name, void* pointer);
// Withdraws the name when it holds pointer.
void withdraw(const char* name, void* pointer);
// The object registered under the name; null when none.
void* find(const char* name);

// The library's published names.
inline constexpr char kAI[] = "AI";
inline constexpr char kServerUpdater[] = "AISingletonServerUpdater";
inline constexpr char kInformationCourier[] = "IAIInformationCourier";
inline constexpr char kPathfindingCourier[] = "IAIPathfindingCourier";
inline constexpr char kStrategicEnvironment[] = "IAIStrategicEnvironment";
inline constexpr char kSettings[] = "IAISettings";
inline constexpr char kSettingsModifier[] = "IAISettingsModifier";
inline constexpr char kInformationFactory[] = "IInformationFactory";
inline constexpr char kInformationEnvironment[] = "IAIInformationEnvironment";
inline constexpr char kInformationEnvironmentModifiers[] = "IAIInformationEnvironmentModifiers";
inline constexpr char kAutoControllersManager[] = "IAIAutoControllersManager";
inline constexpr char kDPManager[] = "IDPManager";
inline constexpr char kDPStaticCreator[] = "IDPStaticCreator";
inline constexpr char kDPDynamicCreator[] = "IDPDynamicCreator";
inline constexpr char kDPAIObjectCreator[] = "IDPAIObjectCreator";
inline constexpr char kPlayerCourier[] = "IAIPlayerCourier";
inline constexpr char kEventCourier[] = "IAIEventCourier";
inline constexpr char kCollisionHandler[] = "IAICollisionHandler";
inline constexpr char kMineManager[] = "IAIMineManager";
} // namespace published

template <class Interface, const char* Name>
class PublishedInterface : public Interface {
public:
    PublishedInterface() { published::publish(Name, static_cast<Interface*>(this)); }
    ~PublishedInterface() override { published::withdraw(Name, static_cast<Interface*>(this)); }
    PublishedInterface(const PublishedInterface&) = delete;
    PublishedInterface& operator=(const PublishedInterface&) = delete;
};

} // namespace ai
